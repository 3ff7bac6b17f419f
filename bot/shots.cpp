// Named pictures: what is on show, judged from the shell's screens, the stage sequencer
// and the targets a player could press.
#include "bot/shots.h"

#include <algorithm>
#include <array>

#include "bot/bot.h"
#include "content/art/splash.h"
#include "game/flow.h"
#include "game/game_manager.h"
#include "game/stages/ending/ending.h"
#include "template/screens/reward_reveal.h"
#include "template/screens/screens.h"
#include "template/ui/confirm_ui.h"
#include "template/ui/settings_ui.h"

namespace glacimel::bot {

namespace {

using Tessary::HyperCasual::Game;
using Tessary::HyperCasual::Glacimel::Flow;
using Tessary::HyperCasual::Glacimel::GameManager;

// The menu's screens and the button that opens each; "quit" is the back key's question.
struct TourStop {
    std::string_view name;
    std::string_view button; // "" : the back key
};
constexpr std::array<TourStop, 7> kTour = {{{"settings", "Settings"},
                                            {"customize", "Customize"},
                                            {"truck", "Truck"},
                                            {"gallery", "Gallery"},
                                            {"challenges", "Challenges"},
                                            {"daily", "Daily"},
                                            {"quit", ""}}};

// Between two searches of the world for a level scene's component that is not there.
constexpr float kSearchSeconds = 0.25f;

template <class T>
bool Open(const eng::Ref<T>& r) {
    return r && r->IsOpen();
}

bool AdvertShowing(const ScreenView& screen) {
    return screen.HasRoot("AdsRewardedVideo") || screen.HasRoot("AdsInterstitial") || screen.HasRoot("AdsPrivacyDialog");
}

std::string_view StageName(const ScreenView& screen, const GameManager& sequencer) {
    using Stage = GameManager::Stage;
    switch (sequencer.running()) {
    case Stage::Bottle: return "bottle";
    case Stage::Candies: return "candy";
    case Stage::Syrup: return "syrup";
    case Stage::Shake: return "shake";
    case Stage::Stencil: return "stencil";
    case Stage::Freeze:
        if (screen.Reachable("FreezerButton") && screen.Reachable("NitrogenButton")) return "freeze";
        if (screen.Reachable("FreezeArea")) return "freezer";
        if (screen.Reachable("SprayArea")) return "nitrogen";
        return {};
    case Stage::Squeeze: return screen.Reachable("SqueezeArea") ? "squeeze" : std::string_view{};
    case Stage::None: return {};
    }
    return {};
}

} // namespace

bool IsMenuShot(std::string_view name) { return name == "menu" || name == "vip" || name == "gift"; }

template <class T>
T* ScreenNamer::Find(eng::Ref<T>& cached) {
    if (cached) return cached->gameObject()->activeInHierarchy() ? cached.get() : nullptr;
    const float now = eng::Time::unscaledTime();
    if (now < nextSearch_) return nullptr;
    T* found = eng::FindObjectOfType<T>();
    cached = eng::Ref<T>(found);
    return found;
}

std::string_view ScreenNamer::Shown(const ScreenView& screen) {
    if (Tessary::Content::SplashScreen::Showing()) return "splash";
    Game* game = Game::_instance();
    auto* flow = dynamic_cast<Flow*>(game);
    if (!flow || !game->Inited() || AdvertShowing(screen)) return {};
    // Popups first: they stand over whatever is behind them.
    if (Open(flow->_confirmUI)) return game->InGame() ? "leave" : "quit";
    if (Open(flow->_settingsUI)) return "settings";
    if (Open(flow->_customizeUI)) return "customize";
    if (Open(flow->_truckCustomizeUI)) return "truck";
    if (Open(flow->_zidaReVadedScreen)) return "gallery";
    if (Open(flow->_challengesUI)) return "challenges";
    if (Open(flow->_dailyUI)) return "daily";
    if (Open(flow->_resultUI)) return "result";
    // Searches for what is missing happen together, so one missing object costs one
    // round of searches per pause, not one per look.
    const float now = eng::Time::unscaledTime();
    const bool searching = now >= nextSearch_;
    auto* reveal = Find(reveal_);
    auto* ending = Find(ending_);
    auto* sequencer = Find(sequencer_);
    if (searching && (!reveal || !ending || !sequencer)) nextSearch_ = now + kSearchSeconds;
    if (reveal) return "reward";
    // A regular level's squeeze is the ending's pull; the ending proper is the reaction
    // once the pull is let go.
    if (ending) {
        if (ending->allowed()) return "squeeze";
        return ending->pull() > 0.0f ? "ending" : std::string_view{};
    }
    if (game->InGame()) {
        return sequencer ? StageName(screen, *sequencer) : std::string_view{};
    }
    if (screen.Reachable("PlayVip")) return "vip";
    if (screen.Reachable("PlayBonus")) return "gift";
    if (screen.Reachable("Play", "MenuCanvas")) return "menu";
    return {};
}

ShotPlan::Step ShotPlan::Observe(std::string_view shown, float now) {
    if (shown != showing_) {
        showing_ = std::string(shown);
        since_ = now;
    }
    // Nothing is pressed through the splash while pictures are still to come: the menu
    // under it has not settled.
    if (shown == "splash" && !AllTaken()) return {.due = {}, .hold = true};
    if (shown.empty() || !Wants(shown)) return {};
    if (now - since_ < settle_) return {.due = {}, .hold = true};
    return {.due = shown, .hold = true};
}

void ShotPlan::Taken(std::string_view name) { taken_.insert(std::string(name)); }

bool ShotPlan::Tour(const ScreenView& screen, Gestures& gestures, std::string_view shown) {
    // A toured screen whose picture is taken goes away with the back key (which cancels
    // the quit question).
    const bool toured = std::any_of(kTour.begin(), kTour.end(), [&](const TourStop& s) { return s.name == shown; });
    if (toured && taken_.count(shown)) {
        gestures.Key(eng::KeyCode::Escape);
        gestures.Describe("back key on " + std::string(shown));
        return true;
    }
    // The leave question is asked over the first stage, once that stage's picture is taken.
    if (shown == "bottle" && !Wants("bottle") && Wants("leave")) {
        gestures.Key(eng::KeyCode::Escape);
        gestures.Describe("back key in the level");
        return true;
    }
    if (shown == "leave" && taken_.count(shown)) {
        gestures.Key(eng::KeyCode::Escape);
        gestures.Describe("back key on the leave question");
        return true;
    }
    if (!IsMenuShot(shown)) return false;
    for (const TourStop& stop : kTour) {
        if (!Wants(stop.name)) continue;
        if (stop.button.empty()) {
            gestures.Key(eng::KeyCode::Escape);
            gestures.Describe("back key on the menu");
            return true;
        }
        const Target* b = screen.Reachable(stop.button);
        if (!b) continue;
        gestures.Tap(b->point);
        gestures.Describe("tap " + b->path);
        return true;
    }
    return false;
}

} // namespace glacimel::bot
