// The reward reveal: fill steps by the gap to the previous reward, the button, the
// percent text, the silhouette swap, claims, skips and videos, once per set-up.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/prefs/prefs.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "game/order_manager.h"
#include "services/ads/zelto_manager.h"
#include "support/game_world.h"
#include "template/data/records.h"
#include "template/save/save_data.h"
#include "template/screens/reward_reveal.h"
#include "template/screens/reward_ui.h"

using namespace Tessary::HyperCasual;
using Template::LevelRewardData;
using Template::RewardReveal;
using Template::RewardType;
using eng::PlayerPrefs;

namespace {

// Builds a reward reveal by hand on a null render device, with a one-mesh model as the reward, and
// runs it in frames of a sixtieth of a second. The saved level, the reward's level and the
// previous reward's level decide how far the bar fills, and a full bar decides whether a claim
// grants the reward. Three counters record what the reveal reports: the end of a fill, a fill that
// reached the top, and the call to move on. The same reveal can be set up again, so tests that
// measure a second fill clear the counters first.
class Reveal : public testing_support::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        // The renderer comes first because both materials are created from it, and the prefab
        // below hands one of them to the model.
        renderer_ = std::make_unique<eng::Renderer>(eng::CreateNullRenderDevice());
        eng::Renderer::SetCurrent(renderer_.get());
        eng::RenderSystem::Install(renderer_.get());
        own_ = renderer_->CreateMaterial(renderer_->FindShader(eng::kShaderToon), "own");
        silhouette_ = renderer_->CreateMaterial(renderer_->FindShader(eng::kShaderUnlit), "silhouette");
        // A model made from this prefab carries own_, which gives the silhouette swap a known
        // material to put back. The function keeps a pointer to the fixture, so TearDown has to
        // clear the registry.
        eng::Prefabs::Register("reward.test", [this](eng::Transform* parent) {
            auto* go = eng::GameObject::Create("Model", parent);
            auto* r = go->AddComponent<eng::MeshRenderer>();
            r->materials = {own_};
            return go;
        });
        // The claim and video tests go through the ads, so their manager has to exist in the
        // scene.
        eng::GameObject::Create("Ads")->AddComponent<ZeltoManager>();
        auto* root = eng::GameObject::Create("RewardReveal");
        eng::GameObject::Create("Stage", root->transform());
        reveal = root->AddComponent<RewardReveal>();
        reveal->sillhouetteMat = silhouette_;
        auto text = [root](const char* name) {
            return eng::GameObject::Create<eng::ui::RectTransform>(name, root->transform())->AddComponent<eng::ui::Text>();
        };
        reveal->UI_percentText = text("Percent");
        reveal->UI_itemName = text("Name");
        reveal->UI_title = text("Title");
        auto* button = eng::GameObject::Create<eng::ui::RectTransform>("Button", root->transform());
        reveal->_buttonText = eng::GameObject::Create<eng::ui::RectTransform>("Caption", button->transform())->AddComponent<eng::ui::Text>();
        reveal->_ads = {eng::GameObject::Create("Video", button->transform())};
        // endEvent comes when a fill stops, wherever that is; finishEvent comes only when it stops
        // at the top.
        reveal->endEvent.Add([this] { ++ends; });
        reveal->finishEvent.Add([this] { ++finishes; });
    }
    // The order matters: the engine's objects go while the renderer still exists, then the render
    // system lets go of it, and only then is it destroyed. The prefabs are cleared because their
    // function points into this fixture.
    void TearDown() override {
        eng::Engine::Shutdown();
        eng::RenderSystem::Uninstall();
        renderer_.reset();
        eng::Prefabs::Clear();
        GameWorld::TearDown();
    }

    static LevelRewardData Reward(int level, std::string id = "bottles.heart", RewardType type = RewardType::Unlock) {
        LevelRewardData r;
        r.Level = level;
        r.Type = type;
        r.RewardId = std::move(id);
        // An unlock gives one item and the other types give 100, the amount the currency test
        // looks for.
        r.RewardAmount = type == RewardType::Unlock ? 1 : 100;
        r.RewardPrefab = eng::PrefabRef("reward.test");
        return r;
    }
    // Sets the track position up, then the reveal; runs until the fill ends. Answers its seconds.
    float Show(const LevelRewardData& r, int position, int lastLevel) {
        // Saved before Setup, which works out the fill from this level.
        PlayerPrefs::SetInt("GameData::Level", position);
        reveal->Setup(&r, lastLevel, [this] { ++dones; });
        return FramesUntilTheFillEnds() / 60.0f;
    }
    // Counts frames until endEvent has come, so it answers 0 at once when ends is still set from
    // an earlier fill. The cap of 400 frames, over six seconds, turns a fill that never ends into
    // a failed check instead of a hang.
    int FramesUntilTheFillEnds() {
        int frames = 0;
        while (ends == 0 && frames < 400) frames += eng::Engine::RunFrames(1);
        return frames;
    }
    eng::MeshRenderer* Model() { return eng::FindObjectOfType<eng::MeshRenderer>(); }
    std::string Button() const { return reveal->_buttonText->text(); }
    std::string Percent() const { return reveal->UI_percentText->text(); }

    RewardReveal* reveal = nullptr;
    int ends = 0, finishes = 0, dones = 0;
    eng::MaterialHandle own_, silhouette_;

