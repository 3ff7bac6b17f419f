/*
 * Loads the four making-stage tables through caches filled on first use and cross-checks them
 * against the item and reward tables. Each accessor hands a record parser to the shared array
 * reader, and the finders scan the cached result. Problems catches load errors table by table and
 * keeps a flag for each, so checks that need a failed table are skipped while the others still
 * run. ValidateAll turns the collected list into a single error.
 */
#include "game/data/data.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>
#include <system_error>

#include <fmt/format.h>

#include "template/data/data_files.h"
#include "template/data/detail/table_reader.h"

namespace Tessary::HyperCasual::Glacimel {

using Template::ContentError;
using Template::ContentPaths;
using Template::ContentProblem;
using Template::DataFiles;
using Template::ItemData;
using Template::RewardType;
using Template::detail::RecordReader;

// Text forms ---------------------------------------------------------------------------------

std::string BottleData::ToString() const { return "Id: " + Id + ", Icon: " + Icon + ", Prefab: " + Prefab.name(); }
std::string CandyData::ToString() const { return "Id: " + Id + ", Icon: " + Icon + ", Prefab: " + Prefab.name(); }
std::string SyrupData::ToString() const { return "Id: " + Id; }
std::string StencilData::ToString() const { return "Id: " + Id + ", Icon: " + Icon + ", Object: " + Object; }

// Loading ------------------------------------------------------------------------------------

namespace {

BottleData ParseBottle(RecordReader& r, int) {
    BottleData d;
    d.Id = r.NonEmptyString("Id");
    d.Icon = r.String("Icon");
    d.Prefab = eng::PrefabRef(r.NonEmptyString("Prefab"));
    return d;
}

CandyData ParseCandy(RecordReader& r, int) {
    CandyData d;
    d.Id = r.NonEmptyString("Id");
    d.Icon = r.String("Icon");
    d.Prefab = eng::PrefabRef(r.NonEmptyString("Prefab"));
    d.EndParticleSize = r.Float("EndParticleSize", 0.5f);
    // The negated comparison also rejects NaN, which a plain "<= 0" test would let through.
    if (!(d.EndParticleSize > 0.0f)) r.Fail("EndParticleSize", fmt::format("must be above 0, found {}", d.EndParticleSize));
    return d;
}

SyrupData ParseSyrup(RecordReader& r, int) {
    SyrupData d;
    d.Id = r.NonEmptyString("Id");
    d.Color = r.Color("Color");
    return d;
}

StencilData ParseStencil(RecordReader& r, int) {
    StencilData d;
    d.Id = r.NonEmptyString("Id");
    d.Icon = r.String("Icon");
    d.Object = r.NonEmptyString("Object");
    return d;
}

// The scan stops at the first match, so a later duplicate is never returned. The pointer aims into
// the table itself and is valid only while that vector is left unchanged.
template <class T>
const T* FindById(const std::vector<T>& table, std::string_view id) {
    for (const T& r : table)
        if (r.Id == id) return &r;
    return nullptr;
}

// An Unlock item never counts as free, even at price 0; any other type does at price 0 or below.
bool Free(const ItemData& item) { return item.Type != RewardType::Unlock && item.Price <= 0; }

} // namespace

// The cache is a function-local static, so it is created at the first call and does not depend on
// the initialization order of other globals. The other three accessors follow the same pattern.
const std::vector<BottleData>& Data::Bottles() {
    static Template::detail::TableCache<std::vector<BottleData>> cache;
    return cache.Get([] { return Template::detail::ReadArrayTable<BottleData>(kBottlesFile, ParseBottle); });
}

const std::vector<CandyData>& Data::Candies() {
    static Template::detail::TableCache<std::vector<CandyData>> cache;
    return cache.Get([] { return Template::detail::ReadArrayTable<CandyData>(kCandiesFile, ParseCandy); });
}

const std::vector<SyrupData>& Data::Syrup() {
    static Template::detail::TableCache<std::vector<SyrupData>> cache;
    return cache.Get([] { return Template::detail::ReadArrayTable<SyrupData>(kSyrupFile, ParseSyrup); });
}

const std::vector<StencilData>& Data::Stencil() {
    static Template::detail::TableCache<std::vector<StencilData>> cache;
    return cache.Get([] { return Template::detail::ReadArrayTable<StencilData>(kStencilsFile, ParseStencil); });
}

const BottleData* Data::FindBottle(std::string_view id) { return FindById(Bottles(), id); }
const CandyData* Data::FindCandy(std::string_view id) { return FindById(Candies(), id); }
const SyrupData* Data::FindSyrup(std::string_view id) { return FindById(Syrup(), id); }
const StencilData* Data::FindStencil(std::string_view id) { return FindById(Stencil(), id); }

// Validation -----------------------------------------------------------------------------------

std::vector<ContentProblem> Data::Problems() {
    // The shared tables' faults go in first; the code below relies on that and does not list their
    // load errors again.
    std::vector<ContentProblem> out = DataFiles::Problems();
    auto file = [](std::string_view name) { return ContentPaths::File(name); };
    auto note = [&](std::string_view table, std::string problem) { out.push_back({file(table), std::move(problem)}); };

    // Whether the item table loaded: the checks against it are meaningless otherwise (its
    // own fault is already listed).
    bool itemsOk = true;
    try {
        DataFiles::Items();
    } catch (const ContentError&) {
        itemsOk = false;
    }
    std::error_code ec;
    // Loading without an exception is not enough: were a missing file read as an empty table,
    // every stage id would be reported as having no entry.
    itemsOk = itemsOk && std::filesystem::exists(file(DataFiles::kItemsFile), ec);

    // One stage table: loads, then checks ids, categories and shop entries.
    auto stage = [&](std::string_view table, std::string_view category, const std::function<std::vector<std::string>()>& ids) {
        // The existence test comes before loading because the accessor returns an empty table for
        // a missing file, which would pass unnoticed. The error-code overload keeps a file system
        // error from throwing out of the check.
        if (!std::filesystem::exists(file(table), ec)) {
            note(table, "file is missing");
            return false;
        }
        std::vector<std::string> list;
        try {
            // The ids come through a callback so that the table's first load happens inside this
            // try block.
            list = ids();
        } catch (const ContentError& e) {
            out.push_back({e.file(), e.problem()});
            return false;
        }
        std::set<std::string> seen;
        for (const std::string& id : list) {
            // Each repeat is noted, so an id listed three times gives two entries.
            if (!seen.insert(id).second) note(table, "id \"" + id + "\" appears twice");
            // Searching backwards from position 0 can only match at the very start: "bottles.a"
            // passes for "bottles", "x.bottles.a" does not.
            if (id.rfind(std::string(category) + ".", 0) != 0)
                note(table, "id \"" + id + "\" must start with \"" + std::string(category) + ".\"");
            if (ToLower(id) != id) note(table, "id \"" + id + "\" must be lower case");
            if (itemsOk && !DataFiles::FindItem(id))
                note(table, "id \"" + id + "\" has no entry in " + std::string(DataFiles::kItemsFile));
        }
        // True means that the table loaded, not that its ids passed; the checks further down only
        // need it to be readable.
        return true;
    };
    auto idsOf = [](const auto& table) {
        std::vector<std::string> ids;
        for (const auto& r : table) ids.push_back(r.Id);
        return ids;
    };
    const bool bottlesOk = stage(kBottlesFile, "bottles", [&] { return idsOf(Bottles()); });
    const bool candiesOk = stage(kCandiesFile, "candies", [&] { return idsOf(Candies()); });
    const bool syrupOk = stage(kSyrupFile, "syrup", [&] { return idsOf(Syrup()); });
    const bool stencilOk = stage(kStencilsFile, "stencil", [&] { return idsOf(Stencil()); });

    if (itemsOk) {
        // This list holds "tools.nitrogen" and the one below does not: that item must exist but
        // may cost something.
        for (const char* id : {"customize.trinket.tips", "customize.hands.gloves", "truck.shape.small", "truck.skin.blue",
                               "truck.sign.none", "tools.nitrogen", "stencil.clear"}) {
            if (!DataFiles::FindItem(id)) note(DataFiles::kItemsFile, fmt::format("the default item \"{}\" is missing", id));
        }
        // The default selections are granted at first start only when they are free.
        for (const char* id : {"customize.trinket.tips", "customize.hands.gloves", "truck.shape.small", "truck.skin.blue",
                               "truck.sign.none", "stencil.clear"}) {
            const ItemData* item = DataFiles::FindItem(id);
            // A missing item was already noted by the loop above, so only those found are tested
            // for their price.
            if (item && !Free(*item))
                note(DataFiles::kItemsFile, fmt::format("the default item \"{}\" must be free (Coins or Gems, Price 0)", id));
        }
    }
    // The flag is tested first because the finder would call the throwing accessor again on a
    // malformed table.
    if (stencilOk && !FindStencil("stencil.clear")) note(kStencilsFile, "the stencil \"stencil.clear\" is missing");

    if (bottlesOk && itemsOk) {
        // Level 1 offers only owned bottles whose id contains "1".
        const bool levelOne = std::any_of(Bottles().begin(), Bottles().end(), [](const BottleData& b) {
            const ItemData* item = DataFiles::FindItem(b.Id);
            return b.Id.find('1') != std::string::npos && b.Id.find("bonus.") == std::string::npos && item && Free(*item);
        });
        if (!levelOne)
            note(kBottlesFile, "no free bottle whose id contains \"1\" (the only bottles of level 1): none is listed "
                               "here with a Price of 0 in " + std::string(DataFiles::kItemsFile));
    }
    if (bottlesOk) {
        for (const BottleData& b : Bottles()) {
            if (b.Id.find("bonus.") == std::string::npos) continue;
            // Lower-casing first means that an id already noted for its capitals is not also
            // accused of naming no animation.
            const std::string id = ToLower(b.Id);
            if (id.find("cow") == std::string::npos && id.find("skull") == std::string::npos &&
                id.find("puke") == std::string::npos)
                note(kBottlesFile, "bonus bottle \"" + b.Id + "\" names no gift animation (cow, skull or puke)");
        }
    }
    // Regular orders only use candies and syrups the player owns.
    auto anyFree = [&](const std::vector<std::string>& ids) {
        // Special ids are left out, so a table whose only free candy is a special one still fails.
        return std::any_of(ids.begin(), ids.end(), [](const std::string& id) {
            const ItemData* item = DataFiles::FindItem(id);
            return id.find("special.") == std::string::npos && item && Free(*item);
        });
    };
    if (candiesOk && itemsOk && !anyFree(idsOf(Candies())))
        note(kCandiesFile, "no free candy (a Price of 0 in " + std::string(DataFiles::kItemsFile) +
                               "): regular candy orders would have nothing to order");
    if (syrupOk && itemsOk && !anyFree(idsOf(Syrup())))
        note(kSyrupFile, "no free syrup (a Price of 0 in " + std::string(DataFiles::kItemsFile) +
                             "): syrup orders would have nothing to order");

    // Every special order is a candy order made of that customer's special candies.
    bool rewardsOk = true;
    try {
        DataFiles::LevelRewards();
    } catch (const ContentError&) {
        // Nothing is noted here; the flag only keeps the loop below from calling an accessor that
        // throws.
        rewardsOk = false;
    }
    if (candiesOk && rewardsOk) {
        // The set makes a name shared by several rewards count once, so a missing candy is noted
        // once per name.
        std::set<std::string> names;
        for (const auto& r : DataFiles::LevelRewards())
            if (!r.Special.empty()) names.insert(r.Special);
        for (const std::string& name : names) {
            const bool has = std::any_of(Candies().begin(), Candies().end(), [&](const CandyData& c) {
                // The name may be any part of the id: "dragon" is met by
                // "candies.special.dragon_red". The comparison is case-sensitive, so a name with
                // capitals finds no match in a lower-case id.
                return c.Id.find("special.") != std::string::npos && c.Id.find(name) != std::string::npos;
            });
            // The level reward names the special; what is missing is its candy.
            if (!has)
                note(DataFiles::kLevelRewardsFile, "no special candy for the special name \"" + name + "\" in " +
                                                       std::string(kCandiesFile));
        }
    }
    return out;
}

// All problems are gathered before anything is thrown, so one start shows the whole list.
void Data::ValidateAll() { Template::ThrowIfAny(Problems()); }

} // namespace Tessary::HyperCasual::Glacimel
