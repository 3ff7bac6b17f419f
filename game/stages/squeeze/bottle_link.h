// The bottle operations the freeze and squeeze stages use, in one place. Every call takes
// the level's bottle, which may be null (no bottle object in the scene): then it does
// nothing and answers null or zero, so the stages play through without one.
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {

class BottleItem;

namespace BottleLink {

eng::Transform* Root(BottleItem* bottle);    // the bottle object's transform
eng::Transform* TubePos(BottleItem* bottle); // where the squeezed filling leaves
void OpenCap(BottleItem* bottle);
void HideCap(BottleItem* bottle);
void SetBottleShape(BottleItem* bottle, float value); // 0..100
void SetPull(BottleItem* bottle, float value);        // 0..1
void UpdateDriver(BottleItem* bottle, float value);
void ReleaseDriver(BottleItem* bottle);
void SetFreezeLevel(BottleItem* bottle, float value);
void FreezePaint(BottleItem* bottle);
void BonusSwitch(BottleItem* bottle);
void SetStencilTransition(BottleItem* bottle, float value);
void SetStencilAlpha(BottleItem* bottle, float value);
void HideStencil(BottleItem* bottle);

} // namespace BottleLink

} // namespace Tessary::HyperCasual::Glacimel
