// Real file-system faults for tests: a small tmpfs to fill (a full disk) and read-only
// binds, mounted in a mount namespace of the test process alone (children it starts see
// them too; nothing else does). Needs root or unprivileged user namespaces; callers skip
// when neither is allowed.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

// Gives the test process its own mount namespace, so what it mounts nobody else sees.
// Empty on success, else why not. Call it before the test starts any thread.
inline std::string EnterPrivateMounts() {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid != 0) {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return std::string("unshare: ") + std::strerror(errno);
    }
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("making mounts private: ") + std::strerror(errno);
    return {};
}

// Mounts a tmpfs of `bytes` at dir (which must exist). Empty on success, else why not.
// Call it before the test starts any thread.
inline std::string MountSmallDisk(const std::string& dir, std::size_t bytes) {
    if (std::string why = EnterPrivateMounts(); !why.empty()) return why;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return std::string("mount: ") + std::strerror(errno);
    return {};
}

// Makes the file (or directory) at path read-only for everyone, root included, by binding
// it read-only onto itself. Empty on success, else why not. Call it before any thread starts.
inline std::string MountReadOnly(const std::string& path) {
    if (std::string why = EnterPrivateMounts(); !why.empty()) return why;
    if (::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return std::string("bind: ") + std::strerror(errno);
    if (::mount(nullptr, path.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return std::string("remount read-only: ") + std::strerror(errno);
    return {};
}

// Takes every free block of the file system holding dir with the file dir/filler.
// Remove the file to give the space back.
inline std::string FillDisk(const std::string& dir) {
    const std::string path = dir + "/filler";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return path;
    const std::vector<char> block(64 * 1024, 'f');
    for (std::size_t size = block.size(); size > 0; size /= 2)
        while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
        }
    ::close(fd);
    return path;
}

} // namespace testing_support
