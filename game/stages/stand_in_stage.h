// Stand-in making stages: each is a title card that finishes its stage on a tap. Levels
// play end to end with them until each stage's own controller takes its place (the
// controller derives from the same interface, so only the scene changes).
//
//   StandInCard     the card: a full-screen panel and a tap area over it
//   StandInBottle … StandInStencil   one per stage interface of stage_interfaces.h up to the
//                                    stencil (the freeze and squeeze are real stages)
//
// Each reports to the stage sequencer as the real stage would: the candy, syrup and shake
// cards close the title banner when tapped; the stencil card asks for the freeze camera
// when shown.
#pragma once

#include <functional>

#include "engine/ui/ui.h"
#include "game/stages/stage_interfaces.h"

namespace Tessary::HyperCasual::Glacimel {

class GameManager;

struct StandInCard {
    eng::Ref<eng::GameObject> _panel; // shown while the stage runs
    eng::Ref<eng::ui::Button> _tap;   // covers the screen

    void Show();
    void Hide();
    bool Showing() const;
    // Calls onTap for a tap while the card shows.
    void OnTap(eng::Behaviour* owner, std::function<void()> onTap);
};

class StandInBottle : public BottleStage {
public:
    StandInCard card;
    bool Show() override;
    void Hide() override;
    BottleItem* GetSelected() const override { return nullptr; }

protected:
    void Awake() override;
};

class StandInCandies : public CandyStage {
public:
    StandInCard card;
    bool Show() override;
    void Hide() override;
    std::vector<eng::Ref<eng::GameObject>> GetCandies() const override { return {}; }
    void KillTrigger() override {}

protected:
    void Awake() override;
};

class StandInSyrup : public SyrupStage {
public:
    StandInCard card;
    void Show(BottleItem* bottle) override;
    void Hide() override;

protected:
    void Awake() override;
};

class StandInShake : public ShakeStage {
public:
    StandInCard card;
    void Show(BottleItem* bottle, const std::vector<eng::Ref<eng::GameObject>>& candies) override;
    void Hide() override;
    std::vector<eng::Ref<eng::Transform>> GetKeep() const override { return {}; }

protected:
    void Awake() override;
};

class StandInStencil : public StencilStage {
public:
    StandInCard card;
    bool Show(BottleItem* bottle) override;
    void Hide() override;
    const StencilData* GetSelected() const override { return nullptr; }

protected:
    void Awake() override;
};



} // namespace Tessary::HyperCasual::Glacimel