private:
    std::unique_ptr<eng::Renderer> renderer_;
};

} // namespace

TEST_F(Reveal, FillStepsFollowTheGapToThePreviousReward) {
    struct Case {
        int position, rewardLevel, lastLevel;
        const char* button;
        float start, end, seconds;
    };
    // The gap is the reward's level less the previous one's, and each level fills one part of it.
    // On level 7 with rewards at 5 and 10, the bar runs from 1/5 to 2/5; on level 10 it runs from
    // 4/5 to full. Twenty levels after the last reward, it starts at 19/20. The time follows the
    // size of the step: half a second for that last twentieth, a second and a half for a whole
    // bar, and two seconds on the first levels.
    const Case cases[] = {
        {7, 10, 5, "Continue", 0.2f, 0.4f, 1.0f},  // rewards at 5 and 10, on level 7
        {10, 10, 5, "Claim", 0.8f, 1.0f, 1.0f},    // ... and on level 10
        {4, 4, 2, "Claim", 0.5f, 1.0f, 1.0f},      // two levels after the previous one
        {21, 21, 1, "Claim", 0.95f, 1.0f, 0.5f},   // twenty levels after
        {6, 6, 5, "Claim", 0.0f, 1.0f, 1.5f},      // right after
        {1, 1, 0, "Claim", 0.0f, 1.0f, 2.0f},      // the first levels start at 0 %
        {2, 2, 1, "Claim", 0.0f, 1.0f, 2.0f},
        {5, 5, 5, "Claim", 0.0f, 1.0f, 1.5f},      // a gap of 0 is one step, never a division by 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.position << ", reward at " << c.rewardLevel);
        // The reveal is shared by all the cases, so the counters must start at 0 or the wait below
        // would answer at once.
        ends = finishes = dones = 0;
        const LevelRewardData r = Reward(c.rewardLevel);
        PlayerPrefs::SetInt("GameData::Level", c.position);
        reveal->Setup(&r, c.lastLevel, [] {});
        EXPECT_EQ(Button(), c.button);
        // Read before any frame runs, so this is the fill that Setup itself chose.
        EXPECT_NEAR(reveal->progression, c.start, 1e-4f);
        // The tolerance of 0.05 s is three frames.
        EXPECT_NEAR(FramesUntilTheFillEnds() / 60.0f, c.seconds, 0.05f);
        EXPECT_NEAR(reveal->progression, c.end, 1e-4f);
        EXPECT_TRUE(std::isfinite(reveal->progression));
        // A fill that stops short must not report that the reward was reached.
        EXPECT_EQ(finishes, c.end >= 1.0f ? 1 : 0);
    }
}

TEST_F(Reveal, ThePercentTextIsTheSignThenTheNumber) {
    const LevelRewardData r = Reward(10);
    Show(r, 7, 5);
    EXPECT_EQ(Percent(), "%40");
}

TEST_F(Reveal, TheModelIsASilhouetteUntilFullAndThenGetsItsOwnMaterialsBack) {
    const LevelRewardData r = Reward(10);
    PlayerPrefs::SetInt("GameData::Level", 10);
    // Set up directly and not through Show, which would run the fill to its end and leave no
    // silhouette to look at.
    reveal->Setup(&r, 5, [] {});
    ASSERT_NE(Model(), nullptr);
    EXPECT_EQ(Model()->materials.front(), silhouette_);
    // Its own material sets no colour: the silhouette fills white (never black), tinted
    // by the vertex colours the toon shader paints with.
    const eng::PropertySet& fill = Model()->GetPropertyBlock();
    EXPECT_EQ(fill.GetColor(eng::PropertyToID("_FillColor")), eng::Color::White());
    EXPECT_EQ(fill.GetFloat(eng::PropertyToID("_VertexTint")), 1.0f);
    eng::Engine::RunUntil([this] { return ends > 0; }, 400);
    // The swap back comes with the end of a full bar, without waiting for a claim.
    EXPECT_EQ(Model()->materials.front(), own_);
    EXPECT_EQ(RewardReveal::LastReward, "bottles.heart");
}

