// What the stage sequencer (GameManager) asks of each making stage. Each stage's
// controller derives from its interface; the sequencer finds the six stages from bottle
// to freeze on its own object and the squeeze stage in its scene, by interface, so
// replacing a stand-in with the real controller is a change to the scene alone.
//
//   BottleStage   choose the bottle          → GameManager::FinishedBottle
//   CandyStage    drop candies in            → FinishedCandies(quiet)
//   SyrupStage    pour syrup                 → FinishedSyrup
//   ShakeStage    shake the bottle           → FinishedShake
//   StencilStage  decorate the glass         → FinishedStencil(quiet)
//   FreezeStage   freeze it                  → MarkFinishFreeze, then FinishedFreeze
//   SqueezeStage  squeeze it out; ends the level itself (through the ending scene's
//                 calls when the squeeze moves there)
//
// Contracts: Show starts the stage and Hide ends it (the sequencer calls Hide after the
// finishing operation, and on every stage at the start of a level). A stage reports
// completion exactly once per Show. A Show that answers false has already reported
// completion itself, from inside the call. The bottle passed around is the one of
// BottleStage::GetSelected(); it may be null while no bottle object exists.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {

class BottleItem; // the level's bottle, acted on by every stage
struct StencilData;

class BottleStage : public eng::Behaviour {
public:
    // True when the player has to choose; false when the stage picked the only possible
    // bottle itself and has already called FinishedBottle.
    virtual bool Show() = 0;
    virtual void Hide() = 0;
    // The chosen bottle, carried through every later stage.
    virtual BottleItem* GetSelected() const = 0;
};

class CandyStage : public eng::Behaviour {
public:
    // As BottleStage::Show.
    virtual bool Show() = 0;
    virtual void Hide() = 0;
    // The candy objects counted in the bottle.
    virtual std::vector<eng::Ref<eng::GameObject>> GetCandies() const = 0;
    // Ends the drop trigger, so later arrivals are not counted (0.5 s after the stage).
    virtual void KillTrigger() = 0;
    // The candies counted per kind (id → count) and the extras awarded; kept until the
    // next Show, for the squeeze's scoring.
    virtual std::map<std::string, int> GetStats() const { return {}; }
    virtual int GetExtra() const { return 0; }
};

class SyrupStage : public eng::Behaviour {
public:
    virtual void Show(BottleItem* bottle) = 0;
    virtual void Hide() = 0;
    // The syrups poured (id → particle count); kept until the next Show.
    virtual std::map<std::string, int> GetStats() const { return {}; }
};

class ShakeStage : public eng::Behaviour {
public:
    // May throw: the sequencer then passes over the shake stage.
    virtual void Show(BottleItem* bottle, const std::vector<eng::Ref<eng::GameObject>>& candies) = 0;
    virtual void Hide() = 0;
    // The candy transforms kept for the squeeze.
    virtual std::vector<eng::Ref<eng::Transform>> GetKeep() const = 0;
};

class StencilStage : public eng::Behaviour {
public:
    // As BottleStage::Show.
    virtual bool Show(BottleItem* bottle) = 0;
    virtual void Hide() = 0;
    // The chosen stencil (a record of the content tables), or null for none.
    virtual const StencilData* GetSelected() const = 0;
};

class FreezeStage : public eng::Behaviour {
public:
    // stencil: the stencil stage's choice, or null.
    virtual void Show(BottleItem* bottle, const StencilData* stencil) = 0;
    virtual void Hide() = 0;
};

class SqueezeStage : public eng::Behaviour {
public:
    // keep: the shake stage's kept candies (copied onto the squeezed rope).
    virtual void Show(BottleItem* bottle, const std::vector<eng::Ref<eng::Transform>>& keep) = 0;
    virtual void Hide() = 0;
    // The sequencer's count of completed stages, handed over right after Show.
    virtual void SetMiniId(int miniId) = 0;

    // What the ending scene calls while it drives the squeeze (a squeeze that never
    // swaps to the ending ignores them): the bottle is in place and drags may start; the
    // pull as a fill fraction (1: complete); hide the hints; the reaction has finished and
    // the level ends.
    virtual void GetReady() {}
    virtual void ForceUpdate(float /*fill*/) {}
    virtual void NoTutorial() {}
    virtual void Done() {}
};

} // namespace Tessary::HyperCasual::Glacimel
