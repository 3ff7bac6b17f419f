/*
 * Passes each call on to the bottle after a null check and keeps no state of its own, so the
 * stages can drive a level that has no bottle.
 */
#include "game/stages/squeeze/bottle_link.h"

#include "game/bottle/bottle_item.h"

namespace Tessary::HyperCasual::Glacimel::BottleLink {

// Squeeze builds its candy copies under its own transform when this answers null.
eng::Transform* Root(BottleItem* b) { return b ? b->transform() : nullptr; }
// Squeeze falls back to its own _fallbackTube on a null answer.
eng::Transform* TubePos(BottleItem* b) { return b ? b->GetTubePos() : nullptr; }
void OpenCap(BottleItem* b) {
    if (b) b->OpenCap();
}
void HideCap(BottleItem* b) {
    if (b) b->HideCap();
}
void SetBottleShape(BottleItem* b, float value) {
    if (b) b->SetBottleShape(value);
}
void SetPull(BottleItem* b, float value) {
    if (b) b->SetPull(value);
}
void UpdateDriver(BottleItem* b, float value) {
    if (b) b->UpdateDriver(value);
}
void ReleaseDriver(BottleItem* b) {
    if (b) b->ReleaseDriver();
}
void SetFreezeLevel(BottleItem* b, float value) {
    if (b) b->SetFreezeLevel(value);
}
void FreezePaint(BottleItem* b) {
    if (b) b->FreezePaint();
}
void BonusSwitch(BottleItem* b) {
    if (b) b->BonusSwitch();
}
void SetStencilTransition(BottleItem* b, float value) {
    if (b) b->SetStencilTransition(value);
}
void SetStencilAlpha(BottleItem* b, float value) {
    if (b) b->SetStencilAlpha(value);
}
void HideStencil(BottleItem* b) {
    if (b) b->HideStencil();
}

} // namespace Tessary::HyperCasual::Glacimel::BottleLink
