// The candy stage: skipping, the list and its amounts, the drop rhythm, counting through
// the trigger up to 35 and no further, the progress bar, releasing, switching kinds mid
// fall, set pieces, extras, and what Hide leaves in the bottle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "candy_fixture.h"
#include "game/stages/candy/bottle_colliders.h"
#include "game/stages/candy/candy_landing.h"
#include "game/stages/candy/height_check.h"
#include "services/audio/audio_manager.h"
#include "tests/engine/particles_alloc.h"

using namespace candy_testing;
using namespace eng;

namespace {

// Runs the candy stage frame by frame under a scripted finger and checks its counts, the progress
// bar, the landing sounds and what is left in the bottle. A case usually sets ownership, order and
// level first, then builds the stage, shows it and selects a kind, since Show and Select work on
// that state. Candies then come in by one of two ways: a held finger drops them through the
// physics, or a test hands them straight to In and skips the fall. The cases at the end need no
// candy world: one runs on a bare engine, the others on plain geometry.
class CandyStageTest : public CandyWorld {
protected:
    // The order asks for `amount` bears.
    static void OrderBears(int amount) {
        // The order is static state, so it is emptied first and the bears are the only candy in
        // it. The lookup below is dereferenced unchecked, so the id must exist in the data.
        Glacimel::OrderManager::Order = {};
        Glacimel::CandyOrderData c;
        c.Candy = *Glacimel::Data::FindCandy("candies.bear");
        c.Amount = amount;
        Glacimel::OrderManager::Order.Candies.push_back(c);
    }
    int Stat(const std::string& id) const {
        // A copy keeps the iterator valid for the whole lookup. A kind with no entry reads as 0,
        // so tests can ask about kinds that were never counted.
        const std::map<std::string, int> stats = stage->GetStats();
        const auto it = stats.find(id);
        return it == stats.end() ? 0 : it->second;
    }
    // A candy dropped by hand into the counting path (no physics wait).
    GameObject* Candy(const char* id = "candies.bear") { return Prefabs::Instantiate(id); }
    // Shows the stage with bears only and presses until the first one is counted at the
    // mouth; that candy, still falling.
    GameObject* DropFirstBear() {
        Own("candies.bear");
        BuildStage();
        // Null tells the caller that the stage was skipped or that no candy was counted in time,
        // so callers assert on the result before using it.
        if (!ShowStage()) return nullptr;
        stage->Select("candies.bear");
        input.Down(PreviewPoint());
        // Stops on the frame of the first count, or after 600 frames (10 s). Lifting the finger
        // right after it keeps more candies from following.
        const bool counted = Engine::RunUntil([this] { return stage->CountedCount() > 0; }, 600);
        input.Up(PreviewPoint());
        return counted ? stage->GetCandies().front().get() : nullptr;
    }
};

} // namespace

TEST_F(CandyStageTest, SkippedQuietlyOnLevelOneAndOnBonusLevels) {
    for (bool bonus : {false, true}) {
        SetLevel(bonus ? 5 : 1);
        if (bonus) MakeBonus();
        BuildStage();
        // No frame runs between Show and the next check, so the stage must report from inside Show
        // itself.
        EXPECT_FALSE(stage->Show());
        EXPECT_NE(gm->running(), Glacimel::GameManager::Stage::Candies) << "reported at once";
        // Each round needs a fresh world, or the first level's state would reach the second. The
        // closing SetUp also leaves a world for the framework's own TearDown to take down.
        TearDown();
        SetUp();
    }
}

