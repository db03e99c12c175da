/*
 * Loads the application's interface entries through Carbon-style nib, window, control and menu
 * calls and checks the Qt objects they produce. Control and menu tests act on a widget or menu
 * item and compare what an installed event handler copied out of the event. The menu fixtures keep
 * one main window and menu bar per suite in static members, while the handler comes and goes with
 * each test. The fixtures for missing entries point the interface root, a global setting, at a
 * temporary copy and must set it back. A death test covers the assertion macro.
 */
#include "Assert.h"
#include "Controls.h"
#include "MainObject.h"
#include "Menus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <cctype>
#include <iterator>
#include <string>

namespace {

// The menu bar's entry and those of the 18 windows. MissingEntry takes them away one at a time,
// and the last InterfaceCopy test compares the length of this list, 19, with what
// MainObject::MissingInterfaceEntries reports, so the two have to change together.
const char* const kEntries[] = {"MainMenu",      "MainWindow",         "FreqScale",      "TimeScale",
                                "DataWindow",    "LevelsWindow",       "WindBuffPos",    "AboutBox",
                                "TarvolinLive",  "HelpGettingStarted", "HelpParameters", "HelpMoving",
                                "HelpFrequency", "HelpTime",           "HelpSection",    "HelpView",
                                "FrequencyWindow", "TimeWindow",         "HelpSelections"};

// Gives null both when the interface cannot be opened and when the window cannot be made; the
// status of CreateWindowFromNib is dropped, so callers check the pointer. The nib reference is
// released here, while the window passes to the caller, who must dispose of it.
WindowRef CreateWindowNamed(const char* name) {
    IBNibRef nib = nullptr;
    WindowRef window = nullptr;
    if (CreateNibReference("main", &nib) != noErr) return nullptr;
    CreateWindowFromNib(nib, name, &window);
    DisposeNibReference(nib);
    return window;
}

// Googletest accepts only letters, digits and underscores in the name of a parameterized test, so
// other characters are dropped: "min " becomes "min".
std::string Name(const char* text) {
    std::string name;
    for (const char* c = text; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    }
    return name;
}

// ---- Windows ----

class Windows : public ::testing::TestWithParam<const char*> {};

TEST_P(Windows, CanBeCreatedByName) {
    WindowRef window = CreateWindowNamed(GetParam());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetWindowName(window), QString(GetParam()));
    EXPECT_GT(GetWindowPort(window)->width, 0);
    EXPECT_GT(GetWindowPort(window)->height, 0);
    DisposeWindow(window);
}

// MainMenu is the one entry of kEntries left out: it is loaded with SetMenuBarFromNib and makes no
// window.
INSTANTIATE_TEST_SUITE_P(InterfaceFile, Windows,
                         ::testing::Values("MainWindow", "FreqScale", "TimeScale", "DataWindow", "LevelsWindow",
                                           "WindBuffPos", "AboutBox", "TarvolinLive", "HelpGettingStarted",
                                           "HelpParameters", "HelpMoving", "HelpFrequency", "HelpTime",
                                           "HelpSection", "HelpView", "FrequencyWindow", "TimeWindow",
                                           "HelpSelections"),
                         [](const auto& info) { return Name(info.param); });

// ---- Controls ----

enum class Kind { kButton, kEditText };

struct ControlCase {
    const char* window;
    const char* signature;  // null: the application looks at the ID only
    SInt32 id;
    Kind kind;
};

// Copies the control the event is about into the ControlRef that userData points to, so that
// variable has to outlive the installed handler. Returning noErr is Carbon's way of saying that
// the event has been dealt with.
OSStatus NoteHit(EventHandlerCallRef, EventRef event, void* userData) {
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof(ControlRef), nullptr, userData);
    return noErr;
}

