/*
 * Drives a bot through two shop screens as a state machine: a Step call reads the current targets,
 * taps or waits, and moves step_ on. Stages that open or close a screen advance only once the
 * screen shows the change, so an unanswered tap is repeated; the tab tap and the two picks advance
 * first and are tried once. Prices and purses come from the texts on screen, and the ids picked
 * are kept for Report.
 */
#include "bot/shop_errand.h"

#include <climits>

#include <nlohmann/json.hpp>

#include "engine/ui/text.h"
#include "template/save/save_data.h"
#include "template/ui/item_ui.h"

namespace glacimel::bot {

namespace {

// Seconds a screen gets to answer a tap before the errand looks again.
constexpr float kAnswerSeconds = 0.8f;

// Both screens have targets named "Close" and "ItemCell(Clone)", so the path prefix decides which
// screen a match belongs to. The trailing slash keeps out siblings whose names merely start the
// same way.
constexpr std::string_view kShopPath = "PopupCanvas/CustomizeUI/";
constexpr std::string_view kTruckPath = "PopupCanvas/TruckUI/";

bool Under(const Target& t, std::string_view prefix) { return t.path.rfind(prefix, 0) == 0; }

// The first match wins. The result points at an element of the view's targets, so use it within
// the same Step.
const Target* Find(const ScreenView& screen, std::string_view prefix, std::string_view name) {
    for (const Target& t : screen.targets())
        if (t.reachable && t.name == name && Under(t, prefix)) return &t;
    return nullptr;
}

// A missing child counts as not showing. activeSelf is the child's own flag and ignores its
// parents, which is why CoinPrice tests "Price" as well as "Price/Coin".
bool Showing(const eng::GameObject* cell, const char* child) {
    const eng::Transform* t = cell->transform()->Find(child);
    return t && t->gameObject()->activeSelf();
}

// The number a text shows ("1,250" → 1250); -1 when it shows none.
long long ShownNumber(const eng::ui::Text* text) {
    if (!text) return -1;
    // -1 doubles as "no digit yet", so the first digit starts from 0: "1,250" goes 1, 12, 125,
    // 1250, with the comma skipped.
    long long n = -1;
    for (char c : text->text())
        if (c >= '0' && c <= '9') n = (n < 0 ? 0 : n * 10) + (c - '0');
    return n;
}

// The coins the counter of the screen named `screenName` shows.
long long Purse(std::string_view screenName) {
    // Counters on several screens may share the name "Coins", so the parent must carry the
    // screen's name. When none is found the -1 makes every price unaffordable, even an owned
    // paint's 0.
    for (eng::GameObject* go : eng::Engine::AllGameObjects()) {
        if (go->name() != "Coins" || !go->activeInHierarchy()) continue;
        const eng::Transform* root = go->transform()->parent();
        if (!root || root->gameObject()->name() != screenName) continue;
        if (const eng::Transform* t = go->transform()->Find("Amount/Text")) return ShownNumber(t->gameObject()->GetComponent<eng::ui::Text>());
    }
    return -1;
}

// A cell's price in coins as its pill shows it; -1 without a coin price.
long long CoinPrice(const eng::GameObject* cell) {
    if (!Showing(cell, "Price") || !Showing(cell, "Price/Coin")) return -1;
    const eng::Transform* t = cell->transform()->Find("Price/Amount");
    return t ? ShownNumber(t->gameObject()->GetComponent<eng::ui::Text>()) : -1;
}

std::string IdOf(const eng::GameObject* cell) {
    auto* ui = cell->GetComponent<Tessary::HyperCasual::Template::ItemUI>();
    return ui ? ui->Id : std::string();
}

} // namespace

// Returns true in every case so that Step can hand the result straight back; lastTap_ starts the
// pause that Step keeps.
bool ShopErrand::Tap(const Target& t, Gestures& gestures, float now) {
    gestures.Tap(t.point);
    gestures.Describe("shop: tap " + t.path);
    lastTap_ = now;
    return true;
}

void ShopErrand::Next(Stage s, float now) {
    step_ = s;
    stepAt_ = now;
}

bool ShopErrand::Step(const ScreenView& screen, Gestures& gestures, float now) {
    // A negative lastTap_ means nothing was tapped yet, so the first call is not held up. After a
    // tap at 10.0, calls before about 10.8 answer true without looking at the screen.
    if (lastTap_ >= 0.0f && now - lastTap_ < kAnswerSeconds) return true;
    switch (step_) {
    case Stage::OpenShop:
        // Looked for before the button, so the shop's own tab, not the tap, proves that the shop
        // is open.
        if (Find(screen, kShopPath, "Tab_customize")) {
            Next(Stage::StyleTab, now);
            return true;
        }
        if (const Target* b = screen.Reachable("Customize")) return Tap(*b, gestures, now);
        return false;
    case Stage::StyleTab:
        if (const Target* tab = Find(screen, kShopPath, "Tab_customize")) {
            // Advancing before the tap makes this a single try; the pause after it gives the tab
            // time to show its cells before Buy reads them.
            Next(Stage::Buy, now);
            return Tap(*tab, gestures, now);
        }
        return false;
    case Stage::Buy: {
        const long long purse = Purse("CustomizeUI");
        const Target* best = nullptr;
        long long bestPrice = LLONG_MAX;
        for (const Target& t : screen.targets()) {
            if (!t.reachable || t.name != "ItemCell(Clone)" || !Under(t, kShopPath)) continue;
            const long long price = CoinPrice(t.object);
            // The strict comparison keeps the first of equal prices. With a purse of 200 and cells
            // at 300, 120 and 120, the first 120 is taken; cells without a coin price give -1 and
            // drop out.
            if (price >= 0 && price <= purse && price < bestPrice) best = &t, bestPrice = price;
        }
        // Moves on whether or not a cell fits, so at most one accessory is tapped.
        Next(Stage::CloseShop, now);
        if (!best) return true;
        bought_ = IdOf(best->object);
        price_ = static_cast<int>(bestPrice);
        return Tap(*best, gestures, now);
    }
    case Stage::CloseShop:
        // Close is tapped again after each pause while it stays reachable; the Truck button coming
        // back shows that the shop is gone.
        if (const Target* close = Find(screen, kShopPath, "Close")) return Tap(*close, gestures, now);
        if (!screen.Reachable("Truck")) return false;
        Next(Stage::OpenTruck, now);
        return true;
    case Stage::OpenTruck:
        if (Find(screen, kTruckPath, "Tab_skin")) {
            Next(Stage::Paint, now);
            return true;
        }
        if (const Target* b = screen.Reachable("Truck")) return Tap(*b, gestures, now);
        return false;
    case Stage::Paint: {
        // The screen opens on the paints. An owned paint not worn, else the cheapest one
        // the purse covers.
        const long long purse = Purse("TruckUI");
        const Target* pick = nullptr;
        long long pickPrice = LLONG_MAX;
        for (const Target& t : screen.targets()) {
            if (!t.reachable || t.name != "ItemCell(Clone)" || !Under(t, kTruckPath)) continue;
            if (Showing(t.object, "Selected") || Showing(t.object, "Soon") || Showing(t.object, "Locked") || Showing(t.object, "Video"))
                continue;
            // Owned counts as 0, so an owned paint beats any with a price above 0, and the first
            // of several owned ones wins.
            const long long price = Showing(t.object, "Owned") ? 0 : CoinPrice(t.object);
            if (price >= 0 && price <= purse && price < pickPrice) pick = &t, pickPrice = price;
        }
        Next(Stage::CloseTruck, now);
        if (!pick) return true;
        paint_ = IdOf(pick->object);
        return Tap(*pick, gestures, now);
    }
    case Stage::CloseTruck:
        if (const Target* close = Find(screen, kTruckPath, "Close")) return Tap(*close, gestures, now);
        // Any one of the three play buttons tells that the menu is back.
        if (!screen.Reachable("Play") && !screen.Reachable("PlayVip") && !screen.Reachable("PlayBonus")) return false;
        Next(Stage::Done, now);
        return true;
    case Stage::Done: return false;
    }
    return false;
}

std::string ShopErrand::Report() const {
    // ordered_json keeps the keys in the order they are set here; the plain json type would sort
    // them.
    nlohmann::ordered_json j;
    j["shop"]["bought"] = bought_;
    j["shop"]["price"] = price_;
    j["shop"]["paint"] = paint_;
    j["shop"]["coins"] = Tessary::HyperCasual::Currency::Coins();
    return j.dump();
}

} // namespace glacimel::bot
