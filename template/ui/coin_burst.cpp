/*
 * Moves a handful of coins by hand-written physics, with t_ as both clock and switch: zero or more
 * means running, negative means idle. Restart makes the copies the first time, then puts each coin
 * back at the centre with a launch velocity and zeroes the clock. Update integrates, grows and
 * fades the coins until the time is up, then hides them and goes idle.
 */
#include "template/ui/coin_burst.h"

#include <cmath>

#include "engine/core/prefab.h"
#include "engine/ui/graphic.h"

namespace Tessary::HyperCasual::Template {

namespace {
constexpr float kGravity = -2600.0f; // reference px / s²
constexpr float kGoldenAngle = 2.39996323f;
} // namespace

void CoinBurst::PlayAt(const eng::ui::RectTransform* over) {
    if (over) transform()->SetPosition(over->position());
    // The object stays active after a burst ends, and activating it again would not run OnEnable,
    // so a repeat has to restart directly.
    if (gameObject()->activeSelf()) Restart();
    else gameObject()->SetActive(true); // OnEnable restarts
}

void CoinBurst::OnEnable() { Restart(); }

void CoinBurst::Restart() {
    if (coins_.empty() && _coin) {
        coins_.reserve(kCoins);
        for (int i = 0; i < kCoins; ++i) {
            eng::GameObject* go = eng::Instantiate(_coin.get(), transform());
            if (!go) break;
            coins_.push_back({go, go->GetComponent<eng::ui::Graphic>(), {}});
        }
    }
    // A fixed fan of directions (no draws from the game's random stream, which orders and
    // customers depend on): mostly upwards, a little spread in speed.
    for (size_t i = 0; i < coins_.size(); ++i) {
        // 1.5708 is a quarter turn, straight up, and the sine swings it by at most 1.25 radians,
        // so no coin starts downwards. Coin 0 leaves straight up at 900; coin 1 leaves at about
        // 2.41 radians with speed 900 + 500 * 0.618 = 1209.
        const float a = 1.5708f + std::sin(static_cast<float>(i) * kGoldenAngle) * 1.25f;
        const float speed = 900.0f + 500.0f * std::fmod(static_cast<float>(i) * 0.618f, 1.0f);
        coins_[i].velocity = {std::cos(a) * speed, std::sin(a) * speed};
        if (!coins_[i].go) continue;
        coins_[i].go->SetActive(true);
        coins_[i].go->transform()->SetLocalPosition({0.0f, 0.0f, 0.0f});
        coins_[i].go->transform()->SetLocalScale(eng::Vector3(0.6f));
    }
    t_ = 0.0f;
}

void CoinBurst::Update() {
    if (t_ < 0.0f) return;
    const float dt = eng::Time::unscaledDeltaTime();
    t_ += dt;
    const float k = std::min(1.0f, t_ / kSeconds);
    for (Coin& c : coins_) {
        if (!c.go) continue;
        c.velocity.y += kGravity * dt;
        eng::Transform* t = c.go->transform();
        t->SetLocalPosition(t->localPosition() + eng::Vector3(c.velocity * dt, 0.0f));
        t->SetLocalScale(eng::Vector3(0.6f + 0.5f * std::min(1.0f, k * 4.0f)));
        // Opaque for the first 60% of the time, then linear to zero: k = 0.8 gives 0.5. Writing
        // alpha on every step also restores coins that the previous burst left faded.
        if (c.face) c.face->color.a = k < 0.6f ? 1.0f : 1.0f - (k - 0.6f) / 0.4f;
        if (k >= 1.0f) c.go->SetActive(false);
    }
    if (k >= 1.0f) t_ = -1.0f;
}

} // namespace Tessary::HyperCasual::Template