TEST_F(Reveal, APartialRewardStaysASilhouetteAndAContinueGrantsNothing) {
    const LevelRewardData r = Reward(10);
    Show(r, 7, 5);
    EXPECT_EQ(Model()->materials.front(), silhouette_);
    EXPECT_EQ(finishes, 0);
    EXPECT_EQ(reveal->UI_title->text(), "NEXT REWARD");
    // On a step that grants nothing, the same button asks for an interstitial instead, and moving
    // on is left to its continuation.
    reveal->Claim();
    EXPECT_EQ(Items::GetItems("bottles.heart"), 0);
    EXPECT_EQ(dones, 1) << "the interstitial's continuation moves on";
    EXPECT_TRUE(Logged("#### RewardReveal:: Claim: ShowInterstitial location: postLevelWin"));
}

TEST_F(Reveal, AReachedRewardIsGrantedOnceHoweverOftenClaimIsPressed) {
    const LevelRewardData r = Reward(10);
    Show(r, 10, 5);
    reveal->Claim();
    // The second press must neither add a second item nor call the continuation again.
    reveal->Claim();
    EXPECT_EQ(Items::GetItems("bottles.heart"), 1);
    EXPECT_EQ(dones, 1);
    // A skip after the claim must not mark the granted reward as skipped.
    reveal->Skip();
    EXPECT_EQ(PlayerPrefs::GetString("SkippedRewards", ""), "");
}

TEST_F(Reveal, CurrencyRewardsPayTheirAmount) {
    // A currency reward needs no item id; its name on screen is made from the amount.
    const LevelRewardData coins = Reward(9, "", RewardType::Coins);
    const int before = Currency::Coins();
    Show(coins, 9, 8);
    EXPECT_EQ(reveal->itemName, "+100");
    EXPECT_EQ(reveal->UI_title->text(), "BONUS!");
    reveal->Claim();
    EXPECT_EQ(Currency::Coins(), before + 100);
}

TEST_F(Reveal, ASpecialOrderRewardIsAlwaysGranted) {
    LevelRewardData special = Reward(20, "bottles.special.queen");
    special.Special = "queen";
    // By the gap, level 3 would fill only 1/18 of the way from 2 to 20. A special order ignores
    // the gap, so the bar fills completely and the claim grants the bottle.
    Show(special, 3, 2);
    EXPECT_EQ(Button(), "Claim");
    EXPECT_NEAR(reveal->progression, 1.0f, 1e-4f);
    reveal->Claim();
    EXPECT_EQ(Items::GetItems("bottles.special.queen"), 1);
}

TEST_F(Reveal, SkippingRecordsTheIdOnceAndGrantsNothing) {
    const LevelRewardData r = Reward(6, "tools.nitrogen");
    // The trailing commas stand for empty entries. They are dropped when the list is written
    // again, and the new id follows the one that was there.
    PlayerPrefs::SetString("SkippedRewards", "candies.ring,,");
    // Two openings with two skips each: the id is recorded once in total, but each opening moves
    // on once. Since ends is not cleared, the second Show returns without running a frame, so that
    // skip comes while the bar is still at its start.
    for (int opening = 0; opening < 2; ++opening) {
        Show(r, 6, 5);
        reveal->Skip();
        reveal->Skip();
    }
    EXPECT_EQ(PlayerPrefs::GetString("SkippedRewards", ""), "candies.ring,tools.nitrogen");
    EXPECT_EQ(Items::GetItems("tools.nitrogen"), 0);
    EXPECT_EQ(dones, 2);
}

TEST_F(Reveal, AVideoRewardShowsItsBadgeOnlyWhenReachedAndIsGrantedWhenWatched) {
    LevelRewardData rv = Reward(10, "bottles.star");
    rv.RV = true;
    Show(rv, 7, 5);
    EXPECT_FALSE(reveal->_ads[0]->activeSelf()) << "no video for a step that grants nothing";
    EXPECT_FALSE(reveal->NeedsVideo());
    // Without this the second Show would return at once, before the bar is full.
    ends = 0;
    Show(rv, 10, 5);
    EXPECT_TRUE(reveal->_ads[0]->activeSelf());
    ASSERT_TRUE(reveal->NeedsVideo());
    reveal->WatchRV(); // the recording ads finish at once
    // Gives the finished video two frames to be reported back, after which the reward is granted
    // and the badge goes.
    eng::Engine::RunFrames(2);
    EXPECT_EQ(Items::GetItems("bottles.star"), 1);
    EXPECT_FALSE(reveal->_ads[0]->activeSelf());
}

