// The squeeze and its scoring: the score table, stars and coins; the in-scene squeeze's
// drain, its candy copies on the rope, and the level's end paid once.
#include <gtest/gtest.h>

#include <memory>

#include "content/squeeze_set.h"
#include "engine/anim/anim.h"
#include "engine/render/meshgen/meshgen.h"
#include "engine/render/scene/scene_render.h"
#include "game/flow.h"
#include "game/game_manager.h"
#include "game/stages/squeeze/squeeze.h"
#include "services/audio/audio_manager.h"
#include "support/game_world.h"
#include "template/save/save_data.h"
#include "tests/engine/particles_alloc.h"

using namespace Tessary::HyperCasual;
using namespace Tessary::HyperCasual::Glacimel;

namespace {

// Each candy kind is ordered with an amount of 5, while syrups carry just their id. Amounts
// produced below 5 still count as present in the score table.
OrderData Order(std::vector<std::string> candies, std::vector<std::string> syrups) {
    OrderData o;
    for (auto& c : candies) o.Candies.push_back({CandyData{c}, 5});
    for (auto& s : syrups) o.Syrups.push_back({SyrupData{s}});
    return o;
}

// The expected scores fit 100 less 60 times the missing share of candy kinds, less 60 times the
// missing share of syrups. One of three candies missing costs 20 and gives 80; one candy and one
// syrup both missing give -20, which is raised to 10. One of seven missing gives about 91.4, which
// becomes 100. A part with nothing ordered costs nothing.
TEST(SqueezeScore, TableOfOrders) {
    const OrderData three = Order({"candies.a", "candies.b", "candies.c"}, {"syrup.x"});
    const StageStats poured{{"syrup.x", 40}};
    struct Case {
        const char* what;
        OrderData order;
        StageStats candies, syrups;
        int level;
        bool bonus;
        int score;
    };
    const Case cases[] = {
        {"all there", three, {{"candies.a", 1}, {"candies.b", 1}, {"candies.c", 9}}, poured, 3, false, 100},
        {"one of three missing", three, {{"candies.a", 12}, {"candies.b", 1}}, poured, 3, false, 80},
        {"three of three missing", three, {}, poured, 3, false, 40},
        {"level 1 never loses", three, {}, {}, 1, false, 100},
        {"level 2 never loses", three, {}, {}, 2, false, 100},
        {"bonus never loses", three, {}, {}, 5, true, 100},
        {"never below 10 (raw −20)", Order({"candies.a"}, {"syrup.x"}), {}, {}, 3, false, 10},
        {"amounts and extra kinds do not count", Order({"candies.a"}, {}), {{"candies.a", 1}, {"candies.z", 30}}, {}, 4,
         false, 100},
        {"above 90 rounds to 100", Order({"candies.a", "candies.b", "candies.c", "candies.d", "candies.e", "candies.f",
                                          "candies.g"},
                                         {}),
         {{"candies.a", 1}, {"candies.b", 1}, {"candies.c", 1}, {"candies.d", 1}, {"candies.e", 1}, {"candies.f", 1}}, {}, 3,
         false, 100},
        {"two of three syrups missing", Order({}, {"syrup.x", "syrup.y", "syrup.z"}), {}, poured, 3, false, 60},
    };
    for (const Case& c : cases) EXPECT_EQ(OrderScore(c.order, c.candies, c.syrups, c.level, c.bonus), c.score) << c.what;
}

TEST(SqueezeScore, StarsAndCoins) {
    struct Case {
        int score;
        bool special;
        int stars, coins;
    };
    // The scores sit on both sides of the star limits: 49 and 50, 69 and 70. Coins are half the
    // score with halves rounded up, so 49 gives 24.5 and pays 25. A special level pays five times
    // as much, 250 instead of 50.
    for (const Case c : {Case{49, false, 1, 25}, Case{50, false, 2, 25}, Case{69, false, 2, 35}, Case{70, false, 3, 35},
                         Case{100, false, 3, 50}, Case{100, true, 3, 250}, Case{10, false, 1, 5}}) {
        EXPECT_EQ(ScoreStars(c.score), c.stars) << c.score;
        EXPECT_EQ(ScoreCoins(c.score, c.special), c.coins) << c.score << (c.special ? " special" : "");
    }
}

// The figures the candy and syrup stages leave for the scoring.
class StatsCandies : public CandyStage {
public:
    // Public, so that a test can set the figures before Show and change them afterwards to prove
    // that the squeeze works from its own copy.
    StageStats stats;
    int extra = 0;
    bool Show() override { return true; }
    void Hide() override {}
    std::vector<eng::Ref<eng::GameObject>> GetCandies() const override { return {}; }
    void KillTrigger() override {}
    StageStats GetStats() const override { return stats; }
    int GetExtra() const override { return extra; }
};

// The syrup counterpart of the candy stub: it shows nothing and hands back whatever figures the
// test stored.
class StatsSyrup : public SyrupStage {
public:
    StageStats stats;
    void Show(BottleItem*) override {}
    void Hide() override {}
    StageStats GetStats() const override { return stats; }
};

// The fixture joins a real squeeze set and stage manager to stub candy and syrup stages, with a
// null render device. One kept candy, made from a registered prefab, is what the squeeze shrinks
// and copies.
class SqueezeStageTest : public testing_support::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        // The renderer has to be current before the squeeze set is built and the candy
        // instantiated, because the prefab below takes its mesh, shader and material from
        // Renderer::Current().
        renderer = std::make_unique<eng::Renderer>(eng::CreateNullRenderDevice());
        eng::Renderer::SetCurrent(renderer.get());
        eng::Engine::SetInputSource(&input);
        eng::Prefabs::Register("TestCandy", [](eng::Transform* parent) {
            eng::GameObject* go = eng::GameObject::Create("TestCandy", parent);
            auto* r = go->AddComponent<eng::MeshRenderer>();
            r->mesh = eng::Renderer::Current()->CreateMesh(eng::meshgen::Sphere(0.03f, 8, 4), "candy");
            r->materials = {eng::Renderer::Current()->CreateMaterial(eng::Renderer::Current()->FindShader("Toon"))};
            // The tag is here so that a test can prove the copies on the rope do not carry it.
            go->AddComponent<SfxTag>();
            return go;
        });
        // The batch lives until SetUp returns, so it covers the flow, the manager with its stages,
        // the squeeze set and the kept candy.
        eng::ActivationBatch batch;
        flow = eng::GameObject::Create("Flow")->AddComponent<Flow>();
        flow->IsHeadless = true;
        eng::GameObject* root = eng::GameObject::Create("GameManager");
        candies = root->AddComponent<StatsCandies>();
        syrup = root->AddComponent<StatsSyrup>();
        root->AddComponent<GameManager>();
        squeeze = Tessary::Content::BuildSqueezeSet(root->transform());
        kept = eng::Prefabs::Instantiate("TestCandy");
        // A scale other than 1 makes the copy's size telling: 0.9 of 2.0 is 1.8, which a fixed
        // size of 0.9 would miss.
        kept->transform()->SetLocalScale(eng::Vector3(2.0f));
    }
    void TearDown() override {
        // The order matters: the world goes first, as its objects use meshes and materials of the
        // renderer, then the render system lets go of the pointer one test installs, and only then
        // is the renderer freed.
        GameWorld::TearDown();
        eng::RenderSystem::Uninstall();
        renderer.reset();
    }

    // Shows the squeeze and waits for it to take a finger (cap off, then ready).
    void ShowAndWait() {
        squeeze->Show(nullptr, {kept->transform()});
        // A failed assertion in here leaves just this helper, not the calling test. The limit is
        // 120 frames, two seconds.
        ASSERT_TRUE(eng::Engine::RunUntil([this] { return !squeeze->onHold(); }, 120));
    }
    // The finger stays down when this returns, so time run afterwards goes on squeezing until
    // Release.
    void Hold(int frames) {
        input.Down({270.0f, 480.0f});
        eng::Engine::RunFrames(frames);
    }
    void Release(int frames) {
        input.Up({270.0f, 480.0f});
        eng::Engine::RunFrames(frames);
    }

    std::unique_ptr<eng::Renderer> renderer;
    eng::ScriptedInputSource input;
    Flow* flow = nullptr;
    StatsCandies* candies = nullptr;
    StatsSyrup* syrup = nullptr;
    Squeeze* squeeze = nullptr;
    eng::GameObject* kept = nullptr;
};

