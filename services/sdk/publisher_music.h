// The publisher SDK's pause-game-music request: raised around its full-screen ads so the
// game goes quiet while an ad plays (true) and restores its sound afterwards (false).
//
// Index
//   MusicRequests   Subscribe / Unsubscribe (the game), Raise (the SDK's ads)
//
// Main thread only, like every SDK event the game receives. Handlers added or removed
// while a request is being delivered take effect from the next one.
#pragma once

#include <functional>

namespace sdk {

class MusicRequests {
public:
    using Handler = std::function<void(bool shouldPauseGameMusic)>;

    // Adds a handler; the id removes it.
    static int Subscribe(Handler handler);
    // Removes the handler with this id (unknown ids are ignored).
    static void Unsubscribe(int id);
    // Delivers a request to every handler, in subscription order.
    static void Raise(bool shouldPauseGameMusic);
    // Handlers currently subscribed.
    static int SubscriberCount();
};

} // namespace sdk
