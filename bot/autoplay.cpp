// The bot's loop: follow the level from the shell's state, look at the screen, press
// what a player would, report each level, and give up loudly when nothing moves.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "bot/bot.h"
#include "bot/reward_errands.h"
#include "bot/shop_errand.h"
#include "bot/shots.h"
#include "content/art/splash.h"
#include "game/flow.h"
#include "game/order_manager.h"
#include "game/stages/squeeze/squeeze.h"
#include "template/save/save_data.h"
#include "template/screens/screens.h"

namespace glacimel::bot {

namespace {

using Tessary::HyperCasual::Currency;
using Tessary::HyperCasual::Game;
using Tessary::HyperCasual::GameData;
using Tessary::HyperCasual::Glacimel::Flow;
using Tessary::HyperCasual::Glacimel::OrderManager;
using Tessary::HyperCasual::Glacimel::Squeeze;

// Menu buttons that lead away from playing; the bot never presses them on its own.
constexpr std::array<std::string_view, 9> kNeverPress = {"Settings", "Customize", "Truck",    "Daily", "Challenges",
                                                          "Gallery",  "LeaveGame", "Quit", "Back"};

// Buttons that move a shell screen or popup forward, in the order the bot prefers them:
// a confirmation the bot did not ask for is cancelled rather than confirmed. "NoThanks"
// comes last: it is how a player leaves a video claim when no video plays.
constexpr std::array<std::string_view, 6> kForward = {"Continue", "Claim", "Cancel", "OK", "Close", "NoThanks"};
// Presses of one button on a screen that never changed before the bot tries the next one
// (a video claim with no video to show answers nothing).
constexpr int kStalePresses = 3;

// Roots of the ads SDK's overlays.
constexpr std::string_view kRewardedRoot = "AdsRewardedVideo";
constexpr std::string_view kInterstitialRoot = "AdsInterstitial";
constexpr std::string_view kPrivacyRoot = "AdsPrivacyDialog";

// Between two looks at a screen that offered nothing to do.
constexpr float kLookSeconds = 0.05f;

// Frames the application gets to quit once asked before the loop is told to stop.
constexpr int kQuitGraceFrames = 300;

Flow* ShellFlow() { return dynamic_cast<Flow*>(Game::_instance()); }

bool ResultOpen(const Flow* flow) {
    auto* result = flow ? flow->GetResultUI() : nullptr;
    return result && result->IsOpen();
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool ContainsNoCase(std::string_view text, std::string_view part) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

uint64_t Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

} // namespace

AdsPolicy ParseAdsPolicy(std::string_view adsMode) {
    if (adsMode == "decline") return AdsPolicy::Close;
    if (adsMode == "none") return AdsPolicy::None;
    return AdsPolicy::Watch;
}

std::string LevelKind(std::string_view customer, bool headless) {
    if (ContainsNoCase(customer, "gift")) return "bonus";
    if (Contains(customer, "Special_")) return "special";
    return headless ? "headless" : "regular";
}

std::string ToJson(const LevelReport& r) {
    nlohmann::ordered_json j;
    j["level"] = r.level;
    j["customer"] = r.customer;
    j["kind"] = r.kind;
    j["score"] = r.score;
    j["stars"] = r.stars;
    j["coins"] = r.coins;
    // Hundredths are enough, and keep the line short.
    j["seconds"] = std::round(r.seconds * 100.0) / 100.0;
    j["balance"] = r.balance;
    return j.dump();
}

Autoplay::Autoplay(AutoplayConfig config, eng::InputSource* pump)
    : config_(config), input_(pump), gestures_(input_.script(), config.holdFrames), skills_(DefaultSkills()) {
    if (!config_.trace && std::getenv("GLACIMEL_BOT_TRACE")) config_.trace = config_.err;
    firstSkills_.push_back(MakeRevealErrand(config_.ads));
    if (config_.claimRewards) firstSkills_.push_back(MakeRewardErrands());
    if (std::getenv("GLACIMEL_BOT_SHOP")) config_.shop = true;
    if (config_.shop) errand_ = std::make_unique<ShopErrand>();
    if (!config_.shots.empty())
        shots_ = std::make_unique<ShotPlan>(std::set<std::string, std::less<>>(config_.shots.begin(), config_.shots.end()));
    if (shots_ || config_.nameScreens) namer_ = std::make_unique<ScreenNamer>();
}

void Autoplay::Trace(const std::string& what) const {
    if (!config_.trace) return;
    std::fprintf(config_.trace, "bot %7.2f %s\n", static_cast<double>(eng::Time::unscaledTime()), what.c_str());
    std::fflush(config_.trace);
}

Autoplay::~Autoplay() = default;

bool Autoplay::Tick() {
    if (quitAsked_) return eng::Time::frameCount() - quitFrame_ < kQuitGraceFrames;

    TrackLevel();
    // The splash is gone before the shell can be asked anything: taken on sight.
    if (shots_ && shots_->Wants("splash") && Tessary::Content::SplashScreen::Showing()) TakeShot("splash");
    // Pictures of what follows the last level (the reward reveal) are taken on the way
    // back to the menu.
    if (levelsDone_ >= config_.levels && shots_ && !shots_->AllTaken() && !IsMenuShot(shown_)) {
        Decide();
        lastLevelAt_ = eng::Time::unscaledTime();
        CheckWatchdog(Mix(screen_.signature(), static_cast<uint64_t>(phase_)));
        return true;
    }
    if (levelsDone_ >= config_.levels && !(errand_ && !errand_->done())) {
        if (eng::Time::unscaledTime() - lastLevelAt_ >= config_.quitDelaySeconds) RequestQuit();
        return true;
    }
    if (levelsDone_ >= config_.levels) Shop();
    else Decide();

    uint64_t progress = screen_.signature();
    progress = Mix(progress, static_cast<uint64_t>(phase_));
    progress = Mix(progress, static_cast<uint64_t>(levelsDone_));
    if (errand_) progress = Mix(progress, static_cast<uint64_t>(errand_->progress()));
    CheckWatchdog(progress);
    return true;
}

// ---------------------------------------------------------------------------------------
// Levels

void Autoplay::TrackLevel() {
    Game* game = Game::_instance();
    Flow* flow = ShellFlow();
    const bool inGame = game && game->InGame();
    const bool resultOpen = ResultOpen(flow);

    if (phase_ == Phase::Waiting && inGame) BeginLevel();
    if (phase_ == Phase::Waiting) return;

    // The customer is chosen a few frames into a level that starts without the menu, and
    // forgotten when the result is left (the next one may be chosen in that same frame):
    // keep the last one seen while the level or its result is on.
    const bool levelOn = phase_ == Phase::Playing || resultOpen;
    if (levelOn && OrderManager::Prefab && OrderManager::Prefab.name() != current_.customer) {
        current_.customer = OrderManager::Prefab.name();
        Trace("customer " + current_.customer);
    }
    if (levelOn && flow && flow->IsHeadless) headless_ = true;

    if (phase_ == Phase::Playing) {
        if (resultOpen) {
            Trace("result screen");
            current_.seconds = static_cast<double>(eng::Time::time() - startTime_);
            // For the report only: the stars the result shows, and the score the squeeze
            // paid them for.
            if (const auto* result = flow ? flow->GetResultUI() : nullptr)
                current_.stars = static_cast<int>(std::count_if(result->_stars.begin(), result->_stars.end(),
                                                                [](const auto& s) { return s && s->activeSelf(); }));
            if (const auto* squeeze = eng::FindObjectOfType<Squeeze>(true))
                if (squeeze->lastStars() > 0) current_.score = squeeze->lastScore();
            phase_ = Phase::Result;
        } else if (!inGame) {
            // Left without a result (cancelled): not a played level.
            Trace("level left without a result");
            phase_ = Phase::Waiting;
        }
        return;
    }
    if (phase_ == Phase::Result && !resultOpen) {
        FinishLevel();
        // The next level may start straight from the result (a bonus level reloads).
        if (inGame && levelsDone_ < config_.levels) BeginLevel();
    }
}

void Autoplay::BeginLevel() {
    phase_ = Phase::Playing;
    current_ = LevelReport{};
    current_.level = GameData::Level();
    headless_ = false;
    coinsAtStart_ = Currency::Coins();
    startTime_ = eng::Time::time();
    vipTries_ = 0;
    Trace("level begins: stored level " + std::to_string(current_.level));
}

void Autoplay::FinishLevel() {
    phase_ = Phase::Waiting;
    current_.kind = LevelKind(current_.customer, headless_);
    current_.balance = Currency::Coins();
    current_.coins = current_.balance - coinsAtStart_;
    const std::string line = ToJson(current_);
    std::fprintf(config_.out, "%s\n", line.c_str());
    std::fflush(config_.out);
    ++levelsDone_;
    lastLevelAt_ = eng::Time::unscaledTime();
}

// ---------------------------------------------------------------------------------------
// Decisions

bool Autoplay::Decide() {
    // Nothing is pressed before the shell has finished its boot: screens still show
    // their authored state until they are initialised.
    Game* game = Game::_instance();
    if (!game || !game->Inited()) return false;
    // One gesture at a time: the next decision sees what the last one did.
    if (!input_.script().Idle()) return false;
    const float now = eng::Time::unscaledTime();
    if (now < nextActionAt_) return false;

    screen_.Observe();
    // Named at every look, settled or not, so a frame counts for the screen it showed.
    if (namer_ && !shots_) shown_ = std::string(namer_->Shown(screen_));
    if (screen_.signature() != lastScreen_) {
        lastScreen_ = screen_.signature();
        screenChangedAt_ = now;
        lastPath_.clear();
        samePresses_ = 0;
    }
    // Let a new screen settle: controls ignore presses for a moment after a transition.
    if (now - screenChangedAt_ < config_.settleSeconds) {
        nextActionAt_ = screenChangedAt_ + config_.settleSeconds;
        return false;
    }

    if (shots_) {
        shown_ = std::string(namer_->Shown(screen_));
        const ShotPlan::Step step = shots_->Observe(shown_, now);
        if (!step.due.empty()) TakeShot(step.due);
        if (step.hold) {
            nextActionAt_ = now + kLookSeconds;
            return false;
        }
        // After the last level the run ends once the menu is back: nothing is played there.
        if (levelsDone_ >= config_.levels && IsMenuShot(shown_)) return false;
        if (shots_->Tour(screen_, gestures_, shown_)) {
            Trace(gestures_.last());
            lastActionAt_ = now;
            nextActionAt_ = now + config_.actionGapSeconds;
            return true;
        }
    }

    bool acted = AskSkills(firstSkills_) || ActOnShellScreens() || ActOnMenu() || AskSkills(skills_);
    if (!acted) acted = Fallback();
    // Looking is not free (a walk over the world and raycasts): a few times a second
    // is enough while there is nothing to do.
    if (!acted) nextActionAt_ = now + kLookSeconds;
    return acted;
}

bool Autoplay::AskSkills(std::vector<std::unique_ptr<StageSkill>>& skills) {
    for (auto& skill : skills) {
        if (!skill->Act(screen_, gestures_)) continue;
        Trace(std::string(skill->Name()) + ": " + gestures_.last());
        const float now = eng::Time::unscaledTime();
        lastActionAt_ = now;
        nextActionAt_ = now + config_.actionGapSeconds;
        return true;
    }
    return false;
}

bool Autoplay::Shop() {
    Game* game = Game::_instance();
    if (!game || !game->Inited() || game->InGame() || !input_.script().Idle()) return false;
    const float now = eng::Time::unscaledTime();
    if (now < nextActionAt_) return false;
    screen_.Observe();
    // Shell screens and ads first (a popup after the last level, a video overlay).
    if (screen_.HasRoot(kRewardedRoot) || screen_.Reachable("Skip", kInterstitialRoot) || screen_.HasRoot(kPrivacyRoot) ||
        screen_.Reachable("Claim") || screen_.Reachable("Continue"))
        return ActOnShellScreens();
    const bool acted = errand_->Step(screen_, gestures_, now);
    nextActionAt_ = now + (acted ? config_.actionGapSeconds : kLookSeconds);
    if (acted) Trace(gestures_.last());
    if (errand_->done()) {
        std::fprintf(config_.out, "%s\n", errand_->Report().c_str());
        std::fflush(config_.out);
        lastLevelAt_ = now;
    }
    return acted;
}

bool Autoplay::Press(const Target& target) {
    const float now = eng::Time::unscaledTime();
    // The same press on a screen that has not changed since: give it time to work (a
    // transition's input pause drops early presses) before pressing again.
    if (target.path == lastPath_ && now - lastActionAt_ < config_.retrySeconds) return true;
    gestures_.Tap(target.point);
    gestures_.Describe("tap " + target.path);
    Trace(gestures_.last());
    samePresses_ = target.path == lastPath_ ? samePresses_ + 1 : 1;
    lastPath_ = target.path;
    lastActionAt_ = now;
    nextActionAt_ = now + config_.actionGapSeconds;
    return true;
}

bool Autoplay::ActOnShellScreens() {
    // Full-screen ads cover everything: only their own controls count.
    if (screen_.HasRoot(kRewardedRoot)) {
        if (config_.ads == AdsPolicy::Watch) return true; // watched to the end
        if (const Target* close = screen_.Reachable("Close", kRewardedRoot)) return Press(*close);
        return true;
    }
    if (const Target* skip = screen_.Reachable("Skip", kInterstitialRoot)) return Press(*skip);
    if (screen_.HasRoot(kPrivacyRoot)) {
        if (const Target* decline = screen_.Reachable("Decline", kPrivacyRoot)) return Press(*decline);
        return true;
    }
    for (std::string_view name : kForward) {
        const Target* t = screen_.Reachable(name);
        if (!t) continue;
        if (t->path == lastPath_ && samePresses_ >= kStalePresses &&
            eng::Time::unscaledTime() - lastActionAt_ >= config_.retrySeconds)
            continue;
        return Press(*t);
    }
    return false;
}

bool Autoplay::ActOnMenu() {
    const float now = eng::Time::unscaledTime();
    if (const Target* gift = screen_.Reachable("PlayBonus")) return Press(*gift);
    const Target* vip = screen_.Reachable("PlayVip");
    const Target* skip = screen_.Reachable("SkipVip");
    if (!vip && !skip) {
        offerSince_ = -1.0f;
    } else {
        if (offerSince_ < 0.0f) offerSince_ = now;
        // The offer stays when no video played: a few tries (per the ads policy), then skip.
        if (vip) {
            if (vip->path == lastPath_ && now - lastActionAt_ < config_.retrySeconds) return true;
            const int maxTries = config_.ads == AdsPolicy::Watch ? config_.vipTries : config_.ads == AdsPolicy::Close ? 1 : 0;
            if (vipTries_ < maxTries) {
                ++vipTries_;
                return Press(*vip);
            }
        }
        if (skip) {
            // A video button greyed out while no video is loaded: worth a short wait when
            // the bot watches videos.
            if (!vip && config_.ads == AdsPolicy::Watch && now - offerSince_ < config_.videoWaitSeconds) return true;
            vipTries_ = 0;
            return Press(*skip);
        }
    }
    if (const Target* play = screen_.Reachable("Play")) return Press(*play);
    return false;
}

bool Autoplay::Fallback() {
    auto allowed = [](const Target& t) {
        return t.reachable && std::find(kNeverPress.begin(), kNeverPress.end(), t.name) == kNeverPress.end() &&
               t.root != kRewardedRoot;
    };
    const Target* best = nullptr;
    for (TargetKind kind : {TargetKind::Click, TargetKind::Drag, TargetKind::Press}) {
        for (const Target& t : screen_.targets())
            if (t.kind == kind && allowed(t) && (!best || t.area() > best->area())) best = &t;
        if (best) break;
    }
    if (!best) return false;
    if (best->kind == TargetKind::Click) return Press(*best);

    const float now = eng::Time::unscaledTime();
    if (best->path == lastPath_ && now - lastActionAt_ < config_.retrySeconds) return true;
    if (best->kind == TargetKind::Drag) {
        // Across the middle of the target, from its left quarter to its right quarter.
        const eng::Rect& r = best->rect;
        const float y = best->point.y;
        gestures_.Drag({r.x + r.width * 0.25f, y}, {r.x + r.width * 0.75f, y}, 12);
        gestures_.Describe("drag " + best->path);
    } else {
        gestures_.Hold(best->point, 30);
        gestures_.Describe("hold " + best->path);
    }
    Trace(gestures_.last());
    samePresses_ = best->path == lastPath_ ? samePresses_ + 1 : 1;
    lastPath_ = best->path;
    lastActionAt_ = now;
    nextActionAt_ = now + config_.actionGapSeconds;
    return true;
}

void Autoplay::TakeShot(std::string_view name) {
    Trace("picture " + std::string(name));
    if (config_.onShot) config_.onShot(name);
    shots_->Taken(name);
    if (config_.quitAfterShots && shots_->AllTaken()) {
        nlohmann::ordered_json j;
        j["stopped_at"] = name;
        std::fprintf(config_.out, "%s\n", j.dump().c_str());
        std::fflush(config_.out);
        RequestQuit();
    }
}

// ---------------------------------------------------------------------------------------
// Watchdog and quitting

void Autoplay::CheckWatchdog(uint64_t progress) {
    const float now = eng::Time::unscaledTime();
    if (progress != lastProgress_) {
        lastProgress_ = progress;
        progressAt_ = now;
        return;
    }
    if (now - progressAt_ < config_.stuckSeconds) return;

    Flow* flow = ShellFlow();
    Game* game = Game::_instance();
    static constexpr std::array<const char*, 3> kPhases = {"waiting", "playing", "result"};
    nlohmann::ordered_json j;
    j["autoplay"] = "stuck";
    j["seconds_without_progress"] = std::round(static_cast<double>(config_.stuckSeconds) * 100.0) / 100.0;
    j["levels_done"] = levelsDone_;
    j["phase"] = kPhases[static_cast<size_t>(phase_)];
    j["in_game"] = game && game->InGame();
    j["result_open"] = ResultOpen(flow);
    j["customer"] = OrderManager::Prefab ? OrderManager::Prefab.name() : std::string();
    j["last_action"] = gestures_.last();
    screen_.Observe();
    j["screen"] = nlohmann::ordered_json::parse(screen_.DescribeJson());
    std::fprintf(config_.err, "%s\n", j.dump().c_str());
    std::fflush(config_.err);
    exitStatus_ = 3;
    RequestQuit();
}

void Autoplay::RequestQuit() {
    if (quitAsked_) return;
    quitAsked_ = true;
    quitFrame_ = eng::Time::frameCount();
    eng::Application::Quit();
}

} // namespace glacimel::bot
