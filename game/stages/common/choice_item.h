// ChoiceItem: what every entry of a stage's choice list shares — the selection marker,
// the icon or swatch, the lock badge and the rewarded-video badge — and the rewarded
// video that unlocks an entry. The stages' entries (BottleUIItem, StencilUIItem,
// SyrupUIItem, ...) derive from it and add their Setup and Click.
#pragma once

#include <functional>
#include <string>

#include "engine/core/core.h"
#include "engine/ui/ui.h"

namespace Tessary::HyperCasual::Glacimel {

class ChoiceItem : public eng::Behaviour {
public:
    // Authored in the template entry.
    eng::Ref<eng::GameObject> _background; // selection marker
    eng::Ref<eng::ui::Image> _image;       // icon or swatch
    eng::Ref<eng::GameObject> _lock;       // lock badge
    eng::Ref<eng::GameObject> _ads;        // rewarded-video badge (absent on syrups)
    eng::Ref<eng::ui::Button> _button;     // the entry's button; Click() is wired to it
    eng::Ref<eng::ui::Text> _caption;      // optional name under the swatch

    const std::string& Id() const { return _id; }
    bool Locked() const { return _lock && _lock->activeSelf(); }
    bool HasVideo() const { return _ads && _ads->activeSelf(); }

    void Lock();
    void SetSelected(bool isSelected);
    // Scrolls the list this entry sits in until the entry is in view (a tapped card
    // half under the edge would otherwise stay cut off once chosen).
    void BringIntoView();
    // Place among the active entries of its list (the snap's entry index).
    int ListIndex() const;
    // The entry's button action.
    virtual void Click() = 0;

protected:
    void Awake() override;
    // Names the object after the id, activates it, hides both badges and the marker.
    void SetupCommon(const std::string& id);
    // Video badge on, lock off, and the impression reported for location.
    void ShowVideo(const std::string& location);
    // Asks for a rewarded video at location ("#### <cls>:: Click: ShowRewardVideo
    // location: <location>" in the log); watched: grants the item once when it is not
    // owned, hides the badge and clicks again; not watched: the keep-playing notice.
    void AskVideo(const std::string& cls, const std::string& location);
    void _WatchAdForIt(bool watched);

    std::string _id;
};

} // namespace Tessary::HyperCasual::Glacimel
