// A whole run of the real binary: the bot wins five levels, then shops — the cheapest
// accessory it can afford, bought and worn, and a new paint for the truck. The store
// holds what the bot bought and chose, the purse what it paid, and the data directory a
// decodable picture for each level won.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/prefs/prefs.h"
#include "support/process.h"
#include "template/screens/level_pictures.h"

namespace fs = std::filesystem;
using namespace Tessary::HyperCasual::Template;

TEST(ShopScenario, FiveLevelsThenAnAccessoryAndAPaint) {
    const fs::path dir = fs::temp_directory_path() / ("glacimel-shop-run-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    ::setenv("GLACIMEL_BOT_SHOP", "1", 1);
    const auto r = testing_support::RunGame({"--headless", "--autoplay", "5", "--data-dir", dir.string(), "--seed", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    std::vector<nlohmann::json> levels;
    nlohmann::json shop;
    std::istringstream out(r.out);
    for (std::string line; std::getline(out, line);) {
        if (line.empty()) continue;
        const auto j = nlohmann::json::parse(line);
        if (j.contains("shop")) shop = j["shop"];
        else levels.push_back(j);
    }
    ASSERT_EQ(levels.size(), 5u);
    ASSERT_FALSE(shop.is_null()) << r.out;
    const std::string bought = shop["bought"], paint = shop["paint"];
    ASSERT_EQ(bought.rfind("customize.", 0), 0u) << "an accessory was affordable after five wins: " << shop.dump();
    ASSERT_EQ(paint.rfind("truck.skin.", 0), 0u) << shop.dump();
    EXPECT_NE(paint, "truck.skin.blue");

    auto opened = eng::SqlitePrefsStore::Open(dir.string());
    ASSERT_TRUE(opened) << opened.error;
    const auto& store = *opened.store;
    EXPECT_EQ(store.GetInt("Items::Owns::" + bought, 0), 1);
    const std::string group = bought.find(".hands.") != std::string::npos ? "customize.hands" : "customize.trinket";
    EXPECT_EQ(store.GetString("Items::Used::Used::" + group, ""), bought) << "bought and worn";
    EXPECT_EQ(store.GetString("Items::Used::Used::truck.skin", ""), paint);
    EXPECT_EQ(store.GetInt("Currency::Coin", -1), shop["coins"].get<int>());

    // One picture per level won, each a PNG the gallery decodes.
    const int level = store.GetInt("GameData::Level", 0);
    const std::vector<int> pictures = ListPictureIndices(dir, level);
    EXPECT_EQ(pictures, (std::vector<int>{0, 1, 2, 3, 4}));
    for (int i : pictures) {
        const eng::ImageResult picture = ReadPicture(dir / PictureFileName(i));
        EXPECT_TRUE(picture.ok()) << picture.error;
    }
    fs::remove_all(dir);
}
