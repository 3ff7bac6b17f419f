// Content records of the making stages: bottles, candies, syrups, stencils.
//
// Index
//   BottleData    a bottle of the bottle stage (its prefab holds a BottleItem)
//   CandyData     a candy of the candy stage and the ending's particles
//   SyrupData     a syrup and its colour
//   StencilData   a stencil and its texture
//
// The Id is the item id shared with the shop (Template::ItemData). Icons are text ids the
// renderer turns into textures; prefabs are registered prefab names; a stencil's Object is
// the name of its texture.
#pragma once

#include <string>

#include "engine/core/prefab.h"
#include "engine/math/math.h"

namespace Tessary::HyperCasual::Glacimel {

struct BottleData {
    std::string Id;
    std::string Icon;
    eng::PrefabRef Prefab;

    // "Id: …, Icon: …, Prefab: …".
    std::string ToString() const;
};

struct CandyData {
    std::string Id;
    std::string Icon;
    eng::PrefabRef Prefab;
    float EndParticleSize = 0.5f; // size of the particles showing this candy in the ending

    // "Id: …, Icon: …, Prefab: …".
    std::string ToString() const;
};

struct SyrupData {
    std::string Id;
    eng::Color Color = eng::Color::White();

    // "Id: …".
    std::string ToString() const;
};

struct StencilData {
    std::string Id;
    std::string Icon;
    std::string Object; // texture name

    // "Id: …, Icon: …, Object: …".
    std::string ToString() const;
};

} // namespace Tessary::HyperCasual::Glacimel
