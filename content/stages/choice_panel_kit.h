// The stages' choice panels as authored in the gameplay scene: a screen (inactive until
// the stage shows it) holding a strip of 240 × 240 cards at the bottom third that snaps
// entry by entry, the OK button above the strip's right end and the finger hints; and the
// template entry every card is copied from.
#pragma once

#include <string>

#include "engine/core/core.h"
#include "engine/ui/ui.h"
#include "game/stages/common/choice_item.h"
#include "gameplay/scroll_rect_snap.h"

namespace Tessary::Content::Stages {

struct ChoicePanelParts {
    eng::GameObject* screen = nullptr;
    HyperCasual::ScrollRectSnap* snap = nullptr;
    eng::Transform* content = nullptr; // the entries' parent
    eng::ui::Button* ok = nullptr;     // hidden; null when the panel has none
};

// A panel named name + "Screen" under the canvas; withOk adds the OK button.
ChoicePanelParts MakeChoicePanel(const std::string& name, eng::Transform* canvas, bool withOk);

// A finger hint: a pulsing hand glyph with a caption, hidden. kind: "tap", "hold".
eng::GameObject* MakeFingerHint(const std::string& name, eng::Transform* parent, const std::string& caption,
                                eng::Vector2 anchor, eng::Vector2 position);

// The finger marker: a soft ring that pops up under the finger while it presses and
// follows it (a PointerHandler), drawn over the stage's screen and never hit by taps.
eng::GameObject* MakeFingerMarker(eng::Transform* parent);

// Builds a card (marker ring, icon, lock and video badges, optional caption) and puts an
// Entry (a ChoiceItem) on it, wired to its parts.
void BuildChoiceCard(eng::GameObject* card, HyperCasual::Glacimel::ChoiceItem& entry, bool withVideoBadge, bool withCaption);

// The template entry: a card made by a factory (so the stage can copy it), hidden.
template <class Entry>
Entry* MakeChoiceTemplate(eng::Transform* content, bool withVideoBadge, bool withCaption = false) {
    eng::GameObject::Factory factory = [withVideoBadge, withCaption](eng::Transform* parent) {
        eng::GameObject* card = eng::GameObject::Create<eng::ui::RectTransform>("Entry", parent);
        auto* entry = card->AddComponent<Entry>();
        BuildChoiceCard(card, *entry, withVideoBadge, withCaption);
        return card;
    };
    eng::GameObject* go = eng::Instantiate(factory, content);
    go->SetActive(false);
    return go->GetComponent<Entry>();
}

} // namespace Tessary::Content::Stages
