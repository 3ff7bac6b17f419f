// The customers: registered prefabs built on meshgen — chunky friendly figures with big
// eyes that look at a target, a walk, a wave, an idle action and one accessory each.
//
// Index
//   RegisterCustomers   registers every customer prefab (idempotent)
//   CustomerPrefabs     the order manager's customer list, in index order
//   AuthoredOrder       the customer index for each order position (entry p − 1 for p)
//   CustomerHead        the shape every customer's head shares, head-local
//
// Every customer root carries an Animator (bool "Walk", triggers "Wave", "DoSomething"),
// CharacterTargets (HatBone on top of the head, the bottle, tube and hand anchors, and
// the phone, heart, puke and photo-camera objects, created hidden) and, on its head,
// DavirEyes. The figure faces +Z, stands on y = 0 and is about 1.75 units tall.
#pragma once

#include <vector>

#include "content/customers/head_surface.h"
#include "engine/core/prefab.h"

namespace Tessary::Content {

void RegisterCustomers();

// Regular customers first, then "Special_Queen", "Special_Dragon", then "GiftGuy".
std::vector<eng::PrefabRef> CustomerPrefabs();

// Specials at positions 5, 12, 20 and 28, the gift customer at 8, 16 and 25.
std::vector<int> AuthoredOrder();

// Face parts are laid on this sphere (the head object's local space).
HeadSphere CustomerHead();

} // namespace Tessary::Content
