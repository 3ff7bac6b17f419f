/*
 * Owning the directory means holding one open, locked descriptor in fd_, where -1 stands for none.
 * Lock stores the descriptor only after flock succeeds, a move hands it over, and closing it in
 * Unlock or the destructor drops the lock. The lock file itself stays on disk.
 */
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "engine/prefs/prefs.h"

namespace eng {

DataDirLock::~DataDirLock() { Unlock(); }

DataDirLock::DataDirLock(DataDirLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
    if (this != &other) {
        Unlock();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

DataDirLock::Result DataDirLock::Lock(const std::string& dir, std::string* error) {
    // Any earlier lock goes first: flock treats two opens of one file as separate holders, so our
    // own old descriptor would refuse the new one.
    Unlock();
    const std::string path = (std::filesystem::path(dir) / kFileName).string();
    // Opening an existing file writes nothing; creating it needs no free blocks, so this
    // works on a full disk too.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
        return Result::Failed;
    }
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved because close may overwrite errno.
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) return Result::HeldElsewhere;
        if (error) *error = "cannot lock " + path + ": " + std::strerror(err);
        return Result::Failed;
    }
    fd_ = fd;
    return Result::Locked;
}

void DataDirLock::Unlock() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

} // namespace eng
