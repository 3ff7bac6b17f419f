#include "engine/core/between_frames.h"

#include <utility>
#include <vector>

namespace eng {
namespace {

struct Round {
    int id = 0;
    std::function<void()> run;
};

struct Registry {
    std::vector<Round> rounds;
    std::vector<Round> added; // during Run, so the rounds never move under a running one
    bool running = false;
    int nextId = 1;
};

// Outlives every service: stores and workers may unregister during static destruction.
Registry& R() {
    static Registry* r = new Registry();
    return *r;
}

} // namespace

int BetweenFrames::Add(std::function<void()> round) {
    Registry& r = R();
    const int id = r.nextId++;
    (r.running ? r.added : r.rounds).push_back({id, std::move(round)});
    return id;
}

void BetweenFrames::Remove(int id) {
    // Swept by Run, so a round may remove itself or another while running.
    for (std::vector<Round>* list : {&R().rounds, &R().added})
        for (Round& round : *list)
            if (round.id == id) round.id = 0;
    if (!R().running) std::erase_if(R().rounds, [](const Round& round) { return round.id == 0; });
}

void BetweenFrames::Run() {
    Registry& r = R();
    r.running = true;
    for (Round& round : r.rounds)
        if (round.id != 0) round.run();
    r.running = false;
    std::erase_if(r.rounds, [](const Round& round) { return round.id == 0; });
    for (Round& round : r.added)
        if (round.id != 0) r.rounds.push_back(std::move(round));
    r.added.clear();
}

} // namespace eng
