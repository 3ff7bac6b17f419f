// Item selectors: scene components that show what the shops chose, and their reward-reveal
// twins that show the item being revealed.
//
// Index
//   ObjectOption, MaterialOption, TextureOption   an item id and what shows it
//   SkinSelector, SkinTrinketSelector             accessory objects (customize screen)
//   TruckObjectSelector, TruckSkinSelector        truck parts and paint (truck screen)
//   SkinSelector_Reward, StencilSelector_Reward,
//   TruckObjectSelector_Reward, TruckSkinSelector_Reward   the reward reveal's item, once
//
// A selector answers to its group: a choice whose id does not contain "." + _group + "."
// (an accessory of another kind, a truck part of another category) leaves it unchanged.
// Shop listeners register when enabled (retrying every frame until the shop exists) and
// unregister when disabled.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/render/scene/scene_render.h"

namespace Tessary::HyperCasual::Template {

struct ObjectOption {
    std::string Id;
    eng::Ref<eng::GameObject> object;
};
struct MaterialOption {
    std::string Id;
    eng::MaterialHandle material;
};
struct TextureOption {
    std::string Id;
    eng::TextureHandle texture;
};

// The registration shared by the selectors. Derived classes give Subscribe (answers an id
// for Unsubscribe, or 0 while the source is missing) and the refresh.
class SelectorBase : public eng::Behaviour {
public:
    std::string _group;
    bool _registered = false;

    // Whether an id is for this selector's group.
    bool Answers(const std::string& selected) const;
    virtual void _Refresh(const std::string& selected) = 0;

protected:
    void OnEnable() override { TryRegister(); }
    void Update() override {
        if (!_registered) TryRegister();
    }
    void OnDisable() override;
    virtual void TryRegister() = 0;
    virtual void Unregister() {}
    int listener_ = 0;
};

// Object options: exactly the option whose id is chosen is active.
class ObjectSelector : public SelectorBase {
public:
    std::vector<ObjectOption> _options;
    void _Refresh(const std::string& selected) override;

protected:
    void ShowFirstOnly(bool first);
};

// Material options: the chosen option's material on every renderer.
class MaterialSelector : public SelectorBase {
public:
    std::vector<MaterialOption> _options;
    std::vector<eng::Ref<eng::MeshRenderer>> _renderers;
    void _Refresh(const std::string& selected) override;
};

// Listens to the customize screen's accessory choices.
class SkinSelector : public ObjectSelector {
protected:
    void Awake() override { ShowFirstOnly(true); }
    void TryRegister() override;
    void Unregister() override;
};

class SkinTrinketSelector : public SkinSelector {
public:
    bool _moved = false;

protected:
    void Awake() override { ShowFirstOnly(false); }
    // Once the level's customer is known: a bonus customer's gift box takes the middle of
    // the counter, so the trinket moves one unit to the right.
    void Update() override;
};

class TruckObjectSelector : public ObjectSelector {
protected:
    void Awake() override { ShowFirstOnly(false); }
    void TryRegister() override;
    void Unregister() override;
};

class TruckSkinSelector : public MaterialSelector {
protected:
    void TryRegister() override;
    void Unregister() override;
};

// The reward twins: refresh once from the reward reveal, then stay.
class SkinSelector_Reward : public ObjectSelector {
protected:
    void Awake() override { ShowFirstOnly(true); }
    void TryRegister() override;
};

class TruckObjectSelector_Reward : public ObjectSelector {
protected:
    void Awake() override { ShowFirstOnly(true); }
    void TryRegister() override;
};

class TruckSkinSelector_Reward : public MaterialSelector {
protected:
    void Awake() override;
    void TryRegister() override;
};

// Paints the chosen stencil's texture into "_TextureSample1" of each renderer (through
// the renderer's own property block, so shared materials stay untouched).
class StencilSelector_Reward : public SelectorBase {
public:
    std::vector<TextureOption> _options;
    std::vector<eng::Ref<eng::MeshRenderer>> _renderers;
    void _Refresh(const std::string& selected) override;

protected:
    void TryRegister() override;
};

} // namespace Tessary::HyperCasual::Template
