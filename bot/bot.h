// The autoplay bot (--autoplay N): plays levels from the menu the way a player does — it
// looks at what the interface shows and presses it through pointer input, never by
// calling the game — and prints one JSON line per level.
//
// Index
//   AdsPolicy, ParseAdsPolicy   what the bot does with rewarded videos (--ads)
//   AutoplayConfig              levels, ads policy, timings, output streams
//   TargetKind, Target          one thing on screen that takes a press, click or drag
//   ScreenView                  every target on screen, observed from the toolkit
//   Gestures                    taps, holds and drags queued on a scripted input source
//   StageSkill, DefaultSkills   how the bot plays a stage; tried in order
//   BotInput                    the bot's input source (keeps a window's events pumped)
//   LevelReport, ToJson         one level's line
//   Autoplay                    the bot itself: Tick() after every engine step
//
// Contract. The bot reads game state only to report (level, customer, kind, coins, time)
// and to know where a level begins and ends. Everything that moves the game on is a
// pointer event that the event system delivers, so the bot only plays what a player can
// see and reach: a button under an overlay is not pressed, a disabled one is not either.
//
// Levels. A level begins when the shell reports a level in progress and ends when its
// result screen has been left; its line is printed then (so coins doubled on the result
// screen count). After N lines, and AutoplayConfig::quitDelaySeconds for the screen that
// follows to settle, the bot asks the application to quit through Application::Quit().
//
// Watchdog. When nothing on screen or in the level's progress changes for
// AutoplayConfig::stuckSeconds of unscaled game time, the bot prints one diagnostic JSON
// line (what is on screen, the last action) to the error stream, quits, and exitStatus()
// becomes 3. If the application refuses to quit, Tick() answers false so the loop ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/math/math.h"

namespace glacimel::bot {

// Rewarded videos: Watch (ready, instant) waits for the end; Close (decline) closes them
// early; None (none) never asks for one. Interstitials are skipped as soon as they allow.
enum class AdsPolicy { Watch, Close, None };

// From the --ads mode: "ready" and "instant" watch, "decline" closes, "none" never asks.
AdsPolicy ParseAdsPolicy(std::string_view adsMode);

struct AutoplayConfig {
    int levels = 1;                   // lines to print before quitting
    AdsPolicy ads = AdsPolicy::Watch;
    float stuckSeconds = 60.0f;       // watchdog, unscaled game seconds without progress
    float actionGapSeconds = 0.15f;   // least time between two gestures
    float retrySeconds = 0.6f;        // before pressing the same thing again on an unchanged screen
    float settleSeconds = 0.12f;      // after the screen changed, before acting on it
    int holdFrames = 3;               // frames a tap holds the pointer down
    int vipTries = 3;                 // presses of the VIP video per offer before skipping it
    float videoWaitSeconds = 3.0f;    // for a greyed-out video button to become ready (Watch)
    float quitDelaySeconds = 1.0f;    // after the last line, so the last frame shows where play went on
    bool claimRewards = false;        // claims the daily reward and finished challenges between levels
    std::FILE* out = stdout;          // level lines
    std::FILE* err = stderr;          // the watchdog's diagnostic
    // Every gesture and level event, one line each; null: none. The environment variable
    // GLACIMEL_BOT_TRACE (any value) sends it to the error stream.
    std::FILE* trace = nullptr;
    // After the levels, go shopping once (shop_errand.h); the environment variable
    // GLACIMEL_BOT_SHOP (any value) sets it.
    bool shop = false;
    // Named pictures (shots.h): the names to wait for, each handed to onShot once it has
    // settled on screen (the picture is of the next frame drawn). With quitAfterShots the
    // bot quits once it has them all, with the line {"stopped_at": name} (--stop-at).
    std::vector<std::string> shots;
    std::function<void(std::string_view name)> onShot;
    bool quitAfterShots = false;
    // Keeps shown() current without taking pictures (--stats groups the frames by it).
    bool nameScreens = false;
};

enum class TargetKind : uint8_t {
    Click, // a click handler (buttons, toggles, triggers listening for clicks)
    Press, // only press/release handlers: held rather than clicked
    Drag,  // drag handlers and no click handler
};

// One target as seen in the frame it was observed. The object pointer is valid only in
// that frame; paths name it across frames ("MenuCanvas/MainMenu/Play").
struct Target {
    eng::GameObject* object = nullptr;
    std::string name;
    std::string path;
    std::string root;           // the name of the root object (the canvas it belongs to)
    TargetKind kind = TargetKind::Click;
    eng::Rect rect;             // screen pixels, y up
    bool reachable = false;     // a press at `point` reaches this target
    eng::Vector2 point{0.0f};   // where to press it (screen pixels, y up)

