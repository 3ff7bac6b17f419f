/*
 * Loads the game's JSON content tables into typed records and checks them against each other. Each
 * accessor owns a static cache and hands it a loader, which runs one of the Parse functions on
 * each record; most lists are then sorted. Problems goes through the same accessors, turns their
 * load errors into list entries, and adds the rules that one record alone cannot show, such as
 * duplicate ids and rewards that name no item. ValidateAll throws that list as one error.
 */
#include "template/data/data_files.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <system_error>

#include "template/data/detail/table_reader.h"

namespace Tessary::HyperCasual::Template {

using detail::RecordReader;

namespace {

RewardType ReadRewardType(RecordReader& r, std::string_view key) {
    return r.Enum<RewardType>(key, {{"Coins", RewardType::Coins}, {"Gems", RewardType::Gems}, {"Unlock", RewardType::Unlock}});
}

// The item id of a reward: required (and non-empty) for Unlock rewards, optional otherwise.
std::string ReadRewardId(RecordReader& r, RewardType type) {
    if (type == RewardType::Unlock) {
        // Checked first so that a missing key gets a message stating the rule; a key that is
        // present but empty is left to NonEmptyString.
        if (!r.Has("RewardId")) r.FailRecord("an Unlock reward needs a \"RewardId\"");
        return r.NonEmptyString("RewardId");
    }
    return r.String("RewardId", "");
}

int ReadPositive(RecordReader& r, std::string_view key) {
    const int v = r.Int(key);
    if (v <= 0) r.Fail(key, "must be above 0, found " + std::to_string(v));
    return v;
}

// The unnamed int is the record index. It is unused here but keeps the signature the same as that
// of the parsers that build a name from it.
ItemData ParseItem(RecordReader& r, int) {
    ItemData d;
    d.Id = r.NonEmptyString("Id");
    d.Icon = r.String("Icon");
    d.Name = r.NonEmptyString("Name");
    d.Type = ReadRewardType(r, "Type");
    d.Price = r.Int("Price");
    return d;
}

LevelRewardData ParseLevelReward(RecordReader& r, int) {
    LevelRewardData d;
    d.Level = r.Int("Level");
    // Level 0 is accepted, unlike days and amounts, which go through ReadPositive and start at 1.
    if (d.Level < 0) r.Fail("Level", "must be 0 or above, found " + std::to_string(d.Level));
    d.Icon = r.String("Icon");
    d.Type = ReadRewardType(r, "Type");
    // Type has to be read before this, since it decides whether the id may be left out.
    d.RewardId = ReadRewardId(r, d.Type);
    d.RewardAmount = ReadPositive(r, "RewardAmount");
    d.RewardPrefab = eng::PrefabRef(r.String("RewardPrefab", ""));
    d.RV = r.Bool("RV", false);
    d.Special = r.String("Special", "");
    return d;
}

DailyRewardData ParseDailyReward(RecordReader& r, int) {
    DailyRewardData d;
    d.Day = ReadPositive(r, "Day");
    d.Icon = r.String("Icon");
    d.Type = ReadRewardType(r, "Type");
    d.RewardId = ReadRewardId(r, d.Type);
    d.Amount = ReadPositive(r, "Amount");
    return d;
}

ChallengeData ParseChallenge(RecordReader& r, int index) {
    ChallengeData d;
    // Built from the index passed in, not from a key in the file: index 2 gives "Challenges/2".
    // Reordering the records therefore changes these names.
    d.AssetName = "Challenges/" + std::to_string(index);
    d.Id = r.NonEmptyString("Id");
    d.Text = r.NonEmptyString("Text");
    d.Icon = r.String("Icon", "");
    d.DataKey = r.NonEmptyString("DataKey");
    d.Target = ReadPositive(r, "Target");
    d.RewardType = ReadRewardType(r, "RewardType");
    d.RewardId = ReadRewardId(r, d.RewardType);
    d.RewardAmount = ReadPositive(r, "RewardAmount");
    return d;
}

NotificationData ParseNotification(RecordReader& r, int index) {
    using T = NotificationData::TimeType;
    NotificationData d;
    // Assigned while parsing, before LoadSorted sorts the table, so the number need not match the
    // record's final position.
    d.AssetName = "Notifications/" + std::to_string(index);
    d.Title = r.NonEmptyString("Title");
    d.Message = r.NonEmptyString("Message");
    d.Num = r.Int("Num");
    if (d.Num < 0) r.Fail("Num", "must be 0 or above, found " + std::to_string(d.Num));
    d.Type = r.Enum<T>("Type", {{"Seconds", T::Seconds}, {"Minutes", T::Minutes}, {"Hours", T::Hours}, {"Days", T::Days}});
    return d;
}

Template::AudioData LoadAudioData() {
    const auto path = ContentPaths::File(DataFiles::kAudioDataFile);
    auto json = detail::ReadJsonFile(path);
    Template::AudioData d;
    // With no JSON to read, the default-built names are returned instead of an error. Problems
    // reports a missing file by its own check.
    if (!json) return d;
    if (!json->is_object()) throw ContentError(path, "expected one object of clip names, found " + detail::Describe(*json));
    RecordReader r(*json, path, "the audio record");
    d.ButtonPress = r.NonEmptyString("ButtonPress");
    d.Win = r.NonEmptyString("Win");
    d.Win2 = r.NonEmptyString("Win2");
    d.Lose = r.NonEmptyString("Lose");
    d.Claim = r.NonEmptyString("Claim");
    d.Next = r.NonEmptyString("Next");
    d.Woosh = r.NonEmptyString("Woosh");
    d.Done = r.NonEmptyString("Done");
    d.CapPop = r.NonEmptyString("CapPop");
    r.Finish();
    return d;
}

// Reads a whole table and then orders it by less, which must be a strict weak ordering, as
// std::stable_sort requires.
template <class T, class Parse, class Less>
std::vector<T> LoadSorted(std::string_view file, Parse parse, Less less) {
    std::vector<T> table = detail::ReadArrayTable<T>(file, parse);
    // Stable: records with equal keys keep their loading order, so the result is the same
    // on every run.
    std::stable_sort(table.begin(), table.end(), less);
    return table;
}

bool IdIsWellFormed(std::string_view id) {
    // Each dot must stand between two non-empty parts: "skin.red-2" passes, ".skin" and "a..b" do
    // not. The empty test comes first because front() and back() are undefined on an empty view.
    if (id.empty() || id.front() == '.' || id.back() == '.' || id.find("..") != std::string_view::npos) return false;
    // Taking unsigned char matters: passing a negative char to islower or isdigit is undefined.
    return std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return (std::islower(c) != 0) || (std::isdigit(c) != 0) || c == '.' || c == '_' || c == '-';
    });
}

} // namespace

