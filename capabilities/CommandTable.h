// The menu commands the capabilities answer, each with its action. Each
// capability adds its own commands when it is made; the application object's
// unknown commands are looked up here.
#pragma once

#include "MacTypes.h"

#include <functional>
#include <map>

class CommandTable {
public:
    // A later action for the same command replaces the earlier one.
    void Add(UInt32 commandID, std::function<void()> action) { actions[commandID] = std::move(action); }
    // Runs the command's action; false when no capability added the command.
    bool Do(UInt32 commandID) const {
        const auto found = actions.find(commandID);
        if (found == actions.end()) return false;
        found->second();
        return true;
    }

private:
    std::map<UInt32, std::function<void()>> actions;
};
