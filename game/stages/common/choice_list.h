// Filling the bottle and candy lists: one copy of the template entry per offered record,
// each set up, registered by id and put into its group of the list's order
// (choice_order.h). On a special level the special ids lead and every other entry is
// offered free; on other levels an entry is owned, or behind a video (a skipped reward,
// or priced for one) with its badge, or locked with its badge.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "game/stages/common/choice_item.h"
#include "game/stages/common/choice_order.h"
#include "game/stages/common/choice_panel.h"
#include "game/stages/common/stage_context.h"

namespace Tessary::HyperCasual::Glacimel {

enum class ChoiceGroup { Owned, Video, Locked, Special };

// The group of `id` on a level of `kind`, given the skipped rewards.
ChoiceGroup GroupOf(const std::string& id, const LevelKind& kind, const std::vector<std::string>& skipped);

// Entry: a ChoiceItem with Setup(record, owner) and Ads(); `offered(id)` says which
// records get an entry. The template entry ends hidden.
template <class Entry, class Record, class Owner, class Offered>
ChoiceGroups<ChoiceItem*> BuildChoiceEntries(ChoicePanel& panel, Entry& templateEntry, const std::vector<Record>& records,
                                             Owner* owner, const LevelKind& kind,
                                             std::map<std::string, eng::Ref<Entry>>& ui, Offered offered) {
    const std::vector<std::string> skipped = StageContext::Skipped();
    ChoiceGroups<ChoiceItem*> groups;
    for (const Record& record : records) {
        if (!offered(record.Id)) continue;
        eng::GameObject* copy = eng::Instantiate(templateEntry.gameObject(), panel._parent.get());
        auto* entry = copy ? copy->GetComponent<Entry>() : nullptr;
        if (!entry) continue;
        entry->Setup(record, owner);
        ui[record.Id] = entry;
        switch (GroupOf(record.Id, kind, skipped)) {
        case ChoiceGroup::Special: groups.special.push_back(entry); break;
        case ChoiceGroup::Owned: groups.owned.push_back(entry); break;
        case ChoiceGroup::Video:
            entry->Ads();
            groups.video.push_back(entry);
            break;
        case ChoiceGroup::Locked:
            entry->Lock();
            groups.locked.push_back(entry);
            break;
        }
    }
    templateEntry.gameObject()->SetActive(false);
    return groups;
}

} // namespace Tessary::HyperCasual::Glacimel