TEST_F(SqueezeStageTest, LiftingTheFingerHalfWayDrainsInThreeQuartersOfASecond) {
    ShowAndWait();
    // Ninety squeezing frames are 1.5 seconds and give a progress of one half, so a full squeeze
    // takes 3 seconds. Emptying that half in 0.75 seconds means the drain runs twice as fast as
    // the fill.
    Hold(91); // the press frame itself does not squeeze
    EXPECT_NEAR(squeeze->progress(), 0.5f, 0.01f);
    // The two waits bracket the end of the drain: 43 frames are about 0.717 seconds and 46 are
    // about 0.767.
    Release(43);
    EXPECT_GT(squeeze->t(), 0.0f) << "still draining after 0.72 s";
    eng::Engine::RunFrames(3);
    EXPECT_FLOAT_EQ(squeeze->t(), 0.0f) << "empty after 0.75 s";
    EXPECT_FALSE(squeeze->done());
}

TEST_F(SqueezeStageTest, AFingerHeldOnFromTheFreezerSqueezesAndLiftedAtOnceLeavesTheHint) {
    // The press comes before Show, so the stage meets a finger that is already down and gets no
    // new press of its own.
    input.Down({270.0f, 480.0f});
    ShowAndWait();
    ASSERT_TRUE(squeeze->_holdTutorial);
    Release(2);
    EXPECT_TRUE(squeeze->_holdTutorial->activeSelf()) << "lifted at once: the hold hint stays";
    Hold(30);
    EXPECT_GT(squeeze->progress(), 0.0f);
    EXPECT_FALSE(squeeze->_holdTutorial->activeSelf()) << "a fresh hold takes the hint away";
}

