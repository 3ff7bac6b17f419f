// GameManager: the stage sequencer of the gameplay scene. It shows each making stage in
// turn and ends the level after the squeeze.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {

// One stage of the level as the sequencer drives it.
class StageController : public eng::Behaviour {
public:
    // Shows the stage; false when it completed at once or was skipped.
    virtual bool Show() = 0;
    virtual void Hide() = 0;
    // Reports completion to the sequencer's matching finishing operation.
    std::function<void()> _Next;
};

class GameManager : public eng::Behaviour {
public:
    // The stages in order: bottle, candies, syrup, shake, stencil, freeze, squeeze.
    std::vector<eng::Ref<StageController>> stages;
    // The stage titles shown as each begins.
    std::vector<std::string> titles;

    void StartGame();
    int currentStage() const { return current_; }
    // Removes the squeeze stage's objects (a cancelled level).
    void DestroySqueeze();

    // Finishing operations, one per stage.
    void FinishedBottle() { Advance(0); }
    void FinishedCandies() { Advance(1); }
    void FinishedSyrup() { Advance(2); }
    void FinishedShake(bool success = true) { (void)success; Advance(3); }
    void FinishedStencil() { Advance(4); }
    void FinishedFreeze() { Advance(5); }
    // The squeeze ends the level.
    void FinishedSqueeze(int reward);

private:
    void Advance(int finished);
    void ShowStage(int index);
    int current_ = -1;
};

} // namespace Tessary::HyperCasual::Glacimel
