// The coin and gem counters, and the one-time thank-you popup.
//
// Index
//   CurrencyUI   Refresh every coin caption and the gem caption; Open / Close show and hide them
//   ThanksUI     grants 250 coins with a coin flight; closing it asks for the rating prompt
#pragma once

#include <vector>

#include "engine/core/core.h"
#include "engine/ui/rect_transform.h"
#include "template/ui/coin_effect.h"
#include "template/ui/constant_text.h"
#include "template/ui/settings_ui.h"

namespace Tessary::HyperCasual::Template {

class CurrencyUI : public eng::Behaviour {
public:
    std::vector<eng::Ref<CoinText>> _coins;
    eng::Ref<GemText> _gems;

    void Refresh();
    void Open();
    void Close();
    bool IsOpen() const;
};

class ThanksUI : public SettingsMenu {
public:
    static constexpr int kCoins = 250;

    eng::Ref<eng::ui::RectTransform> _effectSource;
    eng::Ref<CoinEffect> _coinEffect;

    // Adds 250 coins, shows the popup and flies 10 coins from _effectSource over 1 s.
    void Open();
    // When it was showing, asks for the rating prompt (at most once per installation);
    // hides the popup.
    void Close();
    bool IsOpen() const;
};

} // namespace Tessary::HyperCasual::Template