TEST_F(SqueezeStageTest, CandyCopiesRideTheRopeOnlyAtNewHighsAndAtMostEveryFortyMilliseconds) {
    ShowAndWait();
    input.Down({270.0f, 480.0f});
    float lastCopyAt = -1.0f;
    int copies = 0;
    for (int f = 0; f < 60; ++f) {
        eng::Engine::Step();
        if (squeeze->candyCopies() != copies) {
            EXPECT_EQ(squeeze->candyCopies(), copies + 1) << "one copy per frame at most";
            // The gap is measured in squeeze time, which only rises here because the finger stays
            // down. A frame is about 0.0167 seconds, so 0.04 works out as three frames, 0.05
            // seconds, between copies. The small allowance covers float rounding.
            if (lastCopyAt >= 0.0f) EXPECT_GE(squeeze->t() - lastCopyAt, 0.04f - 1e-4f);
            lastCopyAt = squeeze->t();
            copies = squeeze->candyCopies();
        }
    }
    ASSERT_GT(copies, 5);
    // Drain and squeeze back up to the old top: no copy below it.
    Release(20);
    const float top = lastCopyAt;
    input.Down({270.0f, 480.0f});
    // Stopping 0.02 below the old top leaves room for one frame: the last step starts under top -
    // 0.02 and adds about 0.0167, so it still ends below the top, where no copy is due.
    while (squeeze->t() < top - 0.02f) {
        eng::Engine::Step();
        EXPECT_EQ(squeeze->candyCopies(), copies) << "at t " << squeeze->t();
    }
    // A copy is a silent look-alike pinned to a rope bone.
    std::vector<eng::ParentConstraint*> pins = eng::FindObjectsOfType<eng::ParentConstraint>();
    // Copies are made in advance when the squeeze shows, so constraints not yet in use are
    // filtered out before the count is compared.
    std::erase_if(pins, [](const eng::ParentConstraint* c) { return !c->isActiveAndEnabled() || !c->constraintActive; });
    ASSERT_EQ(static_cast<int>(pins.size()), copies);
    const eng::Transform* bone = pins[0]->GetSource(0).sourceTransform.get();
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->parent(), squeeze->rig().front()->parent()) << "a bone of the rope";
    EXPECT_EQ(pins[0]->GetComponent<SfxTag>(), nullptr);
    // The kept candy has shrunk by now, so 1.8 also shows that the copy's size comes from the
    // starting scale and not the present one.
    EXPECT_NEAR(pins[0]->transform()->localScale().x, 1.8f, 1e-4f) << "0.9 of the kept candy's size at the start";
    ASSERT_NE(pins[0]->GetComponent<eng::MeshRenderer>(), nullptr);
    EXPECT_EQ(pins[0]->GetComponent<eng::MeshRenderer>()->mesh, kept->GetComponent<eng::MeshRenderer>()->mesh);
    const eng::Vector3 offset = pins[0]->GetTranslationOffset(0);
    EXPECT_LE(std::fabs(offset.x), 0.13f);
    EXPECT_EQ(offset.y, 0.0f);
    EXPECT_LT(kept->transform()->localScale().x, 2.0f) << "the kept candy shrinks while squeezing";
}