const Template::AudioData& DataFiles::AudioData() {
    static detail::TableCache<Template::AudioData> cache;
    return cache.Get(LoadAudioData);
}

const std::vector<DailyRewardData>& DataFiles::DailyRewards() {
    static detail::TableCache<std::vector<DailyRewardData>> cache;
    return cache.Get([] { return LoadSorted<DailyRewardData>(kDailyRewardsFile, ParseDailyReward, DailyRewardData::Comparer); });
}

const std::vector<LevelRewardData>& DataFiles::LevelRewards() {
    static detail::TableCache<std::vector<LevelRewardData>> cache;
    return cache.Get([] { return LoadSorted<LevelRewardData>(kLevelRewardsFile, ParseLevelReward, LevelRewardData::Comparer); });
}

const std::vector<ChallengeData>& DataFiles::Challenges() {
    static detail::TableCache<std::vector<ChallengeData>> cache;
    // Not sorted, unlike the other lists: the records stay in the order ReadArrayTable returns
    // them.
    return cache.Get([] { return detail::ReadArrayTable<ChallengeData>(kChallengesFile, ParseChallenge); });
}

const std::vector<ItemData>& DataFiles::Items() {
    static detail::TableCache<std::vector<ItemData>> cache;
    return cache.Get([] { return LoadSorted<ItemData>(kItemsFile, ParseItem, ItemData::Comparer); });
}

const std::vector<NotificationData>& DataFiles::Notifications() {
    static detail::TableCache<std::vector<NotificationData>> cache;
    return cache.Get([] { return LoadSorted<NotificationData>(kNotificationsFile, ParseNotification, NotificationData::Comparer); });
}

// Linear search with an exact, case-sensitive match; the first of several equal ids wins. The
// pointer leads into the cached table, so it must not be kept across a reload.
const ItemData* DataFiles::FindItem(std::string_view id) {
    for (const ItemData& item : Items())
        if (item.Id == id) return &item;
    return nullptr;
}