    float area() const { return rect.width * rect.height; }
};

// The targets on screen: active objects with an enabled pointer handler (and, for
// controls, interactable), inside the screen. Reachability is tested with the event
// system's own raycast at a few points of each rectangle.
class ScreenView {
public:
    // Observes the current world (after a frame has run).
    void Observe();

    const std::vector<Target>& targets() const { return targets_; }
    // The first reachable target with this object name, or nullptr.
    const Target* Reachable(std::string_view name) const;
    // The first reachable target with this name whose root object has this name.
    const Target* Reachable(std::string_view name, std::string_view root) const;
    // Whether any target (reachable or not) belongs to a root object of this name.
    bool HasRoot(std::string_view root) const;
    // A hash of the reachable targets' paths: changes when the screen does.
    uint64_t signature() const { return signature_; }
    // The screen as JSON: [{"path", "kind", "rect": [x, y, w, h], "reachable"}...].
    std::string DescribeJson() const;

private:
    std::vector<Target> targets_;
    uint64_t signature_ = 0;
};

// Gestures on the bot's scripted source, finger 0. Each queues the whole gesture now;
// the frames it spans follow from the engine's steps.
class Gestures {
public:
    explicit Gestures(eng::ScriptedInputSource& input, int holdFrames = 3) : input_(input), holdFrames_(holdFrames) {}

    // Down, held for the configured frames, up at the same point.
    void Tap(eng::Vector2 point);
    // Down, held for frames, up.
    void Hold(eng::Vector2 point, int frames);
    // Down at from, moves in steps over frames, up at to.
    void Drag(eng::Vector2 from, eng::Vector2 to, int frames);
    // A key pressed and released (the back key).
    void Key(eng::KeyCode key) { input_.Key(key); }
    // What the last gesture was, for diagnostics ("tap MenuCanvas/MainMenu/Play").
    const std::string& last() const { return last_; }
    void Describe(std::string text) { last_ = std::move(text); }

private:
    eng::ScriptedInputSource& input_;
    int holdFrames_ = 3;
    std::string last_;
};

// How the bot plays one kind of stage. Skills are asked in order, after the screens every
// level shares (ads, popups, menu, result) and before the generic fallback (the largest
// reachable target). Real stages teach the bot by adding a skill here.
class StageSkill {
public:
    virtual ~StageSkill() = default;
    // A short name for diagnostics.
    virtual std::string_view Name() const = 0;
    // When this skill knows the screen: queue a gesture and answer true.
    virtual bool Act(const ScreenView& screen, Gestures& gestures) = 0;
};

// The skills the bot ships with, in order.
std::vector<std::unique_ptr<StageSkill>> DefaultSkills();

// The bot's input source: its scripted gestures. A platform source given as `pump` is
// still polled every frame, so a window keeps answering its close button and resizes,
// but its own pointer and key events are dropped: the bot is the only player.
class BotInput final : public eng::InputSource {
public:
    explicit BotInput(eng::InputSource* pump = nullptr) : pump_(pump) {}
    void Poll(std::vector<eng::InputEvent>& out) override;
    eng::ScriptedInputSource& script() { return script_; }

private:
    eng::InputSource* pump_ = nullptr;
    eng::ScriptedInputSource script_;
    std::vector<eng::InputEvent> dropped_;
};

// One finished level.
struct LevelReport {
    int level = 0;           // the stored level when it began
    std::string customer;    // the customer template's name
    std::string kind;        // "regular", "special", "bonus" or "headless"
    int score = 0;           // the order score the squeeze paid (0 when no squeeze scored)
    int stars = 0;
    int coins = 0;           // coins gained from its start to leaving its result
    double seconds = 0.0;    // game seconds from its start to its result
    int balance = 0;         // the coin balance once it ended
};

// {"level": n, "customer": name, "kind": k, "score": s, "stars": k, "coins": c, "seconds": t,
//  "balance": b}
std::string ToJson(const LevelReport& report);

// The kind of a level from its customer's name and whether it started without the intro:
// "bonus" (name contains "gift", any case), "special" (contains "Special_"), "headless",
// else "regular".
std::string LevelKind(std::string_view customer, bool headless);

class ShopErrand;
class ShotPlan;
class ScreenNamer;

class Autoplay {
public:
    explicit Autoplay(AutoplayConfig config, eng::InputSource* pump = nullptr);
    ~Autoplay();

