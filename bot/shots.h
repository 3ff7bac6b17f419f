// Named pictures of the game as the bot goes through it (--stop-at, --shots): which named
// screen or stage is on show, a tour that opens the menu's screens and popups, and the
// hold that keeps the bot's hands off a screen until its picture is taken.
//
// A name counts as shown once it has stayed on screen for ShotPlan::settleSeconds of
// unscaled time, so slides, pop-ins and fades have finished. While a wanted name is on
// screen and not yet taken, the bot does nothing else.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "bot/shot_names.h"
#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {
class GameManager;
class Ending;
} // namespace Tessary::HyperCasual::Glacimel
namespace Tessary::HyperCasual::Template {
class RewardReveal;
}

namespace glacimel::bot {

class ScreenView;
class Gestures;

// The menu in any of its kinds ("menu", "vip", "gift").
bool IsMenuShot(std::string_view name);

// The name of what is on screen now, "" when none (a transition, an advert, the splash
// before the shell is up). Keeps the level scenes' components it found, so a look costs
// a walk over the world only while one of them is missing (and then at most 4 times a
// second).
class ScreenNamer {
public:
    std::string_view Shown(const ScreenView& screen);

private:
    template <class T>
    T* Find(eng::Ref<T>& cached);
    eng::Ref<Tessary::HyperCasual::Glacimel::GameManager> sequencer_;
    eng::Ref<Tessary::HyperCasual::Glacimel::Ending> ending_;
    eng::Ref<Tessary::HyperCasual::Template::RewardReveal> reveal_;
    float nextSearch_ = 0.0f;
};

// Which names the bot waits for and, for the menu's screens, opens itself.
class ShotPlan {
public:
    // wanted: the names to take; empty: none.
    explicit ShotPlan(std::set<std::string, std::less<>> wanted, float settleSeconds = 1.6f)
        : wanted_(std::move(wanted)), settle_(settleSeconds) {}

    // Called every decision with what is shown: answers the name whose picture is due now
    // ("" when none), and whether the bot must keep still (a wanted name is settling).
    struct Step {
        std::string_view due;
        bool hold = false;
    };
    Step Observe(std::string_view shown, float now);
    // The picture of `name` was taken.
    void Taken(std::string_view name);
    bool AllTaken() const { return taken_.size() >= wanted_.size(); }
    bool Wants(std::string_view name) const { return wanted_.count(name) > 0 && !taken_.count(name); }

    // The tour: on the menu, opens the next wanted menu screen or popup by its button (or
    // the back key for the quit question); a taken one is closed with the back key.
    // Answers true when it queued a gesture.
    bool Tour(const ScreenView& screen, Gestures& gestures, std::string_view shown);

private:
    std::set<std::string, std::less<>> wanted_;
    std::set<std::string, std::less<>> taken_;
    float settle_ = 1.6f;
    std::string showing_;
    float since_ = 0.0f;
};

} // namespace glacimel::bot