// Collects faults instead of stopping at the first. A table that fails to load adds one entry and
// skips its own record checks, while the remaining tables are still examined.
std::vector<ContentProblem> DataFiles::Problems() {
    std::vector<ContentProblem> out;
    auto file = [](std::string_view name) { return ContentPaths::File(name); };
    // Loads one table, noting a missing file or a load error; true when it loaded.
    auto load = [&](std::string_view name, const std::function<void()>& get) {
        // With an error code, exists does not throw; a path that cannot be queried counts as
        // missing.
        std::error_code ec;
        if (!std::filesystem::exists(file(name), ec)) {
            out.push_back({file(name), "file is missing"});
            return false;
        }
        try {
            get();
            return true;
        } catch (const ContentError& e) {
            // Uses problem() rather than what(), which already starts with the file name; ToString
            // would otherwise print it twice. Exceptions of other types pass through to the
            // caller.
            out.push_back({e.file(), e.problem()});
            return false;
        }
    };

    load(kAudioDataFile, [] { AudioData(); });
    // Items load before the reward tables because checkRewardItem needs to know whether the item
    // list is usable.
    const bool itemsOk = load(kItemsFile, [] { Items(); });
    if (itemsOk) {
        std::set<std::string> seen;
        for (const ItemData& item : Items()) {
            if (!IdIsWellFormed(item.Id))
                out.push_back({file(kItemsFile), "item id \"" + item.Id + "\" is not a lower-case dotted id"});
            // insert reports false for each repeat, so an id used three times adds two entries.
            if (!seen.insert(item.Id).second) out.push_back({file(kItemsFile), "item id \"" + item.Id + "\" appears twice"});
        }
    }
    // A reward naming no item would grant something no screen can show.
    auto checkRewardItem = [&](std::string_view table, const std::string& what, RewardType type, const std::string& id) {
        // Without itemsOk, a broken items file would be loaded again through FindItem, and its one
        // fault could hide behind a complaint per Unlock reward. Ids on Coins and Gems rewards are
        // not looked up.
        if (itemsOk && type == RewardType::Unlock && !FindItem(id))
            out.push_back({file(table), what + ": reward \"" + id + "\" is not in " + std::string(kItemsFile)});
    };

    if (load(kLevelRewardsFile, [] { LevelRewards(); })) {
        for (const LevelRewardData& r : LevelRewards()) {
            const std::string what = "level " + std::to_string(r.Level) + " reward";
            checkRewardItem(kLevelRewardsFile, what, r.Type, r.RewardId);
            // Special names are lower-cased before the case-sensitive lookup: a capital
            // letter here would never match any customer.
            const bool lower = std::none_of(r.Special.begin(), r.Special.end(), [](unsigned char c) { return std::isupper(c) != 0; });
            if (!lower) out.push_back({file(kLevelRewardsFile), what + ": special name \"" + r.Special + "\" must be lower case"});
        }
    }

    if (load(kDailyRewardsFile, [] { DailyRewards(); })) {
        std::set<int> days;
        for (const DailyRewardData& d : DailyRewards()) {
            checkRewardItem(kDailyRewardsFile, "day " + std::to_string(d.Day), d.Type, d.RewardId);
            if (!days.insert(d.Day).second)
                out.push_back({file(kDailyRewardsFile), "day " + std::to_string(d.Day) + " appears twice"});
        }
        // Looks for gaps once all days are collected: days 1, 2, 2, 4 give one "appears twice" for
        // day 2 and a "missing" entry for each of 3, 5, 6 and 7.
        for (int day = 1; day <= 7; ++day)
            if (!days.count(day))
                out.push_back({file(kDailyRewardsFile), "day " + std::to_string(day) + " is missing (the calendar has days 1 to 7)"});
    }

    if (load(kChallengesFile, [] { Challenges(); })) {
        static const std::set<std::string> kPeriods = {"daily", "weekly", "monthly", "global"};
        std::set<std::string> seen;
        for (const ChallengeData& c : Challenges()) {
            const std::string what = "challenge \"" + c.Id + "\"";
            const auto dot = c.Id.find('.');
            // "daily.win" yields the prefix "daily". The npos test is needed because substr(0,
            // npos) returns the whole id, so a bare "daily" would pass.
            if (dot == std::string::npos || !kPeriods.count(c.Id.substr(0, dot)))
                out.push_back({file(kChallengesFile), what + ": id must start with daily., weekly., monthly. or global."});
            if (!seen.insert(c.Id).second) out.push_back({file(kChallengesFile), what + " appears twice"});
            checkRewardItem(kChallengesFile, what, c.RewardType, c.RewardId);
        }
    }

    // The result is ignored because this table has no checks beyond loading.
    load(kNotificationsFile, [] { Notifications(); });
    return out;
}

void DataFiles::ValidateAll() { ThrowIfAny(Problems()); }

} // namespace Tessary::HyperCasual::Template
