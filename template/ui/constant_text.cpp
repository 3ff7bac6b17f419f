/*
 * Builds each caption from saved data and writes it to the text component through Refresh. The
 * coin caption can also run a count: CountUp sets it going, Update advances it, and GetValue picks
 * the running number or the stored one.
 */
#include "template/ui/constant_text.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/ui/text.h"
#include "template/save/save_data.h"
#include "template/ui/number_format.h"

namespace Tessary::HyperCasual {

void ConstantText::Refresh() {
    auto* text = GetComponent<eng::ui::Text>();
    if (!text) {
        eng::Debug::LogError("Could not find any kind of text component on the object");
        return;
    }
    text->SetText(GetValue());
}

} // namespace Tessary::HyperCasual

namespace Tessary::HyperCasual::Template {

std::string CoinText::GetValue() const {
    return _prefix + FormatN0(Counting() ? shown_ : Currency::Coins());
}

void CoinText::CountUp(int from, float delay, float seconds) {
    countFrom_ = shown_ = from;
    countDelay_ = std::max(0.0f, delay);
    // The minimum keeps the division in Update defined and Counting true even when zero seconds
    // are asked for.
    countSeconds_ = std::max(1e-3f, seconds);
    countT_ = 0.0f;
    Refresh();
}

void CoinText::Update() {
    if (!Counting()) return;
    countT_ += eng::Time::unscaledDeltaTime();
    const float f = std::clamp((countT_ - countDelay_) / countSeconds_, 0.0f, 1.0f);
    const int target = Currency::Coins();
    // The target is read again on each update, so coins gained during the count are included. From
    // 100 to 350 at f = 0.5 this gives 225.
    const int next = countFrom_ + static_cast<int>(std::lround(static_cast<double>(target - countFrom_) * f));
    if (f >= 1.0f) countSeconds_ = 0.0f; // done: the stored amount from now on
    // The last step refreshes even if the number is unchanged, so the caption ends on the stored
    // amount.
    if (next != shown_ || !Counting()) {
        shown_ = next;
        Refresh();
    }
}
std::string GemText::GetValue() const {
    return _prefix + FormatN0(Currency::Gems());
}
std::string LevelText::GetValue() const {
    return fmt::format("{}{}", _prefix, GameData::Level() - 1);
}
std::string VersionText::GetValue() const {
    return _prefix + GameData::Version();
}

} // namespace Tessary::HyperCasual::Template