class Controls : public ::testing::TestWithParam<ControlCase> {
protected:
    void SetUp() override {
        window = CreateWindowNamed(GetParam().window);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { DisposeWindow(window); }

    // The widget the file marks with the case's ID (and signature, if given).
    QWidget* MarkedWidget() const {
        const ControlCase& c = GetParam();
        for (QWidget* widget : GetWindowContentWidget(window)->findChildren<QWidget*>()) {
            const QVariant id = widget->property("controlID"), signature = widget->property("controlSignature");
            // An unmarked widget gives an invalid QVariant, whose toInt is 0, so validity is
            // tested before the number is compared.
            if (!id.isValid() || !signature.isValid() || id.toInt() != c.id) continue;
            if (!c.signature || signature.toString() == c.signature) return widget;
        }
        return nullptr;
    }

    WindowRef window = nullptr;
};

// Looks the control up twice, as a marked Qt widget and through GetControlByID. A button is then
// clicked as a widget and must send a hit event carrying the same ControlRef; a text field is
// written and read back through the control calls.
TEST_P(Controls, ExistWithTheirIDAndWork) {
    const ControlCase& c = GetParam();
    QWidget* widget = MarkedWidget();
    ASSERT_NE(widget, nullptr);
    // The signature comes from the widget and not from the case, because a case may leave it null,
    // as for ID 7 of WindBuffPos.
    const ControlID wanted{StringToFourCC(widget->property("controlSignature").toString().toStdString()), c.id};
    ControlRef control = nullptr;
    ASSERT_EQ(GetControlByID(window, &wanted, &control), noErr);

    if (c.kind == Kind::kButton) {
        auto* button = qobject_cast<QPushButton*>(widget);
        ASSERT_NE(button, nullptr);
        ControlRef hit = nullptr;
        const EventTypeSpec type{kEventClassControl, kEventControlHit};
        EventHandlerRef handler;
        // The handler sits on the window, so the click has to travel from the Qt button to the
        // window's event target. Without an event hit stays null. The handler is removed before
        // hit goes out of scope.
        InstallEventHandler(GetWindowEventTarget(window), NoteHit, 1, &type, &hit, &handler);
        button->click();
        RemoveEventHandler(handler);
        ASSERT_EQ(hit, control);
        ControlID got{};
        GetControlID(hit, &got);
        EXPECT_EQ(got.id, c.id);
    } else {
        const std::string typed = "42";
        EXPECT_EQ(SetControlData(control, kControlEditTextPart, kControlEditTextTextTag, long(typed.size()),
                                 typed.data()),
                  noErr);
        long size = 0;
        GetControlDataSize(control, kControlEditTextPart, kControlEditTextTextTag, &size);
        std::string read(std::size_t(size), '\0');
        GetControlData(control, kControlEditTextPart, kControlEditTextTextTag, size, read.data(), nullptr);
        EXPECT_EQ(read, typed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    InterfaceFile, Controls,
    ::testing::Values(ControlCase{"WindBuffPos", "pgbk", 1, Kind::kButton},
                      ControlCase{"WindBuffPos", "pgfd", 2, Kind::kButton},
                      ControlCase{"WindBuffPos", "pnbk", 3, Kind::kButton},
                      ControlCase{"WindBuffPos", "pnfd", 4, Kind::kButton},
                      ControlCase{"WindBuffPos", "min ", 5, Kind::kEditText},
                      ControlCase{"WindBuffPos", "sec ", 6, Kind::kEditText},
                      ControlCase{"WindBuffPos", nullptr, 7, Kind::kButton},
                      ControlCase{"WindBuffPos", "live", 8, Kind::kButton},
                      ControlCase{"AboutBox", nullptr, 1, Kind::kButton},
                      ControlCase{"FrequencyWindow", "fqwn", 1, Kind::kButton},
                      ControlCase{"FrequencyWindow", "fqwn", 2, Kind::kButton},
                      ControlCase{"TimeWindow", "tmwn", 1, Kind::kButton},
                      ControlCase{"TimeWindow", "tmwn", 2, Kind::kButton},
                      ControlCase{"TimeWindow", "tmwn", 3, Kind::kButton},
                      ControlCase{"TimeWindow", "tmwn", 4, Kind::kButton},
                      ControlCase{"TimeWindow", "tmwn", 5, Kind::kButton},
                      ControlCase{"TimeWindow", "tmwn", 6, Kind::kButton}),
    [](const auto& info) {
        // Gives names such as WindBuffPos_pgbk1, or WindBuffPos_Any7 where the signature is null.
        // The window is part of the name because IDs repeat between windows.
        return Name(info.param.window) + "_" + (info.param.signature ? Name(info.param.signature) : "Any") +
               std::to_string(info.param.id);
    });

// ---- Menu bar ----

// The menu bar lives in the main window, which must exist before it is loaded.
class MenuBar : public ::testing::Test {
protected:
    // Runs once for each suite, and the parameterized fixtures derived from this one are suites of
    // their own, so each loads a new window and menu bar. The status is only stored here; SetUp
    // checks it, so a failed load fails each test that relies on it.
    static void SetUpTestSuite() {
        mainWindow = CreateWindowNamed("MainWindow");
        IBNibRef nib = nullptr;
        CreateNibReference("main", &nib);
        loaded = SetMenuBarFromNib(nib, "MainMenu");
        DisposeNibReference(nib);
    }
    static void TearDownTestSuite() { DisposeWindow(mainWindow); }
    void SetUp() override {
        ASSERT_NE(mainWindow, nullptr);
        ASSERT_EQ(loaded, noErr);
        const EventTypeSpec type{kEventClassCommand, kEventProcessCommand};
        // received belongs to this test's own fixture object, so TearDown has to remove the
        // handler: left in place, it would write into a destroyed object at the next command.
        InstallApplicationEventHandler(NoteCommand, 1, &type, &received, &handler);
    }
    void TearDown() override { RemoveEventHandler(handler); }

    // Static because the event calls take a plain function pointer; userData points straight at
    // received. The whole HICommand is copied, so tests can check the menu and item index too.
    static OSStatus NoteCommand(EventHandlerCallRef, EventRef event, void* userData) {
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof(HICommand), nullptr, userData);
        return noErr;
    }

    static inline WindowRef mainWindow = nullptr;
    static inline OSStatus loaded = paramErr;
    HICommand received;
    EventHandlerRef handler = nullptr;
};

TEST_F(MenuBar, SitsInTheMainWindow) {
    EXPECT_NE(GetWindowFrameWidget(mainWindow)->findChild<QMenuBar*>(), nullptr);
}

class Commands : public MenuBar, public ::testing::WithParamInterface<const char*> {};

// Counts the items whose commandID property packs to the wanted code before asking FindMenuCommand
// for one, since with two such items only one of them would be tried. Triggering it must bring the
// same code to NoteCommand.
TEST_P(Commands, HaveExactlyOneItemWhoseChoiceSendsTheCommand) {
    const FourCharCode id = StringToFourCC(GetParam());
    int items = 0;
    for (QAction* action : AllMenuCommands()) {
        if (StringToFourCC(action->property("commandID").toString().toStdString()) == id) ++items;
    }
    EXPECT_EQ(items, 1);
    QAction* action = FindMenuCommand(id);
    ASSERT_NE(action, nullptr);
    action->trigger();
    EXPECT_EQ(received.commandID, id);
}

INSTANTIATE_TEST_SUITE_P(InterfaceFile, Commands,
                         ::testing::Values("abou", "quit", "rec+", "rec-", "sett", "svaf", "sv22", "tra+", "tra-",
                                           "bdw+", "bdw-", "pan+", "pan-", "gan+", "gan-", "colr", "rest", "swdp",
                                           "insc", "exsc", "rfqv", "nfqv", "fqbw", "fqhm", "rtmv", "ntmv", "tmit",
                                           "svfp", "svft", "svtp", "svtt", "hsta", "hpar", "hmov", "fqhp", "tmhp",
                                           "schp", "play", "open", "svsl", "expp", "svst", "ov02", "ov04", "ov08",
                                           "ov16", "lvgn", "lvdb", "d040", "d060", "d080", "d100", "d120", "dbfl",
                                           "mgry", "m4cl", "mgri", "mvir", "mmag", "minf", "mcvd", "fsln", "fslg",
                                           "fsml", "fser", "notn", "a4pt", "band", "bdsl", "bdwh", "vwhp",
                                           "sadd", "stbl", "undo", "redo", "snxt", "sprv", "sopn", "ssav", "dtct", "dtlv",
                                           "slhp"),
                         [](const auto& info) {
                             // Signs are spelled out because Name would turn both "rec+" and
                             // "rec-" into "rec", and test names must differ. Here they become
                             // recPlus and recMinus.
                             std::string name;
                             for (const char* c = info.param; *c; ++c) {
                                 name += *c == '+' ? std::string("Plus") : *c == '-' ? std::string("Minus")
                                                                                     : std::string(1, *c);
                             }
                             return name;
                         });

struct ItemCase {
    const char* command;
    SInt16 menuID;
    UInt16 item;
};

class CheckableItems : public MenuBar, public ::testing::WithParamInterface<ItemCase> {};

// Ties a command code to its place in a menu. The command is sent by code alone and must arrive
// with the menu and index of the case, such as menu 133, item 11 for "insc". CheckMenuItem then
// gets only that menu and index, and the action found by code must show the mark, so both ways
// have to lead to one item.
TEST_P(CheckableItems, SitAtTheirIndexForCheckMarks) {
    const ItemCase& c = GetParam();
    MenuRef menu = GetMenuHandle(c.menuID);
    ASSERT_NE(menu, nullptr);
    ProcessHICommand(StringToFourCC(c.command));
    EXPECT_EQ(received.menu.menuRef, menu);
    EXPECT_EQ(received.menu.menuItemIndex, c.item);

    CheckMenuItem(menu, c.item, true);
    EXPECT_TRUE(FindMenuCommand(StringToFourCC(c.command))->isChecked());
    CheckMenuItem(menu, c.item, false);
    EXPECT_FALSE(FindMenuCommand(StringToFourCC(c.command))->isChecked());
}

// An item added higher up shifts the indexes below it: one at the top of menu 129 would move
// "ov02" from 4 to 5.
INSTANTIATE_TEST_SUITE_P(InterfaceFile, CheckableItems,
                         ::testing::Values(ItemCase{"insc", 133, 11}, ItemCase{"exsc", 133, 12},
                                           ItemCase{"ov02", 129, 4}, ItemCase{"ov04", 129, 5},
                                           ItemCase{"ov08", 129, 6}, ItemCase{"ov16", 129, 7},
                                           ItemCase{"lvgn", 130, 3}, ItemCase{"lvdb", 130, 4},
                                           ItemCase{"d040", 136, 1}, ItemCase{"d120", 136, 5},
                                           ItemCase{"mgry", 137, 1}, ItemCase{"m4cl", 137, 2},
                                           ItemCase{"mcvd", 137, 7}, ItemCase{"fsln", 138, 1},
                                           ItemCase{"fser", 138, 4}, ItemCase{"notn", 138, 6}),
                         [](const auto& info) { return std::string(info.param.command); });

struct KeyCase {
    const char* name;
    const char* command;
    const char* keys;
};

class KeyEquivalents : public MenuBar, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyEquivalents, FollowTheDesktopConventions) {
    QAction* action = FindMenuCommand(StringToFourCC(GetParam().command));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->shortcut(), QKeySequence(GetParam().keys));
    // An application-wide shortcut works whichever of the application's windows is active; Qt's
    // default context would tie it to the action's own window.
    EXPECT_EQ(action->shortcutContext(), Qt::ApplicationShortcut);
}

