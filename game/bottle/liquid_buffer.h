// LiquidBuffer: renders the liquid plane material into a 256 × 256 target every frame,
// after all updates, and publishes it as the global texture "_liquid".
#pragma once

#include "engine/core/core.h"
#include "engine/render/render.h"

namespace Tessary::HyperCasual::Glacimel {

class LiquidBuffer : public eng::Behaviour {
public:
    static constexpr int texSize = 256;
    static inline const int Key_Liquid = eng::PropertyToID("_liquid");

    eng::MaterialHandle liquidPlaneMat; // set in the scene (shared)
    eng::RenderTextureHandle liquidRT;

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    uint64_t _rendererId = 0;
};

} // namespace Tessary::HyperCasual::Glacimel
