// The menu bar from the interface file. Each item carries its command ID;
// choosing it, or pressing its key equivalent, sends a process-command event to
// the application. Items are counted from 1, separators included.
#pragma once

#include "Windows.h"

class QAction;

constexpr UInt32 kHICommandQuit = 'quit';

// Loads the menu bar entry and places it in the window marked to host it.
OSStatus SetMenuBarFromNib(IBNibRef nib, const char* name);
MenuRef GetMenuHandle(SInt16 menuID);  // null when no such menu
void CheckMenuItem(MenuRef menu, UInt16 item, bool checked);
bool IsMenuItemChecked(MenuRef menu, UInt16 item);
// Every item with a command ID (for tests and key equivalents).
std::vector<QAction*> AllMenuCommands();
QAction* FindMenuCommand(UInt32 commandID);
// Sends the process-command event for commandID, as choosing its item does.
OSStatus ProcessHICommand(UInt32 commandID);
