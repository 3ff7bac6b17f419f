// The worn accessories as small 3D props: a trinket for the serving counter (tip jar, bow,
// sunglasses, cap, flower, headphones, tiara, horns) and the player's pair of hands
// (gloves, mittens, claws, robot, paws), each an object per item id, all hidden, for the
// customize screen's selectors to switch.
//
// The props stand on y = 0 and face −Z; a trinket is about 0.3 units tall, a hand about
// 0.35 long, fingers towards −Z.
#pragma once

#include <string>
#include <vector>

#include "engine/core/core.h"

namespace Tessary::Content::Art {

struct AccessoryObject {
    std::string id;
    eng::GameObject* object = nullptr;
};

// One object per trinket id of the item table's accessories, under parent, all inactive.
std::vector<AccessoryObject> BuildTrinkets(eng::Transform* parent);
// One object per hands id (a left and a right hand, `spread` apart along X), all inactive.
std::vector<AccessoryObject> BuildHands(eng::Transform* parent, float spread);

} // namespace Tessary::Content::Art