TEST_F(Reveal, AutoProgressClaimsAfterTwoPointSevenSeconds) {
    const LevelRewardData r = Reward(10);
    Show(r, 10, 5);
    reveal->AutoProgress();
    // 150 frames are 2.5 s and the 20 after them make 2.83 s, one on each side of the 2.7 s. The
    // fill is already over, so the time runs from the AutoProgress call.
    eng::Engine::RunFrames(150);
    EXPECT_EQ(Items::GetItems("bottles.heart"), 0);
    eng::Engine::RunFrames(20);
    EXPECT_EQ(Items::GetItems("bottles.heart"), 1);
}

TEST_F(Reveal, TheRewardPopupGrantsOncePerOpening) {
    auto* popup = eng::GameObject::Create("RewardUI")->AddComponent<Template::RewardUI>();
    int after = 0;
    const int before = Currency::Coins();
    popup->Open("icon.coins", RewardType::Coins, "", 75, [&] { ++after; });
    popup->Claim();
    // The second claim of the same opening must pay nothing and must not run the callback again.
    popup->Claim();
    EXPECT_EQ(Currency::Coins(), before + 75);
    EXPECT_EQ(after, 1);
    // A new opening can be claimed again, and this one goes without a callback.
    popup->Open("icon.x", RewardType::Unlock, "stencil.dots", 1);
    popup->Claim();
    EXPECT_EQ(Items::GetItems("stencil.dots"), 1);
    // A type the popup does not know is refused while opening, before there is anything to claim.
    EXPECT_THROW(popup->Open("", static_cast<RewardType>(7), "", 1), std::invalid_argument);
}

TEST_F(Reveal, ThePreviewShowsASpecialOrdersTwoRewardsOrNothing) {
    auto* row = eng::GameObject::Create<eng::ui::RectTransform>("Preview");
    auto* show = row->AddComponent<Template::RewardShow>();
    // Gives each of the two fields a template image of its own. The preview copies these and keeps
    // the originals hidden, so they still count as children of the row.
    for (auto* templ : {&show->_icon, &show->_syrup})
        *templ = eng::GameObject::Create<eng::ui::RectTransform>("Template", row->transform())->AddComponent<eng::ui::Image>();
    // Switching the row off and on makes it work out the preview again for the order and level set
    // just before.
    auto reshow = [&] {
        row->SetActive(false);
        row->SetActive(true);
        eng::Engine::RunFrames(1); // copies of the last showing go at the end of the frame
    };
    Glacimel::OrderManager::Prefab = eng::PrefabRef("Special_Queen");
    reshow();
    EXPECT_EQ(show->shown(), 2);
    // The two templates plus one copy for each of the two rewards.
    EXPECT_EQ(row->transform()->childCount(), 4);
    EXPECT_FALSE(show->_icon->gameObject()->activeSelf());

    Glacimel::OrderManager::Prefab = eng::PrefabRef("Granny");
    PlayerPrefs::SetInt("GameData::Level", 3); // many rewards ahead: not a pair
    reshow();
    EXPECT_EQ(show->shown(), 0);
    EXPECT_EQ(row->transform()->childCount(), 2) << "only the templates stay";

    PlayerPrefs::SetInt("GameData::Level", 44); // the gems at 45 and the coins at 50
    reshow();
    // An ordinary customer gets a preview too when a pair of rewards lies close ahead.
    EXPECT_EQ(show->shown(), 2);

    // The menu shows the preview before it picks the customer: a special chosen while it
    // shows gets its own rewards.
    PlayerPrefs::SetInt("GameData::Level", 3);
    Glacimel::OrderManager::Prefab = eng::PrefabRef("Granny");
    reshow();
    ASSERT_EQ(show->shown(), 0);
    Glacimel::OrderManager::Prefab = eng::PrefabRef("Special_Queen");
    // The row is left switched on here, so it has to notice the new order by itself while frames
    // run.
    eng::Engine::RunFrames(2);
    EXPECT_EQ(show->shown(), 2);
    EXPECT_EQ(row->transform()->childCount(), 4);
}
