/*
 * Runs five making stages as title cards. Each stage registers one tap handler in Awake, Show
 * raises its card, and a tap on a showing card looks up the GameManager at that moment and reports
 * the stage finished. The stages keep no progress of their own: whether the panel is active
 * decides whether a tap counts, and a tap does not lower the card, which waits for Hide.
 */
#include "game/stages/stand_in_stage.h"

#include "game/game_manager.h"

namespace Tessary::HyperCasual::Glacimel {

namespace {

// The sequencer carrying the stages (the same object), else the scene's.
GameManager* Sequencer(const eng::Component* stage) {
    if (auto* gm = stage->GetComponent<GameManager>()) return gm;
    return eng::FindObjectOfType<GameManager>();
}

} // namespace

// ---------------------------------------------------------------- the card

void StandInCard::Show() {
    if (_panel) _panel->SetActive(true);
}

void StandInCard::Hide() {
    if (_panel) _panel->SetActive(false);
}

// Also false while a parent of the panel is inactive, so taps are ignored then too.
bool StandInCard::Showing() const { return _panel && _panel->activeInHierarchy(); }

void StandInCard::OnTap(eng::Behaviour* owner, std::function<void()> onTap) {
    if (!_tap) return;
    eng::Ref<eng::Behaviour> alive(owner);
    _tap->onClick.Add([this, alive, onTap = std::move(onTap)] {
        // The card is a member of the stage passed as owner, so alive has to be tested before
        // Showing reads the card; once the stage is destroyed a tap does nothing.
        if (alive && Showing()) onTap();
    });
}

// ---------------------------------------------------------------- the stages

void StandInBottle::Awake() {
    card.OnTap(this, [this] {
        if (auto* gm = Sequencer(this)) gm->FinishedBottle();
    });
}
// True means completion is still to come, with the tap.
bool StandInBottle::Show() {
    card.Show();
    return true;
}
void StandInBottle::Hide() { card.Hide(); }

void StandInCandies::Awake() {
    card.OnTap(this, [this] {
        if (auto* gm = Sequencer(this)) {
            gm->HideTitle();
            gm->FinishedCandies(false);
        }
    });
}
bool StandInCandies::Show() {
    card.Show();
    return true;
}
void StandInCandies::Hide() { card.Hide(); }

void StandInSyrup::Awake() {
    card.OnTap(this, [this] {
        if (auto* gm = Sequencer(this)) {
            gm->HideTitle();
            gm->FinishedSyrup();
        }
    });
}
void StandInSyrup::Show(BottleItem*) { card.Show(); }
void StandInSyrup::Hide() { card.Hide(); }

void StandInShake::Awake() {
    card.OnTap(this, [this] {
        if (auto* gm = Sequencer(this)) {
            gm->HideTitle();
            gm->FinishedShake();
        }
    });
}
void StandInShake::Show(BottleItem*, const std::vector<eng::Ref<eng::GameObject>>&) { card.Show(); }
void StandInShake::Hide() { card.Hide(); }

void StandInStencil::Awake() {
    card.OnTap(this, [this] {
        if (auto* gm = Sequencer(this)) gm->FinishedStencil(false);
    });
}
bool StandInStencil::Show(BottleItem*) {
    card.Show();
    if (auto* gm = Sequencer(this)) gm->GoToFreezeCam();
    return true;
}
void StandInStencil::Hide() { card.Hide(); }

} // namespace Tessary::HyperCasual::Glacimel