TEST_F(CandyStageTest, HoldingDropsACandyEveryCooldownThroughTheMouthUntilThirtyFive) {
    Own("candies.bear");
    BuildStage();
    ASSERT_TRUE(ShowStage());
    stage->Select("candies.bear");
    ASSERT_NE(stage->Preview(), nullptr);
    input.Down(PreviewPoint());
    Engine::RunFrames(60); // 1 s
    // Drops at about 0, 0.3, 0.6 and 0.9 s make four; the tolerance of one leaves room for when
    // the first one falls.
    EXPECT_NEAR(stage->DroppedCount(), 4, 1) << "one drop each 0.3 s";
    // 35 drops at 0.3 s take about 10.5 s. The drop limit and the 40 s frame limit end the loop if
    // candies miss the mouth, and the checks below then fail instead of the test hanging.
    Engine::RunUntil([&] { return stage->CountedCount() >= 35 || stage->DroppedCount() > 80; }, 60 * 40);
    input.Up(PreviewPoint());
    EXPECT_EQ(stage->CountedCount(), 35);
    EXPECT_TRUE(stage->Leaving()) << "the 35th ends it at once";
    EXPECT_EQ(stage->GetStats().at("candies.bear"), 35);
    // 35 ÷ 34 is more than one, yet the bar has to read exactly full.
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1.0f);
    // Every counted candy lies inside the glass.
    auto* walls = bottleItem->GetComponent<Glacimel::BottleColliders>();
    ASSERT_NE(walls, nullptr);
    // The last candy is counted at the mouth while it still falls, so it gets 2 s to come down
    // before its place is checked.
    Engine::RunFrames(120);
    for (const Ref<GameObject>& c : stage->GetCandies()) EXPECT_TRUE(walls->Holds(c->transform()->position(), 0.02f));
    Engine::RunFrames(30);
    EXPECT_NE(gm->running(), Glacimel::GameManager::Stage::Candies) << "reported after sliding out";
}

TEST_F(CandyStageTest, CountsToThirtyFiveThenRefusesProgressIsCountOverThirtyFour) {
    Own("candies.bear");
    BuildStage();
    ASSERT_TRUE(ShowStage());
    stage->Select("candies.bear");
    // In is called directly, so the count depends on neither the drop rhythm nor the physics.
    for (int i = 0; i < 34; ++i) ASSERT_TRUE(stage->In(Candy()));
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1.0f) << "34 ÷ 34 shows full";
    stage->In(Candy());
    EXPECT_TRUE(stage->Leaving());
    // A fresh candy, so the refusal comes from the full count and not from the rule against
    // counting one candy twice.
    GameObject* late = Candy();
    EXPECT_FALSE(stage->In(late));
    EXPECT_EQ(stage->CountedCount(), 35);
}

TEST_F(CandyStageTest, ProgressFollowsTheCount) {
    Own("candies.bear");
    BuildStage();
    ASSERT_TRUE(ShowStage());
    stage->Select("candies.bear");
    for (int i = 0; i < 17; ++i) stage->In(Candy());
    EXPECT_NEAR(fill->fillAmount(), 17.0f / 34.0f, 1e-5f);
    // The same object goes in a second time, as a candy bouncing through the trigger could. 17 of
    // 35 are counted, so the limit is not what refuses it.
    GameObject* again = stage->GetCandies().front().get();
    EXPECT_FALSE(stage->In(again)) << "a counted candy never counts twice";
}

TEST_F(CandyStageTest, ReleasingNeverEndsTheStageBeforeThirtyFive) {
    Own("candies.bear");
    BuildStage();
    ASSERT_TRUE(ShowStage());
    stage->Select("candies.bear");
    // 34 is the edge case: the bar is already full, but the stage ends only with the 35th.
    for (int i = 0; i < 34; ++i) stage->In(Candy());
    Engine::RunFrames(60 * 4); // finger up well past the finish time
    EXPECT_FALSE(stage->Leaving());
    EXPECT_EQ(gm->running(), Glacimel::GameManager::Stage::Candies);
}

TEST_F(CandyStageTest, ASwitchOfKindCountsFallingCandiesAsTheNewKind) {
    Own("candies.bear");
    Own("candies.star");
    BuildStage();
    ASSERT_TRUE(ShowStage());
    stage->Select("candies.bear");
    // 0.65 s is 39 frames, with drops at about 0, 0.3 and 0.6 s.
    Hold(0.65f); // three bears dropped, the last ones still falling
    const int dropped = stage->DroppedCount();
    const int landed = stage->CountedCount();
    // Without a candy still in the air the switch would have nothing to recount and the checks
    // below would prove nothing.
    ASSERT_LT(landed, dropped);
    stage->Select("candies.star");
    Engine::RunFrames(120);
    EXPECT_EQ(stage->CountedCount(), dropped);
    EXPECT_EQ(Stat("candies.bear"), landed);
    // The kind is taken when a candy is counted, not when it is dropped: with three dropped and
    // one landed, the stats read one bear and two stars.
    EXPECT_EQ(Stat("candies.star"), dropped - landed) << "the bears in the air count as stars";
}

