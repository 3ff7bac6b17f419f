#include "game/stages/candy/candy_landing.h"

#include <algorithm>

#include "services/audio/audio_manager.h"

namespace Tessary::HyperCasual::Glacimel {

namespace {

// When any candy last sounded. A clock that went back (a new world) starts afresh.
float gLastAny = -1.0f;

bool Ready(float& last, float now, float interval) {
    return last < 0.0f || now < last || now - last >= interval;
}

} // namespace

float CandyLanding::VolumeFor(float speed) const {
    if (speed < minSpeed) return 0.0f;
    const float span = std::max(fullSpeed - minSpeed, 1e-3f);
    // A soft floor: the lightest knock that sounds is still heard.
    return std::clamp(0.25f + 0.75f * (speed - minSpeed) / span, 0.0f, 1.0f);
}

void CandyLanding::OnCollisionEnter(const eng::Collision& collision) {
    const float volume = VolumeFor(collision.relativeSpeed);
    if (volume <= 0.0f) return;
    const float now = eng::Time::time();
    if (!Ready(_last, now, interval) || !Ready(gLastAny, now, kAnyInterval)) return;
    const auto* tag = GetComponent<SfxTag>();
    if (!tag || !tag->Audio()) return;
    _last = gLastAny = now;
    ++_landings;
    AudioManager::PlaySFX(tag->Audio(), volume);
}

} // namespace Tessary::HyperCasual::Glacimel
