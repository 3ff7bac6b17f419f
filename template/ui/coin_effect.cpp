/*
 * Flies coins from one point to another on a timer. Show fixes both end points, drops old coins
 * and wakes the object; Update then moves the coins in flight, checks for the end, and releases
 * new ones. _children doubles as the release count, so arrived coins stay in it, hidden, until the
 * whole batch is done.
 */
#include "template/ui/coin_effect.h"

#include "engine/ui/graphic.h"

namespace Tessary::HyperCasual::Template {

void CoinEffect::Show(eng::ui::RectTransform* source, int numberOfCoins, float effectTime) {
    // Without a source the start point of the previous run is kept, or the origin on the first
    // run. The target below works the same way.
    if (source) {
        const eng::Vector3 p = source->position();
        _startPoint = {p.x, p.y};
    }
    if (_target) {
        const eng::Vector3 p = _target->position();
        _endPoint = {p.x, p.y};
    }
    DestroyCoins();
    if (_item)
        _item->SetActive(false);
    _timer = 0.0f;
    _numberOfCoins = numberOfCoins;
    _effectTime = effectTime;
    gameObject()->SetActive(true);
}

void CoinEffect::Update() {
    const float dt = eng::Time::deltaTime();
    const float half = _effectTime * 0.5f;
    for (auto& [coin, age] : _children) {
        age += dt;
        if (!coin)
            continue;
        // Each flight lasts half the effect time: with 1 s, a coin aged 0.25 s is halfway. A zero
        // time counts as arrived at once, which avoids dividing by zero.
        const float t = half > 0.0f ? age / half : 1.0f;
        const eng::Vector2 at = _startPoint + (_endPoint - _startPoint) * eng::Mathf::Clamp01(t);
        coin->transform()->SetPosition({at.x, at.y, 0.0f});
        if (t >= 1.0f)
            coin->SetActive(false);
    }
    // All coins are released, so the effect ends once none is still active. Empty entries count as
    // arrived, and a count of zero or less ends here on the first update.
    if (static_cast<int>(_children.size()) >= _numberOfCoins) {
        for (const auto& [coin, age] : _children)
            if (coin && coin->activeSelf())
                return;
        DestroyCoins();
        gameObject()->SetActive(false);
        return;
    }
    _timer += dt;
    // One coin per half / n seconds; a long frame releases several, never more than n.
    const float interval = _numberOfCoins > 0 ? half / static_cast<float>(_numberOfCoins) : 0.0f;
    // For 10 coins over 1 s the interval is 0.05 s, so the last leaves at 0.5 s and lands at 1 s.
    // A first frame of 0.12 s releases two and carries 0.02 s over. A zero interval releases the
    // whole batch in one pass.
    while (static_cast<int>(_children.size()) < _numberOfCoins && _timer >= interval) {
        _timer -= interval;
        if (eng::GameObject* coin = Spawn()) {
            coin->transform()->SetPosition({_startPoint.x, _startPoint.y, 0.0f});
            _children.emplace_back(coin, 0.0f);
        } else {
            _children.emplace_back(nullptr, 0.0f); // keeps the count so the effect still ends
        }
    }
}

void CoinEffect::OnDisable() {
    // A screen closed mid-flight leaves no coins behind.
    DestroyCoins();
}

eng::GameObject* CoinEffect::Spawn() {
    if (!_item)
        return nullptr;
    eng::Transform* parent = _item->transform()->parent();
    eng::GameObject* coin = nullptr;
    if (_item->factory()) {
        coin = eng::Instantiate(_item.get(), parent);
    } else {
        // With no factory to copy from, only the size and the image fields listed here carry over.
        // Raycasts are turned off so that a flying coin does not take input from the buttons under
        // it.
        coin = eng::GameObject::Create<eng::ui::RectTransform>("Coin", parent);
        auto* from = eng::ui::RectTransform::Of(_item->transform());
        auto* to = eng::ui::RectTransform::Of(coin->transform());
        if (from && to)
            to->SetSizeDelta(from->sizeDelta());
        if (auto* image = _item->GetComponent<eng::ui::Image>()) {
            auto* copy = coin->AddComponent<eng::ui::Image>();
            copy->sprite = image->sprite;
            copy->color = image->color;
            copy->cornerRadius = image->cornerRadius;
            copy->outlineWidth = image->outlineWidth;
            copy->outlineColor = image->outlineColor;
            copy->preserveAspect = image->preserveAspect;
            copy->raycastTarget = false;
        }
    }
    // Show deactivated the template, so the copy is switched on explicitly.
    if (coin)
        coin->SetActive(true);
    return coin;
}

void CoinEffect::DestroyCoins() {
    for (auto& [coin, age] : _children)
        if (coin)
            eng::Object::Destroy(coin.get());
    // Emptying the list also resets the release count that Update compares with _numberOfCoins.
    _children.clear();
}

} // namespace Tessary::HyperCasual::Template
