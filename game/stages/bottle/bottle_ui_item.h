// BottleUIItem: one entry of the bottle list. A locked entry shows the keep-playing
// notice; a video entry asks for a rewarded video at "BottleUnlock" and, once watched,
// grants the bottle and selects it.
#pragma once

#include "game/stages/common/choice_item.h"

namespace Tessary::HyperCasual::Glacimel {

struct BottleData;
class BottleSelect;

class BottleUIItem : public ChoiceItem {
public:
    void Setup(const BottleData& data, BottleSelect* bottleSelect);
    void Ads();
    void Click() override;

private:
    eng::Ref<BottleSelect> _bottleSelect;
};

} // namespace Tessary::HyperCasual::Glacimel
