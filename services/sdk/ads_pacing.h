// Interstitial pacing: when the publisher SDK lets an interstitial through.
//
// Index
//   AdsPacing           the rules' numbers
//   PaceVerdict, PaceVerdictName
//   InterstitialPacer   pure bookkeeping over a play clock the caller supplies
//
// The rules ad networks ask for: never at launch (a stage played and minPlaySeconds of
// play since set-up before the first), never two without a stage started in between,
// at most one per minPlaySeconds of play. Times are seconds of the caller's play clock
// (the SDK uses game time outside full-screen ads), so tests drive it with plain numbers.
#pragma once

#include <string_view>

namespace sdk {

struct AdsPacing {
    double minPlaySeconds = 45.0; // between two interstitials, and from set-up to the first
    bool stageBetween = true;     // a stage must start between two (and before the first)
};

enum class PaceVerdict { Allow, NotStarted, Launch, NoStage, TooSoon };

// "allow", "not-started", "launch", "no-stage", "too-soon".
std::string_view PaceVerdictName(PaceVerdict verdict);

class InterstitialPacer {
public:
    explicit InterstitialPacer(AdsPacing rules = {}) : rules_(rules) {}

    // Set-up: the clock starts, as if an interstitial had just closed.
    void Start(double playNow);
    // A stage (or a level) started.
    void NoteStage() { ++stages_; }
    // Whether an interstitial may be shown now, and why not.
    PaceVerdict Check(double playNow) const;
    // An interstitial was shown; playNow is when it closed.
    void NoteShown(double playNow);

    int shownCount() const { return shown_; }
    int stagesSinceLast() const { return stages_; }
    const AdsPacing& rules() const { return rules_; }
    void SetRules(AdsPacing rules) { rules_ = rules; }

private:
    AdsPacing rules_;
    bool started_ = false;
    double last_ = 0.0; // play time of set-up or of the last interstitial's close
    int stages_ = 0;    // stages started since then
    int shown_ = 0;
};

} // namespace sdk
