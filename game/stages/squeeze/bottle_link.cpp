// Until the bottle item is part of the game, no bottle object exists and every call is
// the null bottle's.
#include "game/stages/squeeze/bottle_link.h"

namespace Tessary::HyperCasual::Glacimel::BottleLink {

eng::Transform* Root(BottleItem*) { return nullptr; }
eng::Transform* TubePos(BottleItem*) { return nullptr; }
void OpenCap(BottleItem*) {}
void HideCap(BottleItem*) {}
void SetBottleShape(BottleItem*, float) {}
void SetPull(BottleItem*, float) {}
void UpdateDriver(BottleItem*, float) {}
void ReleaseDriver(BottleItem*) {}
void SetFreezeLevel(BottleItem*, float) {}
void FreezePaint(BottleItem*) {}
void BonusSwitch(BottleItem*) {}
void SetStencilTransition(BottleItem*, float) {}
void SetStencilAlpha(BottleItem*, float) {}
void HideStencil(BottleItem*) {}

} // namespace Tessary::HyperCasual::Glacimel::BottleLink
