/*
 * Turns an object steadily, scaling by frame time, whatever the frame rate.
 */
#include "game/stages/common/temp_rotate.h"

namespace Tessary::HyperCasual::Glacimel {

void tempRotate::Update() { transform()->Rotate(speed * eng::Time::deltaTime()); }

} // namespace Tessary::HyperCasual::Glacimel
