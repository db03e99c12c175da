/*
 * Loads a menu bar from an interface file and turns its items into command events. Loading walks
 * the menus once and fills two tables, menus by ID and actions with a command, which the lookups
 * here then read. A chosen action and a direct call both go through ProcessHICommand, which finds
 * the item again by its command ID and sends the event to the application. The actions are also
 * added to the windows, so a window created after loading needs AttachActionsToWindows to be
 * called again.
 */
#include "Menus.h"

#include "WindowInternals.h"

#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QUiLoader>
#include <QVBoxLayout>
#include <map>
#include <memory>

struct OpaqueMenuRef {
    QMenu* menu;
};

namespace {

std::map<SInt16, OpaqueMenuRef> gMenus;
std::vector<QAction*> gCommands;

// The menu holding action and its 1-based index there.
std::pair<MenuRef, UInt16> LocateItem(QAction* action) {
    // Only menus with a menuID are searched, so an item in a menu without one yields null and 0.
    for (auto& [id, ref] : gMenus) {
        const int index = ref.menu->actions().indexOf(action);
        if (index >= 0) return {&ref, UInt16(index + 1)};
    }
    return {nullptr, 0};
}

void RegisterMenu(QMenu* menu) {
    const QVariant id = menu->property("menuID");
    // The map's nodes do not move, so a MenuRef handed out stays good until the next successful
    // load clears the table.
    if (id.isValid()) gMenus[SInt16(id.toInt())] = OpaqueMenuRef{menu};
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            // An action that opens a submenu is not a command itself; its items are registered in
            // its place, which keeps gCommands in menu order.
            RegisterMenu(action->menu());
            continue;
        }
        const QVariant command = action->property("commandID");
        if (!command.isValid()) continue;
        const UInt32 commandID = StringToFourCC(command.toString().toStdString());
        action->setShortcutContext(Qt::ApplicationShortcut);
        QObject::connect(action, &QAction::triggered, [commandID] { ProcessHICommand(commandID); });
        gCommands.push_back(action);
    }
}

}  // namespace

void AttachActionsToWindows() {
    // Key equivalents work from every window, not only the one with the menu
    // bar; a window in a modal loop is a dialog, where they do nothing.
    for (WindowRef window : AllWindows()) {
        if (window->modalLoop) continue;
        for (QAction* action : gCommands) {
            if (!window->frame->actions().contains(action)) window->frame->addAction(action);
        }
    }
}

void DetachActionsFromWindow(WindowRef window) {
    for (QAction* action : gCommands) window->frame->removeAction(action);
}

OSStatus SetMenuBarFromNib(IBNibRef nib, const char* name) {
    if (!nib) return paramErr;
    QFile file(NibFolder(nib) + "/" + name + ".ui");
    if (!file.open(QIODevice::ReadOnly)) return fnfErr;
    QUiLoader loader;
    // The loaded main window owns the actions, so it stays alive, never shown.
    static std::unique_ptr<QWidget> holder;
    holder.reset(loader.load(&file));
    QMenuBar* bar = holder ? holder->findChild<QMenuBar*>() : nullptr;
    if (!bar) return fnfErr;
    gMenus.clear();
    gCommands.clear();
    for (QAction* action : bar->actions()) {
        if (action->menu()) RegisterMenu(action->menu());
    }
    for (WindowRef window : AllWindows()) {
        if (!window->hostsMenuBar) continue;
        // The view's size is taken before the bar goes in, so the frame can grow by the bar's
        // height: an 800 by 600 view with a 25-pixel bar gives an 800 by 625 frame.
        const QSize content = window->view->size();
        window->layout->setMenuBar(bar);
        window->frame->resize(content.width(), content.height() + bar->sizeHint().height());
        window->layout->activate();
        // The bar is one widget and can sit in one window only, so the first host found gets it.
        break;
    }
    AttachActionsToWindows();
    return noErr;
}

MenuRef GetMenuHandle(SInt16 menuID) {
    const auto found = gMenus.find(menuID);
    return found == gMenus.end() ? nullptr : &found->second;
}

void CheckMenuItem(MenuRef menu, UInt16 item, bool checked) {
    // Items count from 1, so a menu of three accepts 1 to 3; the check must precede the index,
    // which is item - 1.
    if (!menu || item < 1 || item > menu->menu->actions().size()) return;
    QAction* action = menu->menu->actions()[item - 1];
    // Qt ignores setChecked on an action that is not checkable.
    action->setCheckable(true);
    action->setChecked(checked);
}

bool IsMenuItemChecked(MenuRef menu, UInt16 item) {
    if (!menu || item < 1 || item > menu->menu->actions().size()) return false;
    return menu->menu->actions()[item - 1]->isChecked();
}

std::vector<QAction*> AllMenuCommands() { return gCommands; }

QAction* FindMenuCommand(UInt32 commandID) {
    for (QAction* action : gCommands) {
        // When several items share a command ID, the first in menu order wins.
        if (StringToFourCC(action->property("commandID").toString().toStdString()) == commandID) return action;
    }
    return nullptr;
}

OSStatus ProcessHICommand(UInt32 commandID) {
    HICommand command;
    command.commandID = commandID;
    // A command without a menu item is still sent, with the menu fields left at their defaults.
    if (QAction* action = FindMenuCommand(commandID)) {
        const auto [menu, index] = LocateItem(action);
        command.menu.menuRef = menu;
        command.menu.menuItemIndex = index;
    }
    EventRef event;
    CreateEvent(nullptr, kEventClassCommand, kEventProcessCommand, 0, 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
    const OSStatus result = SendEventToEventTarget(event, GetApplicationEventTarget());
    ReleaseEvent(event);
    return result;
}
