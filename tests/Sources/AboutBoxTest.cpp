#include "AppHarness.h"
#include "MainWindow.h"
#include "SoundSourceInterface.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>
#include <functional>
#include <string>

namespace {

void PressOK(WindowRef box) {
    const ControlID ok{'abok', 1};
    ControlRef button;
    if (GetControlByID(box, &ok, &button) == noErr) SendControlHit(button);
}

void PressKey(WindowRef box, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(GetWindowContentWidget(box), &press);
}

// The about box with its real modal loop, driven from inside that loop.
class AboutBox : public ::testing::Test {
protected:
    void SetUp() override { SetAppModalLoopScript({}); }

    // Schedules action for when the about box's loop runs. If the box is still
    // there on the loop's next pass, it is ended with its OK button so that the
    // test goes on, and stillOpen becomes true.
    void WhenShown(std::function<void(WindowRef)> action) {
        QTimer::singleShot(0, &context, [this, action] {
            WindowRef box = FindWindowNamed("AboutBox");
            ASSERT_NE(box, nullptr);
            action(box);
            // Events posted now wait for the loop's next pass, which comes
            // only while the loop still runs.
            QTimer::singleShot(0, &context, [this] {
                if (WindowRef open = FindWindowNamed("AboutBox")) {
                    stillOpen = true;
                    PressOK(open);
                }
            });
        });
    }
    // Shows the about box as the 'abou' command does, with action run inside.
    void ShowAboutBox(std::function<void(WindowRef)> action) {
        WhenShown(std::move(action));
        harness.Command('abou');
    }
    WindowRef MainWindowRef() { return harness.App().GetMainWindow()->GetMainWindow(); }

