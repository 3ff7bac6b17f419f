#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "engine/prefs/detail/prefs_files.h"
#include "engine/prefs/prefs.h"

namespace eng::detail {

namespace {

namespace fs = std::filesystem;

std::string ErrnoText(int err) { return std::strerror(err); }

// rename() that fails with EEXIST instead of replacing the target. Falls back to a check and
// a plain rename on file systems without RENAME_NOREPLACE (a narrow race, same directory).
int RenameNoReplace(const std::string& from, const std::string& to) {
#if defined(RENAME_NOREPLACE) // not in every libc (the web build's has none)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    std::error_code ec;
    if (fs::exists(fs::symlink_status(to, ec))) return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

} // namespace

std::string PrepareDataDir(const std::string& dir) {
    if (dir.empty()) return "no data directory given";
    const std::string head = "data directory " + dir + ": ";
    // Only the error_code forms: a name over the system's limit, a symlink loop or a
    // directory we may not enter must be a message, not an exception.
    std::error_code ec;
    fs::file_status status = fs::status(dir, ec);
    if (!fs::exists(status)) {
        fs::create_directories(dir, ec);
        if (ec) return head + "cannot be created: " + ec.message();
        status = fs::status(dir, ec);
    }
    if (ec) return head + ec.message();
    if (!fs::is_directory(status)) return head + "is not a directory";
    // Ask the file system itself: permission bits do not tell for root, read-only mounts or ACLs.
    std::string probe = (fs::path(dir) / ".prefs-probe-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        // A full disk is no reason to refuse the start: the stored progress still reads, and
        // the store keeps what it cannot write until there is room again.
        if (errno == ENOSPC || errno == EDQUOT) return {};
        return head + "is not writable: " + ErrnoText(errno);
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

std::string CorruptStamp(std::chrono::system_clock::time_point time) {
    std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    ::localtime_r(&t, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

MoveAsideResult MoveAside(const std::string& path, std::string_view stamp) {
    MoveAsideResult result;
    const std::string base = path + ".corrupt-" + std::string(stamp);
    std::string target = base;
    int err = 0;
    for (int n = 2; n < 1000; ++n) {
        err = RenameNoReplace(path, target);
        if (err != EEXIST) break;
        target = base + "-" + std::to_string(n);
    }
    if (err != 0) {
        result.error = "cannot move " + path + " aside to " + target + ": " + ErrnoText(err);
        return result;
    }
    // A log left behind would be deleted or misapplied by the fresh database, so a companion
    // that cannot be moved is an error too.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const std::string from = path + suffix;
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        const std::string to = target + suffix;
        err = RenameNoReplace(from, to);
        if (err != 0) {
            result.error = "moved " + path + " aside to " + target + " but cannot move " + from + ": " +
                           ErrnoText(err);
            return result;
        }
    }
    result.movedTo = target;
    return result;
}

} // namespace eng::detail

namespace eng {

std::string PrepareDataDir(const std::string& dir) { return detail::PrepareDataDir(dir); }

SetAsideResult SetAsideDamagedFile(const std::string& path) {
    const detail::MoveAsideResult moved = detail::MoveAside(path, detail::CorruptStamp(std::chrono::system_clock::now()));
    return {moved.movedTo, moved.error};
}

} // namespace eng
