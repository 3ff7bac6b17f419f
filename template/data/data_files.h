// DataFiles: the meta game's content tables, loaded on first use and kept for the run.
//
// Index
//   DataFiles::AudioData ... Notifications   the tables (sorted as each comment says)
//   DataFiles::FindItem                      an item record by id
//   DataFiles::Problems / ValidateAll        every fault of these tables, for the start
//   DataFiles::k*File                        the file of each table under ContentPaths::Root()
//
// A missing file gives an empty table (a default AudioData); a malformed one throws
// ContentError from its accessor. The shipped game runs Glacimel::Data::ValidateAll() at
// start, which loads every table of both catalogues and stops on any fault, so no accessor
// throws once the game is running.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "template/data/content_table.h"
#include "template/data/records.h"

namespace Tessary::HyperCasual::Template {

struct DataFiles {
    static constexpr std::string_view kAudioDataFile = "audio_data.json";
    static constexpr std::string_view kDailyRewardsFile = "daily_rewards.json";
    static constexpr std::string_view kLevelRewardsFile = "level_rewards.json";
    static constexpr std::string_view kChallengesFile = "challenges.json";
    static constexpr std::string_view kItemsFile = "items.json";
    static constexpr std::string_view kNotificationsFile = "notifications.json";

    // The single audio record (one JSON object).
    static const ::Tessary::HyperCasual::Template::AudioData& AudioData();
    // By Day ascending.
    static const std::vector<DailyRewardData>& DailyRewards();
    // By Level ascending; at equal level RV false first.
    static const std::vector<LevelRewardData>& LevelRewards();
    // Loading order.
    static const std::vector<ChallengeData>& Challenges();
    // Coins items, then Gems, then Unlock; by Price ascending within a type.
    static const std::vector<ItemData>& Items();
    // By Time ascending.
    static const std::vector<NotificationData>& Notifications();

    // The first item with exactly this id; null when none.
    static const ItemData* FindItem(std::string_view id);

    // Loads every table of this catalogue and lists what is wrong, one entry per fault:
    // missing files, malformed records, duplicate or badly formed ids, rewards naming
    // unknown items, challenge periods, the seven calendar days. Empty when all is well.
    static std::vector<ContentProblem> Problems();
    // Throws ContentError listing every problem; nothing when there is none.
    static void ValidateAll();
};

} // namespace Tessary::HyperCasual::Template