INSTANTIATE_TEST_SUITE_P(InterfaceFile, KeyEquivalents,
                         ::testing::Values(KeyCase{"Record", "rec+", "Ctrl+R"},
                                           KeyCase{"StopRecording", "rec-", "Ctrl+Shift+R"},
                                           KeyCase{"Save", "svaf", "Ctrl+S"}, KeyCase{"Quit", "quit", "Ctrl+Q"},
                                           KeyCase{"Open", "open", "Ctrl+O"},
                                           KeyCase{"SaveSelection", "svsl", "Ctrl+Shift+E"},
                                           KeyCase{"ExportPicture", "expp", "Ctrl+E"},
                                           KeyCase{"RawFrequencyAverage", "rfqv", "Ctrl+Shift+F"},
                                           KeyCase{"GettingStarted", "hsta", "F1"},
                                           KeyCase{"DecibelLevels", "lvdb", "Ctrl+D"},
                                           KeyCase{"GainLevels", "lvgn", "Ctrl+Shift+D"},
                                           KeyCase{"LogarithmicScale", "fslg", "Ctrl+L"},
                                           KeyCase{"LinearScale", "fsln", "Ctrl+Shift+L"},
                                           KeyCase{"ZoomToSelectionsBand", "bdsl", "Ctrl+J"},
                                           KeyCase{"WholeBand", "bdwh", "Ctrl+Shift+J"},
                                           KeyCase{"Undo", "undo", "Ctrl+Z"}, KeyCase{"Redo", "redo", "Ctrl+Shift+Z"},
                                           KeyCase{"NextSelection", "snxt", "Ctrl+Down"},
                                           KeyCase{"PreviousSelection", "sprv", "Ctrl+Up"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuBar, NoKeyEquivalentTakesTheApplicationsOwnKeys) {
    // Whole sequences are compared: Key_S is the bare letter, so the Ctrl+S of "svaf" does not
    // clash with it.
    const QKeySequence ownKeys[] = {QKeySequence(Qt::Key_BracketLeft), QKeySequence(Qt::Key_BracketRight),
                                    QKeySequence(Qt::Key_BraceLeft),   QKeySequence(Qt::Key_BraceRight),
                                    QKeySequence(Qt::Key_S),           QKeySequence(Qt::Key_Space),
                                    QKeySequence("Ctrl+1")};
    for (QAction* action : AllMenuCommands()) {
        for (const QKeySequence& shortcut : action->shortcuts()) {
            for (const QKeySequence& own : ownKeys) {
                EXPECT_NE(shortcut, own) << action->property("commandID").toString().toStdString() << " takes "
                                         << own.toString().toStdString();
            }
        }
    }
}

// ---- A file with an entry missing ----

// A copy of the interface file in a folder, so entries can be taken away.
class InterfaceCopy : public ::testing::Test {
protected:
    // Rebuilds the layout of the resources on disk, a folder "main" with the .ui files in it. The
    // root is switched last, so an incomplete copy is not put to use.
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkdir("main"));
        for (const QString& file : QDir(":/main").entryList({"*.ui"})) {
            ASSERT_TRUE(QFile::copy(":/main/" + file, folder.filePath("main/" + file)));
        }
        SetInterfaceFileRoot(folder.path());
    }
    // The root setting outlives the fixture but the folder is deleted with it, so without this
    // later tests would look in a folder that is gone.
    void TearDown() override { SetInterfaceFileRoot(":"); }

    QTemporaryDir folder;
};

