// The swap from the gameplay scene to the ending in the whole game: a level played to its
// gameplay scene, then a stage carrying the level's bottle swaps to the ending under the
// screen-cut still. The bottle arrives whole in the customer's hands, her mouth holds its
// tube, the overlay is gone, and the score picks the reaction (49 pukes, 50 takes a photo).
#include <gtest/gtest.h>

#include "engine/prefs/prefs.h"
#include "game/bottle/bottle_item.h"
#include "game/characters/character_targets.h"
#include "game/data/data.h"
#include "game/game_manager.h"
#include "game/stages/ending/ending.h"
#include "game/stages/ending/ending_swap.h"
#include "game/stages/ending/hands_target.h"
#include "support/shell_world.h"

namespace {

using namespace Tessary::HyperCasual::Glacimel;

class SwapHost : public eng::Behaviour {};

class EndingSwapTest : public testing_support::ShellWorld, public ::testing::WithParamInterface<int> {
protected:
    // A regular level up to its gameplay scene; answers the stage object made there.
    eng::GameObject* PlayToTheGameplayScene() {
        eng::PlayerPrefs::SetInt("FirstRunFlag", 0);
        eng::PlayerPrefs::SetInt("GameData::Level", 3);
        for (const char* k : {"FirstTimeEverRateUs", "FirstTimeEverTruck", "FirstTimeEver"}) eng::PlayerPrefs::SetInt(k, 1);
        Launch();
        EXPECT_TRUE(Tap("Play", 10));
        EXPECT_TRUE(eng::Engine::RunUntil([] { return eng::FindObjectOfType<GameManager>() != nullptr; }, 900));
        eng::Engine::RunFrames(120);
        auto* gm = eng::FindObjectOfType<GameManager>();
        if (!gm) return nullptr;
        eng::GameObject* stage = eng::GameObject::Create("SwapStage", gm->transform());
        bottle = eng::Prefabs::Instantiate(Data::Bottles().front().Prefab.name(), gm->transform())->GetComponent<BottleItem>();
        return stage;
    }
    BottleItem* bottle = nullptr;
};

TEST_P(EndingSwapTest, TheBottleArrivesInHerHandsAndTheScorePicksTheReaction) {
    eng::GameObject* stage = PlayToTheGameplayScene();
    ASSERT_TRUE(stage && bottle);
    ASSERT_TRUE(EndingAvailable());
    eng::GameObject* glass = bottle->transform()->childCount() > 0 ? bottle->transform()->GetChild(0)->gameObject() : nullptr;
    const int children = bottle->transform()->childCount();

    auto result = std::make_shared<EndingSwapResult>();
    EndingSwap swap;
    swap.stage = stage->transform();
    swap.bottle = bottle;
    swap.score = GetParam();
    swap.candies = {"candies.bear"};
    auto* host = stage->AddComponent<SwapHost>();
    host->StartCoroutine(SwapToEnding(swap, result));
    ASSERT_TRUE(eng::Engine::RunUntil([&] { return result->ending != nullptr; }, 600));

    EXPECT_FALSE(eng::SceneManager::GetSceneByBuildIndex(2).IsValid()) << "the gameplay scene is gone";
    EXPECT_TRUE(eng::SceneManager::GetSceneByBuildIndex(3).IsValid());
    Ending* ending = result->ending.get();
    // The stage and the bottle came along, whole, and the bottle sits in her hands.
    EXPECT_TRUE(stage->transform()->IsChildOf(ending->transform()));
    ASSERT_TRUE(bottle);
    EXPECT_EQ(bottle->transform()->parent(), ending->BottleParent());
    EXPECT_EQ(bottle->transform()->childCount(), children - 1) << "only the tube position left the bottle";
    if (glass) EXPECT_TRUE(glass->transform()->IsChildOf(bottle->transform()));
    CharacterTargets* targets = ending->gameObject()->GetComponentInChildren<CharacterTargets>(true);
    ASSERT_TRUE(targets);
    EXPECT_EQ(bottle->GetTubePos()->parent(), targets->Tube());
    EXPECT_FALSE(ending->_standInBottle->activeSelf());
    for (HandsTarget* hand : ending->customerAnimator()->gameObject()->GetComponents<HandsTarget>())
        EXPECT_EQ(hand->target.get(), hand->Hand() == HandType::Right ? bottle->RightHand() : bottle->LeftHand());
    // The still is gone and ready for the next level.
    eng::Ref<eng::GameObject> cut = flow->GetScreenCutRef();
    ASSERT_TRUE(cut);
    EXPECT_FALSE(cut->activeSelf());
    EXPECT_EQ(cut->transform()->localScale(), eng::Vector3(1.0f));
    EXPECT_EQ(ending->puke(), GetParam() < 50);
    EXPECT_FALSE(Logged("Exception"));
}

INSTANTIATE_TEST_SUITE_P(Scores, EndingSwapTest, ::testing::Values(49, 50));

} // namespace
