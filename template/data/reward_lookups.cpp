// The reward lookups over the level-reward table.
#include <algorithm>

#include "engine/prefs/prefs.h"
#include "template/data/data_files.h"
#include "template/save/save_data.h"

namespace Tessary::HyperCasual::Template {

namespace {

// The count is asked for again on each call, so the same lookup can give another answer once the
// player's items change.
bool Owned(const LevelRewardData& r) { return ::Tessary::HyperCasual::Items::GetItems(r.RewardId) > 0; }

bool Listed(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

// Each pass takes the text from start up to the next comma, or to the end when none is left; start
// then moves past the end and the loop stops. "a,,b" gives "a" and "b", since the middle piece has
// no length. Spaces and duplicates are kept as they are.
std::vector<std::string> LevelRewardData::SkippedRewards() {
    const std::string text = eng::PlayerPrefs::GetString("SkippedRewards", "");
    std::vector<std::string> ids;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        if (comma > start) ids.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return ids;
}

const LevelRewardData* LevelRewardData::GetRewardFor(int currentLevel) {
    int lastLevel = 0;
    return GetRewardFor(currentLevel, lastLevel);
}

// This relies on the table being sorted by Level. Records below currentLevel come first, so
// lastLevel is final before any record can be returned, and it stays set when the result is null.
// With levels 3, 5 and 8 and currentLevel 6, lastLevel is 5 and 8 is the first candidate.
const LevelRewardData* LevelRewardData::GetRewardFor(int currentLevel, int& lastLevel) {
    lastLevel = 0;
    const std::vector<std::string> skipped = SkippedRewards();
    for (const LevelRewardData& r : DataFiles::LevelRewards()) {
        if (r.Level < currentLevel) {
            lastLevel = r.Level;
            continue;
        }
        if (!Owned(r) && !Listed(skipped, r.RewardId)) return &r;
    }
    return nullptr;
}

// The skipped list is not consulted, so this can return records while GetRewardFor gives null for
// the same level.
std::vector<const LevelRewardData*> LevelRewardData::GetAllRewardFor(int currentLevel) {
    std::vector<const LevelRewardData*> out;
    for (const LevelRewardData& r : DataFiles::LevelRewards())
        if (r.Level >= currentLevel && !Owned(r)) out.push_back(&r);
    return out;
}

// The test for an empty Special makes an empty specialName return null; otherwise it would match
// records that have no special name.
const LevelRewardData* LevelRewardData::GetRewardForSpecial(const std::string& specialName) {
    const std::vector<std::string> skipped = SkippedRewards();
    for (const LevelRewardData& r : DataFiles::LevelRewards())
        if (!r.Special.empty() && r.Special == specialName && !Owned(r) && !Listed(skipped, r.RewardId)) return &r;
    return nullptr;
}

std::vector<const LevelRewardData*> LevelRewardData::GetAllRewardForSpecial(const std::string& specialName) {
    std::vector<const LevelRewardData*> out;
    // An empty name (a customer called just "Special_") has no rewards of its own; without
    // this guard it would match every record of the regular track.
    if (specialName.empty()) return out;
    for (const LevelRewardData& r : DataFiles::LevelRewards())
        if (r.Special == specialName && !Owned(r)) out.push_back(&r);
    return out;
}

} // namespace Tessary::HyperCasual::Template
