/*
 * Keeps one process-wide list of handlers and calls them in turn for each request. A handler may
 * subscribe, unsubscribe or raise again while it runs, so depth counts the deliveries in progress.
 * Removal meanwhile only blanks an entry, and the outermost delivery sweeps the blanks when it
 * ends.
 */
#include "services/sdk/publisher_music.h"

#include <algorithm>
#include <vector>

namespace sdk {

namespace {
struct Entry {
    int id = 0;
    MusicRequests::Handler handler;
};
struct Hub {
    std::vector<Entry> entries;
    int nextId = 1;
    int depth = 0;
};
Hub& H() {
    static Hub hub;
    return hub;
}
void Compact(Hub& h) {
    std::erase_if(h.entries, [](const Entry& e) { return !e.handler; });
}
} // namespace

int MusicRequests::Subscribe(Handler handler) {
    Hub& h = H();
    const int id = h.nextId++;
    h.entries.push_back({id, std::move(handler)});
    return id;
}

void MusicRequests::Unsubscribe(int id) {
    Hub& h = H();
    for (Entry& e : h.entries)
        if (e.id == id)
            e.handler = nullptr;
    if (h.depth == 0)
        Compact(h);
}

void MusicRequests::Raise(bool shouldPauseGameMusic) {
    Hub& h = H();
    ++h.depth;
    // Taken before the loop, so a handler added during delivery waits for the next request. No
    // entry is erased while depth is above 0, so indexes below n stay valid even if the vector
    // grows.
    const size_t n = h.entries.size();
    for (size_t i = 0; i < n; ++i) {
        if (!h.entries[i].handler)
            continue;
        Handler copy = h.entries[i].handler; // survives its own removal
        copy(shouldPauseGameMusic);
    }
    if (--h.depth == 0)
        Compact(h);
}

int MusicRequests::SubscriberCount() {
    int n = 0;
    for (const Entry& e : H().entries)
        if (e.handler)
            ++n;
    return n;
}

} // namespace sdk
