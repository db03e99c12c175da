/*
 * Opens a file, takes its lock and maps the whole capacity once, so the data pointer stays the
 * same while only the file's end moves. Descriptor, lock and mapping pass into one object, which
 * gives them up together when it is destroyed. Callers come in through a replaceable factory that
 * starts out with the system's opener.
 */
#include "FileBackedMemory.h"

#include "SystemFactory.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemError(const char* what) { return QString("%1: %2").arg(what, std::strerror(errno)); }

class SystemFileBackedMemory : public FileBackedMemory {
public:
    SystemFileBackedMemory(int fd, char* data, int64_t capacity, int64_t size)
        : fd(fd), data(data), capacity(capacity), size(size) {}
    ~SystemFileBackedMemory() override {
        munmap(data, std::size_t(capacity));
        close(fd);  // and with it the lock
    }
    char* Data() const override { return data; }
    int64_t Size() const override { return size; }

    bool Grow(int64_t bytes) override {
        if (bytes <= size) return true;
        // Only the new stretch is reserved: growing from 4096 to 10000 asks for 5904 bytes at
        // offset 4096. The size changes after success alone, so a refusal leaves the old limit in
        // force.
        if (posix_fallocate(fd, off_t(size), off_t(bytes - size)) != 0) return false;
        size = bytes;
        return true;
    }

    void Shrink(int64_t bytes) override {
        if (bytes < size && ftruncate(fd, off_t(bytes)) == 0) size = bytes;
    }

private:
    int fd;
    char* data;
    int64_t capacity;
    int64_t size;
};

}  // namespace

FileBackedMemoryOpening OpenSystemFileBackedMemory(const QString& path, int64_t capacity) {
    FileBackedMemoryOpening opening;
    const int fd = open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        opening.failure = SystemError("cannot create the file");
        return opening;
    }
    // LOCK_NB makes a held lock fail at once with EWOULDBLOCK instead of waiting for its holder.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        opening.busy = errno == EWOULDBLOCK;
        opening.failure = SystemError("cannot lock the file");
        // Closing comes after the message is built, since close may overwrite errno.
        close(fd);
        return opening;
    }
    struct stat status {};
    // The mapping may reach past the file's end; pages there become usable once Grow has extended
    // the file. A failed fstat takes the same error path as a failed mmap.
    void* data = fstat(fd, &status) == 0
                     ? mmap(nullptr, std::size_t(capacity), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                     : MAP_FAILED;
    if (data == MAP_FAILED) {
        opening.failure = SystemError("cannot map the file");
        close(fd);
        return opening;
    }
    opening.memory = std::make_unique<SystemFileBackedMemory>(fd, static_cast<char*>(data), capacity,
                                                              int64_t(status.st_size));
    return opening;
}

namespace {

SystemFactory<FileBackedMemoryOpening(const QString&, int64_t)> gFactory(&OpenSystemFileBackedMemory);

}  // namespace

FileBackedMemoryOpening OpenFileBackedMemory(const QString& path, int64_t capacity) {
    return gFactory.Make(path, capacity);
}

void SetFileBackedMemoryFactory(std::function<FileBackedMemoryOpening(const QString&, int64_t)> factory) {
    gFactory.Replace(std::move(factory));
}

QString UserStateFolder() {
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (QDir::isAbsolutePath(state)) return state;
    return QDir::homePath() + "/.local/state";
}
