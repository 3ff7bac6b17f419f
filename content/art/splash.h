// The splash: the game's name on the sky gradient, over everything from the first frame
// until the shell is ready for a tap (the menu with its customer, or the first level's
// stage). While it covers the screen the 3D scenes are not drawn and taps do not reach the
// half-built menu; then it fades out.
//
// One picture, drawn two ways: by the app straight onto the screen before the world
// exists (PresentFirstFrame), then by the shell's SplashScreen as the frame's last overlay.
#pragma once

#include <functional>

#include "engine/core/core.h"
#include "engine/render/batch2d.h"
#include "engine/render/render_types.h"

namespace eng {
class Renderer;
}
namespace Tessary::HyperCasual::Glacimel {
class Flow;
}

namespace Tessary::Content {

class SplashScreen : public eng::Behaviour {
public:
    static constexpr float kFadeSeconds = 0.25f;

    // Draws the splash as a whole frame of its own (the caller presents it).
    static void PresentFirstFrame(eng::Renderer& renderer, int width, int height);
    // Builds the splash in front of every canvas, watching flow.
    static SplashScreen* Create(HyperCasual::Glacimel::Flow& flow);
    // A splash is on screen (opaque or fading).
    static bool Showing();
    // Called once, in the frame the shell became ready (the start-up marks of the app).
    static void SetReadyListener(std::function<void()> listener);

    eng::Ref<HyperCasual::Glacimel::Flow> _flow;
    eng::Ref<eng::GameObject> _blocker; // takes the taps while the splash is opaque

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool Ready() const;
    void Submit();
    float fade_ = -1.0f; // seconds into the fade; −1 while opaque
    eng::TextureHandle sky_;
    eng::Batch2D batch_;
    int hook_ = 0;
};

} // namespace Tessary::Content