TEST_F(InterfaceCopy, CompleteCopyLacksNothing) {
    EXPECT_EQ(MainObject::MissingInterfaceEntries(), QStringList());
}

class MissingEntry : public InterfaceCopy, public ::testing::WithParamInterface<const char*> {};

TEST_P(MissingEntry, IsNamedAndAloneAndItsWindowCannotBeCreated) {
    const QString entry = GetParam();
    ASSERT_TRUE(QFile::remove(folder.filePath("main/" + entry + ".ui")));
    EXPECT_EQ(MainObject::MissingInterfaceEntries(), QStringList{entry});
    if (entry == "MainMenu") return;
    IBNibRef nib = nullptr;
    ASSERT_EQ(CreateNibReference("main", &nib), noErr);
    // A value other than null shows that the failing call clears the result itself instead of
    // leaving it untouched.
    WindowRef window = reinterpret_cast<WindowRef>(1);
    EXPECT_EQ(CreateWindowFromNib(nib, GetParam(), &window), fnfErr);
    EXPECT_EQ(window, nullptr);
    DisposeNibReference(nib);
}

INSTANTIATE_TEST_SUITE_P(InterfaceFile, MissingEntry, ::testing::ValuesIn(kEntries),
                         [](const auto& info) { return Name(info.param); });

