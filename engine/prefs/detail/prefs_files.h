// File-system helpers of the file store: data directory checks and moving a bad store aside.
// Internal to engine/prefs; no promise of stability.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace eng::detail {

// Creates dir (with parents) when missing and checks that a file can be created in it.
// Empty on success, else the reason.
std::string PrepareDataDir(const std::string& dir);

// Local time as "20261223-015900", the stamp of a moved-aside store.
std::string CorruptStamp(std::chrono::system_clock::time_point time);

// Outcome of MoveAside: movedTo on success, else error (and nothing of the main file moved).
struct MoveAsideResult {
    std::string movedTo;
    std::string error;
};

// Renames path to "<path>.corrupt-<stamp>" (then "-2", "-3"... when taken; an existing file is
// never replaced), then each of its -wal, -shm and -journal files that exists to the new name
// plus the same suffix, so the set still opens together for inspection.
MoveAsideResult MoveAside(const std::string& path, std::string_view stamp);

} // namespace eng::detail
