// Data: the making stages' content tables, loaded on first use and kept for the run, and
// the start-up check of every content table of the game.
//
// Index
//   Data::Bottles, Candies, Syrup, Stencil   the tables, in loading order
//   Data::FindBottle ... FindStencil         a record by id
//   Data::Problems / ValidateAll             every fault of every table (both catalogues)
//   Data::k*File                             the file of each table under ContentPaths::Root()
//
// A missing file gives an empty table; a malformed one throws Template::ContentError from
// its accessor. The application calls ValidateAll() at start and stops on its error.
#pragma once

#include <string_view>
#include <vector>

#include "game/data/customer_names.h"
#include "game/data/stage_records.h"
#include "template/data/content_table.h"

namespace Tessary::HyperCasual::Glacimel {

struct Data {
    static constexpr std::string_view kBottlesFile = "bottles.json";
    static constexpr std::string_view kCandiesFile = "candies.json";
    static constexpr std::string_view kSyrupFile = "syrup.json";
    static constexpr std::string_view kStencilsFile = "stencils.json";

    static const std::vector<BottleData>& Bottles();
    static const std::vector<CandyData>& Candies();
    static const std::vector<SyrupData>& Syrup();
    static const std::vector<StencilData>& Stencil();

    // The first record with exactly this id; null when none.
    static const BottleData* FindBottle(std::string_view id);
    static const CandyData* FindCandy(std::string_view id);
    static const SyrupData* FindSyrup(std::string_view id);
    static const StencilData* FindStencil(std::string_view id);

    // Loads every table of Template::DataFiles and of this catalogue and lists every fault:
    // those of DataFiles::Problems(), then malformed or duplicate stage records, stage ids
    // outside their category, stage records without a shop item, missing default items
    // ("customize.trinket.tips", "customize.hands.gloves", "truck.shape.small",
    // "truck.skin.blue", "truck.sign.none", "tools.nitrogen", "stencil.clear"), no free
    // level-1 bottle (id containing "1"), no free candy or syrup, bonus bottles whose id
    // names no gift animation (cow, skull, puke), special rewards without a special candy.
    static std::vector<Template::ContentProblem> Problems();
    // Throws Template::ContentError listing every problem; nothing when there is none.
    static void ValidateAll();
};

} // namespace Tessary::HyperCasual::Glacimel