    // The source to hand to Engine::SetInputSource.
    eng::InputSource* input() { return &input_; }
    // Runs after each Engine::Step. Answers false when the run loop must stop now (the
    // application was asked to quit and has not, a few seconds on).
    bool Tick();

    // Appends a skill after the others.
    void AddSkill(std::unique_ptr<StageSkill> skill) { skills_.push_back(std::move(skill)); }
    // Appends a skill asked before the shared screens and the menu (so it can go to a
    // meta screen instead of playing, or switch tabs before closing one).
    void AddFirstSkill(std::unique_ptr<StageSkill> skill) { firstSkills_.push_back(std::move(skill)); }

    int levelsDone() const { return levelsDone_; }
    bool done() const { return quitAsked_; }
    // The named screen (shots.h) at the bot's last look, "" for none; kept only with
    // shots or nameScreens.
    std::string_view shown() const { return shown_; }
    // 0, or 3 once the watchdog fired.
    int exitStatus() const { return exitStatus_; }

private:
    enum class Phase { Waiting, Playing, Result };

    void TrackLevel();
    void BeginLevel();
    void FinishLevel();
    bool Decide();
    bool ActOnShellScreens();
    bool ActOnMenu();
    bool Fallback();
    bool AskSkills(std::vector<std::unique_ptr<StageSkill>>& skills);
    bool Press(const Target& target);
    void CheckWatchdog(uint64_t progress);
    void RequestQuit();
    void Trace(const std::string& what) const;

    AutoplayConfig config_;
    BotInput input_;
    Gestures gestures_;
    ScreenView screen_;
    std::vector<std::unique_ptr<StageSkill>> skills_;
    std::vector<std::unique_ptr<StageSkill>> firstSkills_;

    Phase phase_ = Phase::Waiting;
    LevelReport current_;
    bool headless_ = false;
    int coinsAtStart_ = 0;
    float startTime_ = 0.0f;
    int levelsDone_ = 0;
    float lastLevelAt_ = 0.0f;

    // Pacing and memory of the last gesture.
    float nextActionAt_ = 0.0f;
    float screenChangedAt_ = 0.0f;
    float lastActionAt_ = -1.0f;
    uint64_t lastScreen_ = 0;
    std::string lastPath_;
    int samePresses_ = 0; // taps of lastPath_ since the screen last changed
    int vipTries_ = 0;
    float offerSince_ = -1.0f; // when the VIP offer showed up on the menu; -1: not showing

    // Watchdog.
    uint64_t lastProgress_ = 0;
    float progressAt_ = 0.0f;

    bool quitAsked_ = false;
    long long quitFrame_ = 0;
    int exitStatus_ = 0;

    std::unique_ptr<ShopErrand> errand_;
    bool Shop();

    std::unique_ptr<ShotPlan> shots_;
    std::unique_ptr<ScreenNamer> namer_;
    std::string shown_; // the named screen last seen (shots.h), "" for none
    void TakeShot(std::string_view name);
};

} // namespace glacimel::bot
