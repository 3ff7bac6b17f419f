// Background work without threads.
//
// A build may be single-threaded (the web build: threads there need a cross-origin-isolated
// page and every library rebuilt with atomics). Services that keep a worker thread elsewhere
// then do the same work in small rounds between frames, on the main thread:
//   kThreads                 whether this build may start threads
//   BetweenFrames::Add       registers a round; answers its id (never 0)
//   BetweenFrames::Remove    unregisters it (safe inside a round)
//   BetweenFrames::Run       runs every round once; the app calls it after each frame
// Main thread only. Threaded builds register nothing, so Run costs nothing there.
#pragma once

#include <functional>

namespace eng {

#if defined(__EMSCRIPTEN__)
inline constexpr bool kThreads = false;
#else
inline constexpr bool kThreads = true;
#endif

class BetweenFrames {
public:
    static int Add(std::function<void()> round);
    static void Remove(int id);
    static void Run();
};

} // namespace eng