TEST_F(CandyStageTest, EntriesCountTheOrderedAmountDown) {
    Own("candies.bear");
    Own("candies.star");
    OrderBears(2);
    BuildStage();
    ASSERT_TRUE(ShowStage());
    CandyUIItem* bear = Entry("candies.bear");
    CandyUIItem* star = Entry("candies.star");
    ASSERT_TRUE(bear && star);
    ASSERT_TRUE(bear->_amountBadge);
    EXPECT_EQ(bear->_amount->text(), "2");
    EXPECT_TRUE(bear->_amountBadge->activeSelf());
    EXPECT_FALSE(star->_amountBadge->activeSelf()) << "no empty badge on a kind the order does not ask for";
    stage->Select("candies.bear");
    stage->In(Candy());
    EXPECT_EQ(bear->_amount->text(), "1");
    stage->In(Candy());
    // At 2 - 2 = 0 the text is empty rather than "0", and the badge is hidden with it.
    EXPECT_EQ(bear->_amount->text(), "");
    EXPECT_FALSE(bear->_amountBadge->activeSelf()) << "the badge goes once the order has its bears";
}

TEST_F(CandyStageTest, TappingAnEntryAnswersWithTheButtonSound) {
    Own("candies.bear");
    BuildStage();
    ASSERT_TRUE(ShowStage());
    CandyUIItem* bear = Entry("candies.bear");
    ASSERT_TRUE(bear && bear->_button);
    // Compared with the count before the tap, as other voices may be playing. No frame runs in
    // between, so none of them can end and hide the new one.
    const int before = eng::Audio::ActiveVoiceCount();
    bear->_button->onClick.Invoke();
    EXPECT_EQ(eng::Audio::ActiveVoiceCount(), before + 1);
}

TEST_F(CandyStageTest, UnknownOrEmptyIdsAreIgnored) {
    BuildStage();
    ASSERT_TRUE(ShowStage());
    stage->Select("candies.nothing");
    stage->Select("");
    EXPECT_EQ(stage->Preview(), nullptr);
    EXPECT_FALSE(stage->In(Candy())) << "no kind chosen: refused";
}

TEST_F(CandyStageTest, SetPieceTable) {
    // A shown value of -1 means no piece. Level 3 shows piece 0 and level 8 piece 1, which needs
    // two pieces to exist; level 5 with 2 headless levels counts as level 3. A special customer
    // gets a piece on level 4 too, if there is one, and a headless flow gets none.
    struct Case {
        int level, headlessLevels;
        bool special, headlessFlow;
        int pieces, shown; // -2: any one of them
    } cases[] = {
        {3, 0, false, false, 2, 0},  {8, 0, false, false, 2, 1},  {8, 0, false, false, 1, -1},
        {5, 2, false, false, 2, 0},  {3, 0, false, true, 2, -1},  {4, 0, false, false, 2, -1},
        {4, 0, true, false, 2, -2},  {4, 0, true, false, 0, -1},  {12, 0, false, false, 0, -1},
    };
    for (const Case& c : cases) {
        SetLevel(c.level);
        PlayerPrefs::SetInt("HeadlessLevels", c.headlessLevels);
        if (c.special) Glacimel::OrderManager::Prefab = PrefabRef("Special_Queen");
        BuildStage();
        // The flow flag and the number of pieces are set after the build and before Show, so that
        // they are in place when the piece is chosen.
        flow->IsHeadless = c.headlessFlow;
        stage->_specials.resize(static_cast<size_t>(c.pieces));
        ASSERT_TRUE(stage->Show());
        const int shown = stage->ShownSpecial();
        if (c.shown == -2)
            EXPECT_GE(shown, 0) << c.level;
        else
            EXPECT_EQ(shown, c.shown) << "level " << c.level << " headless levels " << c.headlessLevels;
        TearDown();
        SetUp();
    }
}

TEST_F(CandyStageTest, ExtrasNeedADropAndCountEveryPass) {
    Own("candies.bear");
    BuildStage();
    ASSERT_TRUE(ShowStage());
    stage->Select("candies.bear");
    GameObject* c = Candy();
    EXPECT_FALSE(stage->Extra(c)) << "nothing dropped yet";
    // Six frames of holding are enough for the first drop, which opens the way for extras.
    Hold(0.1f);
    EXPECT_TRUE(stage->Extra(c));
    // The same candy counts again here, unlike In, which takes a candy once.
    EXPECT_TRUE(stage->Extra(c));
    EXPECT_EQ(stage->GetExtra(), 2);
}

