// StencilUIItem: one entry of the stencil list. A locked entry shows the keep-playing
// notice; a video entry asks for a rewarded video at "StencilUnlock" and, once watched,
// grants the stencil and previews it.
#pragma once

#include "game/stages/common/choice_item.h"

namespace Tessary::HyperCasual::Glacimel {

struct StencilData;
class StencilSelect;

class StencilUIItem : public ChoiceItem {
public:
    void Setup(const StencilData& data, StencilSelect* stencilSelect);
    void Ads();
    void Click() override;

private:
    eng::Ref<StencilSelect> _stencilSelect;
};

} // namespace Tessary::HyperCasual::Glacimel