    AppHarness harness;
    QObject context;  // drops pending actions when the test ends
    bool stillOpen = false;
};

TEST_F(AboutBox, IsApplicationModalWhileItsLoopRuns) {
    QWidget* modal = nullptr;
    QWidget* frame = nullptr;
    ShowAboutBox([&](WindowRef box) {
        modal = QApplication::activeModalWidget();
        frame = GetWindowFrameWidget(box);
        PressOK(box);
    });
    EXPECT_NE(frame, nullptr);
    EXPECT_EQ(modal, frame);
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

struct ClosingCase {
    const char* name;
    std::function<void(WindowRef)> act;
    bool closes;
};

class AboutBoxClosing : public AboutBox, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(AboutBoxClosing, ClosesOnlyOnOKReturnOrItsCloseButtonAndThenBringsTheMainWindowForward) {
    ShowAboutBox(GetParam().act);
    EXPECT_EQ(stillOpen, !GetParam().closes);
    EXPECT_EQ(FindWindowNamed("AboutBox"), nullptr);
    EXPECT_EQ(FrontWindow(), MainWindowRef());
    // Keys and menu key equivalents in the about box reach neither the
    // application's keys nor its commands.
    EXPECT_FALSE(harness.App().GetMainWindow()->GetScalesShown());
    EXPECT_FALSE(harness.App().GetSoundSourceInterface()->GetIsRecording());
    EXPECT_FALSE(ApplicationQuitRequested());
}

INSTANTIATE_TEST_SUITE_P(
    AboutBox, AboutBoxClosing,
    ::testing::Values(ClosingCase{"OKButton", PressOK, true},
                      ClosingCase{"Return", [](WindowRef box) { PressKey(box, Qt::Key_Return, "\r"); }, true},
                      ClosingCase{"Enter", [](WindowRef box) { PressKey(box, Qt::Key_Enter, "\r"); }, true},
                      ClosingCase{"CloseButton", [](WindowRef box) { GetWindowFrameWidget(box)->close(); }, true},
                      ClosingCase{"LetterS", [](WindowRef box) { PressKey(box, Qt::Key_S, "s"); }, false},
                      ClosingCase{"Escape", [](WindowRef box) { PressKey(box, Qt::Key_Escape, "\x1b"); }, false},
                      ClosingCase{"ControlR",
                                  [](WindowRef box) {
                                      QCoreApplication::processEvents();  // the queued activation
                                      ASSERT_EQ(QApplication::activeWindow(), GetWindowFrameWidget(box));
                                      QTest::keyClick(GetWindowContentWidget(box), Qt::Key_R, Qt::ControlModifier);
                                  },
                                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// An about box whose file gives it a second button, with ID 2.
class AboutBoxWithAnotherButton : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(QDir(folder.path()).mkdir("main"));
        for (const QString& file : QDir(":/main").entryList({"*.ui"})) {
            ASSERT_TRUE(QFile::copy(":/main/" + file, folder.filePath("main/" + file)));
        }
        QFile about(folder.filePath("main/AboutBox.ui"));
        ASSERT_TRUE(about.setPermissions(about.permissions() | QFileDevice::WriteOwner));
        ASSERT_TRUE(about.open(QIODevice::ReadWrite));
        QByteArray ui = about.readAll();
        const qsizetype end = ui.lastIndexOf("</widget>");
        ASSERT_GT(end, 0);
        ui.insert(end, R"(<widget class="QPushButton" name="moreButton">
   <property name="geometry"><rect><x>10</x><y>242</y><width>80</width><height>28</height></rect></property>
   <property name="text"><string>More</string></property>
   <property name="controlSignature" stdset="0"><string notr="true">abok</string></property>
   <property name="controlID" stdset="0"><number>2</number></property>
  </widget>
 )");
        about.resize(0);
        about.seek(0);
        about.write(ui);
        about.close();
        SetInterfaceFileRoot(folder.path());
    }
    void TearDown() override { SetInterfaceFileRoot(":"); }

    QTemporaryDir folder;
};

TEST_F(AboutBoxWithAnotherButton, StaysOpenWhenThatButtonIsPressed) {
    AppHarness harness;
    SetAppModalLoopScript({});
    QObject context;
    bool otherButtonFound = false;
    bool closedByOtherButton = false;
    QTimer::singleShot(0, &context, [&] {
        WindowRef box = FindWindowNamed("AboutBox");
        ASSERT_NE(box, nullptr);
        const ControlID more{'abok', 2};
        ControlRef button;
        otherButtonFound = GetControlByID(box, &more, &button) == noErr;
        if (otherButtonFound) SendControlHit(button);
        QTimer::singleShot(0, &context, [&] {
            WindowRef open = FindWindowNamed("AboutBox");
            closedByOtherButton = open == nullptr;
            if (open) PressOK(open);
        });
    });
    harness.Command('abou');
    EXPECT_TRUE(otherButtonFound);
    EXPECT_FALSE(closedByOtherButton);
    EXPECT_EQ(FindWindowNamed("AboutBox"), nullptr);
}

// At start-up the about box runs over the windows already made, and the
// construction goes on, towards the event loop, only once it is closed.
TEST(AboutBoxAtStartUp, HoldsTheConstructionUntilItIsClosed) {
    QObject context;
    bool modal = false, mainWindowShown = false, inApplicationLoop = true;
    QTimer::singleShot(0, &context, [&] {
        WindowRef box = FindWindowNamed("AboutBox");
        ASSERT_NE(box, nullptr);
        modal = QApplication::activeModalWidget() == GetWindowFrameWidget(box);
        mainWindowShown = IsWindowVisible(FindWindowNamed("MainWindow"));
        inApplicationLoop = QThread::currentThread()->loopLevel() != 1;
        GetWindowFrameWidget(box)->close();
        QTimer::singleShot(0, &context, [&] {
            if (WindowRef open = FindWindowNamed("AboutBox")) PressOK(open);
        });
    });
    AppHarness harness(StartUpAboutBox::kModalLoop);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(mainWindowShown);
    EXPECT_FALSE(inApplicationLoop) << "only the about box's own loop may run";
    EXPECT_EQ(FindWindowNamed("AboutBox"), nullptr);
    EXPECT_EQ(FrontWindow(), harness.App().GetMainWindow()->GetMainWindow());
}

}  // namespace