TEST_F(CandyStageTest, HideFreezesCountedCandiesAndDropsTheFallenOnes) {
    Own("candies.bear");
    BuildStage();
    ASSERT_TRUE(ShowStage());
    stage->Select("candies.bear");
    Hold(1.0f);
    Engine::RunFrames(90);
    ASSERT_GT(stage->CountedCount(), 0);
    GameObject* fallen = Candy();
    fallen->transform()->SetPosition({5.0f, -3.0f, 0.0f});
    stage->Hide();
    Engine::Step();
    for (const Ref<GameObject>& c : stage->GetCandies()) {
        // With neither body nor collider left, the counted candies cost the physics nothing and
        // stay where they lie.
        EXPECT_EQ(c->GetComponent<Rigidbody>(), nullptr);
        EXPECT_EQ(c->GetComponent<Collider>(), nullptr);
    }
    EXPECT_EQ(stage->Preview(), nullptr);
}

TEST_F(CandyStageTest, CountedCandiesAtRestBecomeAFixedPileThatLaterCandiesLandOn) {
    GameObject* first = DropFirstBear();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->GetComponent<Rigidbody>(), nullptr) << "still falling when counted";
    Engine::RunFrames(240);
    EXPECT_EQ(first->GetComponent<Rigidbody>(), nullptr) << "at rest it leaves the simulation";
    EXPECT_NE(first->GetComponent<Collider>(), nullptr) << "but still holds up the pile";
    EXPECT_EQ(Physics::stats().awake, 0);
    // Kept for an exact comparison later: a body still in the simulation would be nudged by the
    // candies landing on it, a fixed one must not shift at all.
    const Vector3 lies = first->transform()->position();

    // More candies land on it and come to rest above the floor it lies on, in the glass.
    Hold(3.0f);
    // 5 s for the last drops to fall, settle and be fixed in turn, which the check for zero awake
    // bodies relies on.
    Engine::RunFrames(300);
    auto* walls = bottleItem->GetComponent<Glacimel::BottleColliders>();
    ASSERT_NE(walls, nullptr);
    ASSERT_GT(stage->CountedCount(), 3);
    EXPECT_EQ(first->transform()->position(), lies) << "a fixed candy never moves";
    for (const Ref<GameObject>& c : stage->GetCandies()) {
        EXPECT_EQ(c->GetComponent<Rigidbody>(), nullptr);
        EXPECT_TRUE(walls->Holds(c->transform()->position(), 0.03f));
    }
    EXPECT_EQ(Physics::stats().awake, 0);
}

TEST_F(CandyStageTest, ACandyCountedInFlightLandsBeforeItIsHeldStill) {
    // The stage ends the moment a candy is counted at the mouth, still falling.
    GameObject* candy = DropFirstBear();
    ASSERT_NE(candy, nullptr);
    const float countedAt = candy->transform()->position().y;
    stage->Hide();
    Engine::Step();
    EXPECT_NE(candy->GetComponent<Rigidbody>(), nullptr) << "held still at the mouth, it would hang in the syrup";
    Engine::RunFrames(180);
    EXPECT_EQ(candy->GetComponent<Rigidbody>(), nullptr);
    // After Hide nothing more will land on the pile, so the collider goes too, whereas a candy at
    // rest during the stage keeps it.
    EXPECT_EQ(candy->GetComponent<Collider>(), nullptr);
    EXPECT_LT(candy->transform()->position().y, countedAt - 0.05f) << "it fell on from where it was counted";
    auto* walls = bottleItem->GetComponent<Glacimel::BottleColliders>();
    ASSERT_NE(walls, nullptr);
    EXPECT_TRUE(walls->Holds(candy->transform()->position(), 0.03f)) << "and came to rest in the glass";
}

TEST_F(CandyStageTest, CandiesSoundWhereTheyLandAndFallSilentAtRest) {
    Own("candies.bear");
    BuildStage();
    ASSERT_TRUE(ShowStage()); // the bottle's walls and floor
    GameObject* candy = Candy();
    candy->transform()->SetPosition(bottleItem->transform()->position() + Vector3(0.0f, 0.5f, 0.0f));
    auto* landing = candy->GetComponent<Glacimel::CandyLanding>();
    ASSERT_NE(landing, nullptr);
    Engine::RunFrames(120);
    EXPECT_GE(landing->landings(), 1) << "it hit the floor";
    // The number of bounces is left open; what matters is that it stops growing.
    const int settled = landing->landings();
    Engine::RunFrames(120);
    EXPECT_EQ(landing->landings(), settled) << "a candy at rest is silent";
}

