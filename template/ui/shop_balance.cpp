/*
 * Shows a purse's balance and eases it to a new one: CountTo fixes both ends and restarts the
 * clock, then Update moves the number until the time is up.
 */
#include "template/ui/shop_balance.h"

#include <cmath>

#include "template/save/save_data.h"
#include "template/ui/number_format.h"

namespace Tessary::HyperCasual::Template {

long long ShopBalance::Balance() const { return _purse == Purse::Gems ? Currency::Gems() : Currency::Coins(); }

void ShopBalance::Write(long long value) {
    if (value == shown_) return; // no text rebuild while the number stands still
    shown_ = value;
    if (_text) _text->SetText(FormatN0(value));
}

void ShopBalance::Show() {
    t_ = -1.0f;
    to_ = Balance();
    Write(to_);
}

void ShopBalance::CountTo() {
    // Before the first Write shown_ is −1, which is no balance, so the count starts at its target
    // and ends at once.
    from_ = shown_ < 0 ? Balance() : shown_;
    to_ = Balance();
    t_ = 0.0f;
    if (from_ == to_) Show();
}

void ShopBalance::Update() {
    if (t_ < 0.0f) return;
    t_ += eng::Time::unscaledDeltaTime();
    const float k = std::min(1.0f, t_ / kCountSeconds);
    const float eased = 1.0f - (1.0f - k) * (1.0f - k);
    // From 100 to 40, half the time gives eased 0.75 and shows 100 − 45 = 55.
    Write(from_ + std::llround(static_cast<double>(to_ - from_) * eased));
    if (k >= 1.0f) t_ = -1.0f;
}

} // namespace Tessary::HyperCasual::Template
