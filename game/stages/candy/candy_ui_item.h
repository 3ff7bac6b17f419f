// CandyUIItem: one entry of the candy list. It shows how many candies of its kind the
// order still asks for, counting down as they land. A locked entry shows the
// keep-playing notice; a video entry asks for a rewarded video at "CandyUnlock".
#pragma once

#include "engine/ui/ui.h"
#include "game/stages/common/choice_item.h"

namespace Tessary::HyperCasual::Glacimel {

struct CandyData;
class CandySelect;

class CandyUIItem : public ChoiceItem {
public:
    eng::Ref<eng::ui::Text> _amount; // authored in the template entry
    // The badge behind the amount (optional): shown only while there is an amount, so a
    // kind the order does not ask for carries no empty badge.
    eng::Ref<eng::GameObject> _amountBadge;

    void Setup(const CandyData& data, CandySelect* candySelect);
    void Ads();
    // One more candy of this kind counted.
    void Down();
    void Click() override;
    int leftAmount() const { return _leftAmount; }

private:
    void ShowAmount();
    eng::Ref<CandySelect> _candySelect;
    int _leftAmount = 0;
};

} // namespace Tessary::HyperCasual::Glacimel