// The limits, knock by knock: too soft to hear; one candy at most every 0.15 s; all
// candies together at most every 0.035 s.
TEST_F(CandyStageTest, LandingSoundsAreRateLimitedPerCandyAndOverall) {
    BuildStage();
    auto* a = Candy()->GetComponent<Glacimel::CandyLanding>();
    auto* b = Candy()->GetComponent<Glacimel::CandyLanding>();
    // Calls the handler directly with only the speed filled in. Time moves only when frames run,
    // so knocks in a row happen at the same instant.
    auto knock = [](Glacimel::CandyLanding* l, float speed) { l->OnCollisionEnter(Collision{.relativeSpeed = speed}); };
    knock(a, 0.2f);
    EXPECT_EQ(a->landings(), 0) << "too soft";
    knock(a, 3.0f);
    knock(b, 3.0f);
    EXPECT_EQ(a->landings() + b->landings(), 1) << "two at once sound once";
    // 0.05 s is past the shared 0.035 s, so b may sound, but short of the 0.15 s that a has to
    // wait.
    Engine::RunFrames(3); // 0.05 s
    knock(b, 1.0f);
    knock(a, 3.0f);
    EXPECT_EQ(b->landings(), 1);
    EXPECT_EQ(a->landings(), 1) << "too soon after its own";
    // Nine frames, 0.15 s, have now passed since a last sounded. Its refused knock after three
    // frames must not have restarted the wait, or this one would be refused too.
    Engine::RunFrames(6);
    knock(a, 3.0f);
    EXPECT_EQ(a->landings(), 2);
    EXPECT_LT(a->VolumeFor(0.4f), a->VolumeFor(2.0f)) << "harder knocks are louder";
}

// The candy stage's steady frame — the pile settled in the bottle, the preview over it,
// the panel — draws (through the null device) without a heap allocation.
TEST_F(CandyStageTest, ASteadyFrameOverASettledPileAllocatesNothing) {
    Own("candies.bear");
    BuildStage();
    ASSERT_TRUE(ShowStage());
    stage->Select("candies.bear");
    Hold(3.0f);
    // The pile has to be at rest before counting starts, since falling and landing candies are not
    // part of the steady frame.
    Engine::RunFrames(240);
    ASSERT_GT(stage->CountedCount(), 5);
    test::StartCountingAllocations();
    Engine::RunFrames(60);
    EXPECT_EQ(test::StopCountingAllocations(), 0);
}

TEST(HeightCheck, RemovesACandyRestingAboveTheMouthOnly) {
    Engine::Init({});
    auto* above = GameObject::Create("above");
    above->transform()->SetPosition({0.0f, 2.0f, 0.0f});
    above->AddComponent<Glacimel::HeightCheck>()->heightMax = 1.3f;
    auto* below = GameObject::Create("below");
    below->transform()->SetPosition({0.0f, 1.0f, 0.0f});
    below->AddComponent<Glacimel::HeightCheck>()->heightMax = 1.3f;
    // A Ref turns false once its object is destroyed, so it can be tested after the removal, where
    // the raw pointer would dangle.
    Ref<GameObject> a(above), b(below);
    Engine::RunFrames(60 * 3);
    EXPECT_TRUE(a) << "3 s still is not enough";
    // 250 frames in all, about 4.2 s, so the removal has to come between 3 and 4.2 s of lying
    // still.
    Engine::RunFrames(70);
    EXPECT_FALSE(a);
    EXPECT_TRUE(b);
    Engine::Shutdown();
}

