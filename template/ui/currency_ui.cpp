/*
 * Passes refreshes on to the currency captions and toggles the two panels. The thank-you popup
 * changes the balance as it opens, so its animation has to start from the amount read beforehand.
 */
#include "template/ui/currency_ui.h"

#include "services/rating/rate_us_helper.h"
#include "template/save/save_data.h"

namespace Tessary::HyperCasual::Template {

void CurrencyUI::Refresh() {
    for (const auto& coin : _coins)
        if (coin)
            coin->Refresh();
    if (_gems)
        _gems->Refresh();
}

void CurrencyUI::Open() {
    gameObject()->SetActive(true);
}
void CurrencyUI::Close() {
    gameObject()->SetActive(false);
}
bool CurrencyUI::IsOpen() const {
    return gameObject()->activeInHierarchy();
}

void ThanksUI::Open() {
    const int before = Currency::Coins();
    // Every call grants the coins; showing the popup only once is up to the caller.
    Currency::ChangeCoin(kCoins);
    gameObject()->SetActive(true);
    if (_coinEffect) {
        _coinEffect->Show(_effectSource.get(), 10, 1.0f);
        // The counter the coins fly to counts up as they land (the second half of the flight).
        if (_coinEffect->_target)
            for (auto* counter : _coinEffect->_target->gameObject()->GetComponentsInChildren<CoinText>())
                counter->CountUp(before, 0.5f, 0.5f);
    }
}

void ThanksUI::Close() {
    // Checked before hiding, since afterwards IsOpen would be false. Closing an already hidden
    // popup therefore asks for nothing.
    if (IsOpen())
        RateUsHelper::RateUsPopup(false);
    gameObject()->SetActive(false);
}

bool ThanksUI::IsOpen() const {
    return gameObject()->activeInHierarchy();
}

} // namespace Tessary::HyperCasual::Template
