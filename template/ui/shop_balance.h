// ShopBalance: a shop's own coin or gem counter. It counts to a new balance over a short
// time instead of jumping, so a purchase is seen leaving the purse.
#pragma once

#include "engine/core/core.h"
#include "engine/ui/text.h"

namespace Tessary::HyperCasual::Template {

class ShopBalance : public eng::Behaviour {
public:
    enum class Purse { Coins, Gems };
    static constexpr float kCountSeconds = 0.6f;

    eng::Ref<eng::ui::Text> _text;
    Purse _purse = Purse::Coins;

    // Shows the stored balance at once (a screen opening).
    void Show();
    // Counts from what is shown to the stored balance.
    void CountTo();
    // The number on the counter now.
    long long Shown() const { return shown_; }

protected:
    void Update() override;

private:
    long long Balance() const;
    void Write(long long value);
    long long from_ = 0, to_ = 0, shown_ = -1;
    float t_ = -1.0f; // seconds into a count; −1 when idle
};

} // namespace Tessary::HyperCasual::Template
