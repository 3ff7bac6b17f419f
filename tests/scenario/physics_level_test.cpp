// The bot plays a regular level headless, from Play to the result, through the real
// bottle, candy, syrup and shake stages: the candy stage ends with 35 candies counted in
// the bottle, the shake with the contents mixed and the kept candies handed on.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include "bot/bot.h"
#include "engine/core/application.h"
#include "engine/prefs/prefs.h"
#include "game/bottle/bottle_item.h"
#include "game/game_manager.h"
#include "game/stages/candy/bottle_colliders.h"
#include "game/stages/candy/candy_select.h"
#include "game/stages/ending/ending.h"
#include "game/stages/shake/shake.h"
#include "support/data_dir_world.h"
#include "template/screens/level_pictures.h"

namespace {

using namespace Tessary::HyperCasual::Glacimel;
using Stage = GameManager::Stage;

// A candy's size against its bottle's: a hand-over that keeps the world pose but not the
// scale shows as a jump here.
float SizeInBottle(const eng::Transform* candy, const BottleItem* bottle) {
    return candy->lossyScale().x / bottle->Transform()->lossyScale().x;
}

class PhysicsLevel : public testing_support::DataDirShellWorld {
protected:
    PhysicsLevel() : DataDirShellWorld("physics-level") {}
};

} // namespace

TEST_F(PhysicsLevel, TheBotFillsTheBottleWithThirtyFiveCandiesAndShakesItMixed) {
    eng::PlayerPrefs::SetInt("FirstRunFlag", 0);
    eng::PlayerPrefs::SetInt("GameData::Level", 2);
    for (const char* k : {"FirstTimeEverRateUs", "FirstTimeEverTruck", "FirstTimeEver"}) eng::PlayerPrefs::SetInt(k, 1);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    glacimel::bot::AutoplayConfig config;
    config.levels = 1;
    config.out = out;
    config.err = err;
    glacimel::bot::Autoplay bot(config);
    eng::Engine::SetInputSource(bot.input());
    Launch(0);

    Stage last = Stage::None;
    int counted = -1, inside = 0, kept = -1;
    float mixed = 0.0f;
    // Every candy's size in the bottle when it was counted, and the kept ones' after the
    // shake and once the ending holds the bottle.
    std::vector<float> countedSize, shakenSize, endingSize;
    std::vector<eng::Ref<eng::Transform>> keptCandies;
    eng::Ref<BottleItem> levelBottle;
    for (int frame = 0; frame < 60 * 180 && !eng::Engine::hasQuit(); ++frame) {
        if (!eng::Engine::Step() || !bot.Tick()) break;
        if (endingSize.empty() && levelBottle && !keptCandies.empty())
            if (auto* ending = eng::FindObjectOfType<Ending>(); ending && levelBottle->Transform()->IsChildOf(ending->BottleParent()))
                for (const auto& k : keptCandies)
                    if (k) endingSize.push_back(SizeInBottle(k.get(), levelBottle.get()));
        auto* gm = eng::FindObjectOfType<GameManager>();
        const Stage now = gm ? gm->running() : Stage::None;
        if (now == last) continue;
        if (last == Stage::Candies) {
            auto* candy = eng::FindObjectOfType<CandySelect>(true);
            BottleItem* bottle = gm->_bottleSelect->GetSelected();
            auto* walls = bottle ? bottle->GetComponent<BottleColliders>() : nullptr;
            counted = candy ? candy->CountedCount() : -1;
            if (candy && walls)
                for (const eng::Ref<eng::GameObject>& c : candy->GetCandies()) inside += walls->Holds(c->transform()->position(), 0.03f);
            if (candy && bottle)
                for (const eng::Ref<eng::GameObject>& c : candy->GetCandies()) countedSize.push_back(SizeInBottle(c->transform(), bottle));
        }
        if (last == Stage::Shake) {
            auto* shake = eng::FindObjectOfType<Shake>(true);
            BottleItem* bottle = gm->_bottleSelect->GetSelected();
            kept = shake ? static_cast<int>(shake->GetKeep().size()) : -1;
            mixed = bottle ? bottle->GetMixFactor() : 0.0f;
            levelBottle = bottle;
            if (shake) keptCandies = shake->GetKeep();
            if (bottle)
                for (const auto& k : keptCandies) shakenSize.push_back(SizeInBottle(k.get(), bottle));
        }
        last = now;
    }
    EXPECT_EQ(bot.exitStatus(), 0);
    EXPECT_EQ(bot.levelsDone(), 1);
    EXPECT_EQ(counted, 35);
    EXPECT_EQ(inside, 35) << "every counted candy lies in the glass";
    EXPECT_GE(kept, 3);
    EXPECT_FLOAT_EQ(mixed, 1.0f);
    ASSERT_FALSE(countedSize.empty());
    ASSERT_EQ(shakenSize.size(), static_cast<size_t>(kept));
    EXPECT_EQ(endingSize.size(), shakenSize.size()) << "the kept candies ride into the ending in the bottle";
    const float size = countedSize.front();
    for (float s : countedSize) EXPECT_NEAR(s, size, size * 1e-3f);
    for (float s : shakenSize) EXPECT_NEAR(s, size, size * 1e-3f) << "a kept candy keeps its size through the shake";
    for (float s : endingSize) EXPECT_NEAR(s, size, size * 1e-3f) << "and into the ending";
    std::fclose(out);
    std::fclose(err);
}