TEST_F(SqueezeStageTest, TheEndPaysAndCountsOnceHoweverOftenDoneIsRaised) {
    GameData::LevelUp();
    GameData::LevelUp(); // level 3: the score counts
    OrderManager::Order = Order({"candies.a", "candies.b", "candies.c"}, {"syrup.x"});
    // Candy c is missing, one kind of three, so the score is 100 - 20 = 80 and the base pay is 40
    // coins. The four extra candies add 4 * 5 = 20, which makes the 60 checked below.
    candies->stats = {{"candies.a", 20}, {"candies.b", 15}};
    candies->extra = 4;
    syrup->stats = {{"syrup.x", 300}};
    ShowAndWait();
    // The stages' figures are copied at Show: later changes (or the stages going) do not count.
    candies->stats.clear();
    EXPECT_EQ(squeeze->GetScore(), 80);
    const int coinsBefore = Currency::Coins();
    // A full squeeze needs 3 seconds, or 180 frames after the press, so 200 frames leave a margin.
    Hold(200);
    ASSERT_TRUE(squeeze->done());
    Release(130); // _NextLevel 2 s after the end
    EXPECT_EQ(squeeze->lastStars(), 3);
    EXPECT_EQ(squeeze->lastCoins(), 40);
    EXPECT_EQ(Currency::Coins() - coinsBefore, 60) << "40 + 5 per extra candy";
    EXPECT_EQ(Challenges::GetDataValue("candies.a"), 20);
    EXPECT_EQ(Challenges::GetDataValue("syrup.x"), 300);
    squeeze->Done();
    squeeze->Done();
    EXPECT_EQ(Currency::Coins() - coinsBefore, 60) << "paid once";
    EXPECT_EQ(Challenges::GetDataValue("candies.a"), 20) << "counted once";
    EXPECT_EQ(publisher().Named("miniLevelCompleted").size(), 1u);
}

// Squeezing frames — the rope re-posed, candy copies pinned at each new high, the kept
// candies shrinking — allocate nothing: the copies were made when the squeeze showed.
TEST_F(SqueezeStageTest, SqueezingFramesThatPinCandyCopiesAllocateNothing) {
    eng::RenderSystem::Install(renderer.get()); // frames are drawn, through the null device
    ShowAndWait();
    input.Down({270.0f, 480.0f});
    // These frames run before counting starts, so whatever the first press and the first drawn
    // frames allocate is left out.
    eng::Engine::RunFrames(10);
    const int before = squeeze->candyCopies();
    eng::test::StartCountingAllocations();
    eng::Engine::RunFrames(60);
    // The count is stopped while the argument is evaluated, before the check itself could allocate
    // for a failure message.
    EXPECT_EQ(eng::test::StopCountingAllocations(), 0);
    // Without this a squeeze that pinned nothing would pass too. At one copy every three frames,
    // 60 frames give about 20.
    EXPECT_GE(squeeze->candyCopies() - before, 15) << "copies were pinned while counting";
}

// Level 2 pays a full score whatever is missing; the level is raised by the payment, and
// the score read afterwards must still be the one the stars and coins came from.
TEST_F(SqueezeStageTest, TheScoreReadAfterTheLevelIsTheOnePaid) {
    GameData::LevelUp(); // level 2
    // Nothing of this order is delivered, as the stubs hold no figures. Scored again at level 3 it
    // would lose 60 for candies and 60 for syrup and end at 10, so the 100 below tells the two
    // levels apart.
    OrderManager::Order = Order({"candies.a", "candies.b", "candies.c"}, {"syrup.x"});
    ShowAndWait();
    Hold(200);
    Release(130);
    ASSERT_EQ(squeeze->lastStars(), 3);
    EXPECT_EQ(GameData::Level(), 3) << "the win raised the level";
    EXPECT_EQ(squeeze->lastScore(), 100);
    EXPECT_EQ(squeeze->GetScore(), 100) << "scored at level 2, not at the level now stored";
}

} // namespace
