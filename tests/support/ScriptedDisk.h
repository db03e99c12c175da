// A disk with a scripted amount of room for file-backed memory: the files are
// the real ones, but growing a file past room bytes is refused, as a full
// disk refuses it.
#pragma once

#include "FileBackedMemory.h"

#include <cstdint>
#include <limits>
#include <memory>

struct DiskScript {
    int64_t room = std::numeric_limits<int64_t>::max();  // bytes any one file may grow to
    int refusals = 0;                                     // growths refused so far
};

// Puts the scripted disk in place of the system's until the returned holder goes.
class ScriptedDisk {
public:
    explicit ScriptedDisk(std::shared_ptr<DiskScript> script);
    ~ScriptedDisk();
    ScriptedDisk(const ScriptedDisk&) = delete;
    ScriptedDisk& operator=(const ScriptedDisk&) = delete;
};