// With the whole folder gone the failure comes earlier than in MissingEntry, at
// CreateNibReference, and all 19 entries count as missing.
TEST_F(InterfaceCopy, FolderWithoutTheFileCannotBeOpened) {
    ASSERT_TRUE(QDir(folder.filePath("main")).removeRecursively());
    IBNibRef nib = reinterpret_cast<IBNibRef>(1);
    EXPECT_EQ(CreateNibReference("main", &nib), fnfErr);
    EXPECT_EQ(nib, nullptr);
    EXPECT_EQ(MainObject::MissingInterfaceEntries().size(), qsizetype(std::size(kEntries)));
}

// ---- Assertions ----

TEST(AssertionDeathTest, PrintsFileLineAndExpressionThenEnds) {
    int recorded = 5;
    // __LINE__ stands on the line directly above EXPECT_DEATH, so + 1 gives the line of the
    // assertion; a line put in between would break the match. The assertion runs in a child
    // process, whose error output has to equal this text in full.
    const std::string expected =
        std::string(__FILE__) + ":" + std::to_string(__LINE__ + 1) + ": failed assertion `recorded < 0'\n";
    EXPECT_DEATH(TL_ASSERT(recorded < 0), ::testing::Eq(expected));
    TL_ASSERT(recorded > 0);  // a true one goes on
}

}  // namespace
