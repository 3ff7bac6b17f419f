// SyrupUIItem: one swatch of the syrup list, its name under it. Locked syrups show the
// keep-playing notice; syrups have no video unlock.
#pragma once

#include "game/stages/common/choice_item.h"

namespace Tessary::HyperCasual::Glacimel {

struct SyrupData;
class SyrupDrop;

class SyrupUIItem : public ChoiceItem {
public:
    void Setup(const SyrupData& data, SyrupDrop* syrupDrop);
    void Click() override;

private:
    eng::Ref<SyrupDrop> _syrupDrop;
};

} // namespace Tessary::HyperCasual::Glacimel
