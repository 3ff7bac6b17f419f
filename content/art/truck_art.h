// The food truck: a rounded body on four wheels, a serving window with a counter, a
// striped awning in the skin's lighter tint, and the sign on the roof — in every shape,
// skin and sign the truck screen offers — plus the truck art of the gameplay scene.
//
// Index
//   TruckChoice, StoredTruckChoice   the stored selections ("truck.shape" ...), with defaults
//   TruckShapes/Skins/Signs          the item ids built here
//   SkinColor                        the paint of a skin id
//   TruckRig                         on the truck root: shape and sign objects, painted renderers
//   BuildFoodTruck                   the intro scene's truck, dressed with a choice
//   RegisterTruckArt, TruckArtPrefabs  the gameplay scene's truck art variants
//
// The truck stands on y = 0, its length along X with the cab at −X, its serving side
// facing −Z (the camera's side in the intro scene).
#pragma once

#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/scene/scene_render.h"

namespace Tessary::Content::Art {

struct TruckChoice {
    std::string shape = "truck.shape.small";
    std::string skin = "truck.skin.blue";
    std::string sign = "truck.sign.none";
};

// The selections stored for "truck.shape", "truck.skin" and "truck.sign"; an empty or
// unknown one reads as its default.
TruckChoice StoredTruckChoice();

const std::vector<std::string>& TruckShapes();
const std::vector<std::string>& TruckSkins();
const std::vector<std::string>& TruckSigns();
// Blue #4FA8EE for unknown ids.
eng::Color SkinColor(const std::string& skinId);

// The dressing switches of a built truck, for the scene and the truck screen's selectors:
// one object per shape and per sign ("Shape_small", "Sign_cone"); every painted renderer
// of every shape uses one skin material, the awnings its lighter tint. The built truck also
// carries the truck screen's selectors (shape, sign, paint, awning tint), so a choice there
// reshapes and repaints it at once, and the customize screen's trinket selector on its
// serving counter.
class TruckRig : public eng::Behaviour {
public:
    struct Option {
        std::string id;
        eng::Ref<eng::GameObject> object;
        float roofHeight = 0.0f; // shapes: where a sign stands
        eng::Vector3 counterEnd{0.0f}; // shapes: where the worn trinket stands: the counter's left end
    };
    std::vector<Option> shapes;
    std::vector<Option> signs;
    std::vector<eng::Ref<eng::MeshRenderer>> painted;
    std::vector<eng::Ref<eng::MeshRenderer>> awnings;
    eng::Ref<eng::Transform> signMount;
    eng::Ref<eng::Transform> trinketMount; // the worn trinket, at the serving counter's left end

    // Applies an id of any truck category ("truck.skin.mint", "truck.sign.star", ...).
    // Unknown ids of a category leave it as it is.
    void Apply(const std::string& id);
    void Apply(const TruckChoice& choice);

protected:
    void Start() override;
    void LateUpdate() override;
};

// Builds the truck under parent with every shape and sign, showing the choice.
eng::GameObject* BuildFoodTruck(eng::Transform* parent, const TruckChoice& choice);

// Registers "TruckArt_Default", "TruckArt_Queen" and "TruckArt_Dragon": the truck's
// serving counter and back wall seen from inside, centred on the origin with the counter
// top at y = 0, about 3.2 units wide, facing −Z. The first is the default; the others
// carry a special name in their names.
void RegisterTruckArt();
std::vector<eng::PrefabRef> TruckArtPrefabs();

} // namespace Tessary::Content::Art