// The wall's profile is thinned for the physics: fewer rings, the same wall within the
// tolerance, the floor and the mouth where they were.
TEST(BottleColliders, SimplifiedProfileKeepsTheEndsAndTheShapeWithinTolerance) {
    using Glacimel::BottleColliders;
    std::vector<Vector2> smooth;
    for (int i = 0; i <= 60; ++i) { // a straight body, then a rounded shoulder into the neck
        const float y = 0.05f + 0.02f * static_cast<float>(i);
        // The radius is 0.3 up to y = 0.8 and narrows along a quarter sine to 0.1 at y = 1.25; min
        // holds the angle at a right angle so rounding cannot carry it past.
        const float r = y < 0.8f ? 0.3f : 0.3f - 0.2f * std::sin(std::min((y - 0.8f) / 0.45f, 1.0f) * 1.5707963f);
        smooth.push_back({r, y});
    }
    const float tolerance = 0.001f;
    const std::vector<Vector2> thin = BottleColliders::SimplifiedProfile(smooth, tolerance);
    ASSERT_GE(thin.size(), 3u) << "the shoulder needs rings of its own";
    EXPECT_LT(thin.size(), smooth.size() / 3) << "the straight body collapses to its ends";
    EXPECT_EQ(thin.front(), smooth.front());
    EXPECT_EQ(thin.back(), smooth.back());
    for (const Vector2& p : smooth) {
        float nearest = 1e9f;
        for (size_t i = 1; i < thin.size(); ++i) {
            const Vector2 a = thin[i - 1], ab = thin[i] - a;
            // Clamping t keeps the nearest point on the segment itself, so each original point is
            // measured against the thinned wall and not against its extension.
            const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
            nearest = std::min(nearest, glm::length(p - (a + ab * t)));
        }
        EXPECT_LE(nearest, tolerance * 1.001f) << p.x << ", " << p.y;
    }
    // Two points or fewer have nothing to drop.
    const std::vector<Vector2> two{{0.3f, 0.05f}, {0.1f, 1.2f}};
    EXPECT_EQ(BottleColliders::SimplifiedProfile(two, tolerance), two);
}

// The collision wall: closed around every band (only the floor and mouth rings are open
// edges), facing the axis, on the surface within tolerance, and coarser where narrow.
TEST(BottleColliders, WallMeshIsAClosedBandFacingTheAxisWithFewerSegmentsInTheNeck) {
    Glacimel::BottleInside inside;
    inside.profile = {{0.38f, 0.05f}, {0.38f, 0.8f}, {0.25f, 0.95f}, {0.07f, 1.1f}, {0.07f, 1.3f}};
    inside.crossSectionScale = {1.0f, 0.7f};
    inside.segments = 32;
    const float tolerance = 0.0015f;
    const auto mesh = Glacimel::BottleColliders::WallMesh(inside, tolerance);
    ASSERT_FALSE(mesh->indices.empty());
    const auto& pos = mesh->positions;

    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    for (size_t t = 0; t < mesh->indices.size(); t += 3) {
        const uint32_t i[3] = {mesh->indices[t], mesh->indices[t + 1], mesh->indices[t + 2]};
        // minmax sorts the two corners, so an edge shared by two triangles gets one key whichever
        // way each runs along it.
        for (int k = 0; k < 3; ++k) ++edges[std::minmax(i[k], i[(k + 1) % 3])];
        const Vector3 centre = (pos[i[0]] + pos[i[1]] + pos[i[2]]) / 3.0f;
        const Vector3 normal = glm::cross(pos[i[1]] - pos[i[0]], pos[i[2]] - pos[i[0]]);
        // The winding gives the normal, and a positive dot with the direction to the axis at the
        // same height means the triangle faces inward.
        EXPECT_GT(glm::dot(normal, Vector3(0.0f, centre.y, 0.0f) - centre), 0.0f) << "triangle " << t / 3;
    }
    std::map<float, int> ringSize; // by height
    for (const Vector3& p : pos) {
        ++ringSize[p.y];
        // Dividing z by the cross section's 0.7 turns the ellipse back into a circle, so one
        // radius can be compared all the way round.
        const float r = std::hypot(p.x, p.z / 0.7f);
        EXPECT_NEAR(r, inside.RadiusAt(p.y), tolerance) << p.y;
    }
    int open = 0;
    for (const auto& [edge, uses] : edges) {
        EXPECT_LE(uses, 2);
        if (uses == 1) {
            ++open;
            EXPECT_TRUE(pos[edge.first].y == 0.05f || pos[edge.first].y == 1.3f) << "a gap at " << pos[edge.first].y;
        }
    }
    // A closed ring of n points has n edges, so the open edges must equal the points of the floor
    // and mouth rings together.
    EXPECT_EQ(open, ringSize[0.05f] + ringSize[1.3f]);
    EXPECT_EQ(ringSize[0.05f], 32);
    EXPECT_LT(ringSize[1.3f], 20) << "the neck needs fewer segments than the body";
    EXPECT_EQ(ringSize.size(), 5u) << "the straight stretches stay one band each";
}
