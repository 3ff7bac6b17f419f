// The browser side of the web build: what a page offers in place of the desktop's services.
// Declared everywhere, defined only in the web build (emscripten).
//
// Index
//   InstallDataSync                the data directory on IndexedDB: synced at most once a frame
//                                  after writes (and by the page when it is hidden or left)
//   NotifyExit                     tells the page the game ended, with its exit status
//   CreateVibrationHapticsDevice   haptics through the Vibration API, silent where it is missing
//   ReportUncaught                 an exception that left a frame: the page reports it with
//                                  the stack where it was thrown, then the game aborts
//
// The page's script (web/pre.js) mounts the data directory, notices writes and runs the sync;
// main thread only, like everything in the web build.
#pragma once

#include <memory>

#include "engine/platform/haptics.h"

namespace eng::web {

void InstallDataSync();
void NotifyExit(int status);
std::unique_ptr<HapticsDevice> CreateVibrationHapticsDevice();
[[noreturn]] void ReportUncaught(const char* what);

} // namespace eng::web
