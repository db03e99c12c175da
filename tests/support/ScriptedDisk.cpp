/*
 * Wraps real file-backed memory so that growth past a scripted limit fails. The factory installed
 * by ScriptedDisk opens the system's memory and puts the wrapper around it. Wrapper and test share
 * the script, so a changed room also applies to files already open.
 */
#include "ScriptedDisk.h"

namespace {

class ScriptedFileBackedMemory : public FileBackedMemory {
public:
    ScriptedFileBackedMemory(std::unique_ptr<FileBackedMemory> real, std::shared_ptr<DiskScript> script)
        : real(std::move(real)), script(std::move(script)) {}
    char* Data() const override { return real->Data(); }
    int64_t Size() const override { return real->Size(); }
    bool Grow(int64_t bytes) override {
        // With 100 bytes held and room for 50, Grow(80) passes through, but Grow(101) is refused.
        if (bytes > real->Size() && bytes > script->room) {
            ++script->refusals;
            return false;
        }
        return real->Grow(bytes);
    }
    void Shrink(int64_t bytes) override { real->Shrink(bytes); }

private:
    std::unique_ptr<FileBackedMemory> real;
    std::shared_ptr<DiskScript> script;
};

}  // namespace

ScriptedDisk::ScriptedDisk(std::shared_ptr<DiskScript> script) {
    SetFileBackedMemoryFactory([script](const QString& path, int64_t capacity) {
        FileBackedMemoryOpening opening = OpenSystemFileBackedMemory(path, capacity);
        if (opening.memory) opening.memory = std::make_unique<ScriptedFileBackedMemory>(std::move(opening.memory), script);
        return opening;
    });
}

ScriptedDisk::~ScriptedDisk() { SetFileBackedMemoryFactory({}); }
