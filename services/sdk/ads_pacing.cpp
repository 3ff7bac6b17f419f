/*
 * Decides whether an interstitial may run by comparing the caller's clock and a stage count with
 * the last reset point, which both Start and NoteShown move.
 */
#include "services/sdk/ads_pacing.h"

namespace sdk {

std::string_view PaceVerdictName(PaceVerdict verdict) {
    switch (verdict) {
    case PaceVerdict::Allow: return "allow";
    case PaceVerdict::NotStarted: return "not-started";
    case PaceVerdict::Launch: return "launch";
    case PaceVerdict::NoStage: return "no-stage";
    case PaceVerdict::TooSoon: return "too-soon";
    }
    return "allow";
}

void InterstitialPacer::Start(double playNow) {
    started_ = true;
    last_ = playNow;
    stages_ = 0;
    shown_ = 0;
}

PaceVerdict InterstitialPacer::Check(double playNow) const {
    if (!started_) return PaceVerdict::NotStarted;
    // Until the first one, every refusal is the launch guard.
    const bool launch = shown_ == 0;
    // The stage rule is tested first, so a refusal on both grounds reads NoStage. With the default
    // rules, after NoteShown(45) and one stage, Check(60) gives TooSoon (15 < 45) and Check(90)
    // gives Allow.
    if (rules_.stageBetween && stages_ == 0) return launch ? PaceVerdict::Launch : PaceVerdict::NoStage;
    if (playNow - last_ < rules_.minPlaySeconds) return launch ? PaceVerdict::Launch : PaceVerdict::TooSoon;
    return PaceVerdict::Allow;
}

void InterstitialPacer::NoteShown(double playNow) {
    last_ = playNow;
    stages_ = 0;
    ++shown_;
}

} // namespace sdk
