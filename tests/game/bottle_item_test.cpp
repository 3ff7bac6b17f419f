// BottleItem on a null renderer: liquid bands, the shake reaction, the bonus morph and
// its driver, what bonus bottles skip, the once-per-frame block flush, the templates'
// anchors and inside, and the resources a bottle frees.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/meshgen/meshgen.h"
#include "game/bottle/blendshape_driver.h"
#include "game/bottle/bottle_fill.h"
#include "tests/game/bottle_fixture.h"

namespace bottle_testing {

namespace {

using eng::Color;
using eng::Vector3;
using Tessary::HyperCasual::Glacimel::BlendshapeDriver;
using Tessary::HyperCasual::Glacimel::BottleFill;

const Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
const Color kBlue{0.0f, 0.0f, 1.0f, 1.0f};

// Sums the three channel differences and leaves alpha out. One 8-bit step off in every channel
// gives 3/255, about 0.012, which still passes.
bool Same(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) < 0.02f; }

class BottleItemTest : public BottleWorld {
protected:
    BottleItem* MakeRows(int rows) {
        // Rows are read when the bottle wakes: build the template, then set them before Awake.
        eng::GameObject* go = nullptr;
        {
            // The inner braces matter: the bottle wakes when the batch is destroyed at the closing
            // one, so the row count is already written by then and the caller gets a bottle that
            // is awake.
            eng::ActivationBatch batch;
            go = eng::Prefabs::Instantiate("bottles.classic1");
            go->GetComponent<BottleItem>()->_liquidRows = rows;
        }
        return go->GetComponent<BottleItem>();
    }
    // Index of the first red row, counting from the bottom; rows when none.
    static int FirstPainted(const BottleItem* b, Color c) {
        // Scans upwards from row 0, so the lowest match wins. Returning the row count when nothing
        // matches lets the case of 8 rows at level 1 expect 8 like any other first row.
        for (int y = 0; y < b->GetBandRows(); ++y)
            if (Same(b->GetBandColor(y), c)) return y;
        return b->GetBandRows();
    }
};

TEST_F(BottleItemTest, LevelPaintsFromItsRoundedRowToTheTop) {
    struct Case {
        int rows;
        float level;
        int first; // first row painted
    } cases[] = {
        {7, 0.5f, 4},  // round(3.5) = 4
        {5, 0.5f, 2},  // round(2.5) = 2, halves to even
        {8, 0.0f, 0},  // every row
        {8, 1.0f, 8},  // no row, but the level is 1
        {8, -0.4f, 0}, // a negative level clamps to the first row
    };
    for (const Case& c : cases) {
        // Each case needs a fresh bottle, because the row count is fixed on waking and paint from
        // an earlier case would still be on the rows.
        BottleItem* b = MakeRows(c.rows);
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->GetBandRows(), c.rows);
        b->SetFillLiquidLevel(c.level, kRed);
        EXPECT_EQ(FirstPainted(b, kRed), c.first) << c.rows << " rows at " << c.level;
        // Checks both sides of the border: with 5 rows at 0.5, rows 2 to 4 must be red and rows 0
        // and 1 must keep the white they started with.
        for (int y = c.first; y < c.rows; ++y) EXPECT_TRUE(Same(b->GetBandColor(y), kRed)) << "row " << y;
        for (int y = 0; y < c.first; ++y) EXPECT_TRUE(Same(b->GetBandColor(y), Color::White())) << "row " << y;
        // The level is stored as given, neither rounded to a row nor clamped: −0.4 reads back as
        // −0.4 although painting started at row 0.
        EXPECT_FLOAT_EQ(b->GetLiquidLevel(), c.level);
        eng::Object::DestroyImmediate(b->gameObject());
    }
}

TEST_F(BottleItemTest, RisingLevelKeepsEarlierBandsInPouringOrder) {
    BottleItem* b = MakeRows(10);
    // Each call repaints from its row to the top, so a row ends up with the colour of the last
    // call that started at or below it. With 10 rows, the call at 0.5 leaves rows 1 to 9 red, then
    // the one at 0.6 turns 6 to 9 blue.
    for (int i = 1; i <= 5; ++i) b->SetFillLiquidLevel(0.1f * static_cast<float>(i), kRed);
    for (int i = 6; i <= 9; ++i) b->SetFillLiquidLevel(0.1f * static_cast<float>(i), kBlue);
    EXPECT_TRUE(Same(b->GetBandColor(0), Color::White())); // nothing was poured below 0.1
    for (int y = 1; y <= 5; ++y) EXPECT_TRUE(Same(b->GetBandColor(y), kRed)) << y;
    for (int y = 6; y <= 9; ++y) EXPECT_TRUE(Same(b->GetBandColor(y), kBlue)) << y;
    // Level 0 repaints everything.
    b->SetFillLiquidLevel(0.0f, Color::White());
    for (int y = 0; y < 10; ++y) EXPECT_TRUE(Same(b->GetBandColor(y), Color::White())) << y;
}

TEST_F(BottleItemTest, MixingGrowsOnlyFromFastStepsNeverShrinksAndCapsAtOne) {
    BottleItem* b = Make();
    b->SetShake(true);
    auto step = [&](Vector3 move) {
        b->transform()->SetPosition(b->transform()->position() + move);
        eng::Engine::RunFrames(2); // 1/30 s: at least one 0.02 s physics step
    };
    // A 0.06 sideways move counts double (0.12 >= 0.1): 0.12 × 0.04 per physics step.
    for (int n = 0; n < 3; ++n) {
        // Read again before each move, so the check measures the gain of one move and not the
        // running total.
        const float m = b->GetMixFactor();
        b->transform()->SetPosition(b->transform()->position() + Vector3(0.06f, 0.0f, 0.0f));
        // Frames until one physics step consumed the move (60 frames, 50 steps a second).
        for (int i = 0; i < 5 && b->GetMixFactor() == m; ++i) eng::Engine::RunFrames(1);
        // 0.12 × 0.04 = 0.0048. The loop above stops at the first change, so two moves cannot
        // merge into one physics step and spoil this number.
        EXPECT_NEAR(b->GetMixFactor() - m, 0.0048f, 1e-5f);
    }
    // Vertical moves of 0.06 stay below 0.1 and add nothing.
    float m = b->GetMixFactor();
    // Two frames after each move guarantee a physics step between moves. Without them two moves
    // could add up to 0.12 and pass the 0.1 threshold.
    for (int i = 0; i < 6; ++i) {
        b->transform()->SetPosition(b->transform()->position() + Vector3(0.0f, 0.06f, 0.0f));
        eng::Engine::RunFrames(2);
    }
    EXPECT_FLOAT_EQ(b->GetMixFactor(), m);
    // Big moves cap it at 1; stopping the shake keeps it.
    for (int i = 0; i < 200; ++i) step(Vector3(i % 2 ? 3.0f : -3.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(b->GetMixFactor(), 1.0f);
    b->SetShake(false);
    // The factor is already at its cap and cannot rise, so this move shows that neither stopping
    // the shake nor moving afterwards lowers it.
    step(Vector3(5.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(b->GetMixFactor(), 1.0f);
}

TEST_F(BottleItemTest, StencilSettersClampAndHideByAlpha) {
    BottleItem* b = Make();
    // The getter reads ten times the value set, with a ceiling of 10: 0.25 becomes 2.5, while 2.0
    // gives 10 and not 20.
    b->SetStencilTransition(2.0f);
    EXPECT_FLOAT_EQ(b->GetStencilTransition(), 10.0f);
    b->SetStencilTransition(0.25f);
    EXPECT_FLOAT_EQ(b->GetStencilTransition(), 2.5f);
    b->ShowStencil();
    eng::TextureHandle t = r().BuiltinTexture("white");
    b->SetStencilTexture(t);
    EXPECT_FLOAT_EQ(b->GetStencilAlpha(), 1.0f);
    EXPECT_EQ(b->GetStencilTexture(), t);
    b->SetStencilTexture({});
    EXPECT_FLOAT_EQ(b->GetStencilAlpha(), 0.0f);
    EXPECT_TRUE(b->_stencil->gameObject()->activeSelf()); // hidden by alpha, not deactivated
    // The final stencil: none keeps the current one.
    b->SetBottleStencil(t);
    b->SetBottleStencil({});
    EXPECT_EQ(b->GetBottleStencil(), t);
}

TEST_F(BottleItemTest, BonusBottlesSkipTheGlassEffects) {
    BottleItem* b = Make("bottles.bonus.cow");
    ASSERT_TRUE(b->_isBonus());
    // Read before the setters run, so the test compares with whatever level the template starts at
    // instead of assuming zero.
    const float freeze = b->GetFreezeLevel();
    b->SetFreezeLevel(0.7f);
    b->SetPull(0.5f);
    b->SetBottleShape(60.0f);
    b->FreezePaint();
    EXPECT_FLOAT_EQ(b->GetFillHighlightSmoothness(), 0.0f);
    EXPECT_FLOAT_EQ(b->GetFreezeLevel(), freeze);
    EXPECT_FLOAT_EQ(b->GetPull(), 0.0f);
    EXPECT_FLOAT_EQ(b->_bottle->GetBlendShapeWeight(0), 0.0f);
    // A regular bottle does all of it.
    BottleItem* c = Make();
    c->SetFreezeLevel(0.7f);
    c->SetPull(0.5f);
    c->SetBottleShape(60.0f);
    EXPECT_FLOAT_EQ(c->GetFreezeLevel(), 0.7f);
    EXPECT_FLOAT_EQ(c->GetPull(), 0.5f);
    EXPECT_FLOAT_EQ(c->_bottle->GetBlendShapeWeight(0), 60.0f);
    // Glass and liquid have to take the same weight, or the liquid would no longer match the shape
    // of the bottle around it.
    EXPECT_FLOAT_EQ(c->_liquidFill->GetBlendShapeWeight(0), 60.0f);
    EXPECT_GT(c->GetFillHighlightSmoothness(), 0.0f);
}

TEST_F(BottleItemTest, DriverCrossfadesTheShapesInTurn) {
    // Each shape rises to 100 and falls again, with peaks evenly spaced along the value. For four
    // shapes, shape k peaks at (k + 1) / 4: at 0.6 the position is 0.6 × 4 = 2.4, so shape 1 has
    // 60 and shape 2 has 40. At 0 no shape has any weight yet.
    struct Case {
        float a;
        float w[4];
    } cases[] = {
        {0.0f, {0, 0, 0, 0}},     {0.3f, {80, 20, 0, 0}}, {0.5f, {0, 100, 0, 0}},
        {0.6f, {0, 60, 40, 0}},   {1.0f, {0, 0, 0, 100}},
    };
    for (const Case& c : cases)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(BlendshapeDriver::WeightFor(k, 4, c.a), c.w[k], 1e-3f) << c.a << " shape " << k;
    EXPECT_FLOAT_EQ(BlendshapeDriver::WeightFor(0, 0, 0.5f), 0.0f); // no shapes, no weights
}

TEST_F(BottleItemTest, ReleasedMorphReachesTheEndFromAnyStart) {
    for (float start : {0.0f, 0.2f, 0.45f, 0.49f, 0.8f}) {
        BottleItem* b = Make("bottles.bonus.skull");
        auto* driver = b->_driver.get();
        ASSERT_NE(driver, nullptr);
        // With three shapes, index 2 is the last one and reaches full weight only at value 1,
        // which is why the checks below read it.
        ASSERT_EQ(driver->BlendCount(), 3);
        // The start value has to be set before the release, which then carries it on to 1 over the
        // following frames.
        b->UpdateDriver(start);
        b->ReleaseDriver();
        eng::Engine::RunFrames(200); // 3.3 s: more than the 2 s a full release takes
        EXPECT_NEAR(driver->GetValue(), 1.0f, 1e-4f) << "from " << start;
        EXPECT_NEAR(b->_liquidFill->GetBlendShapeWeight(2), 100.0f, 0.1f) << "from " << start;
        EXPECT_NEAR(b->_bottle->GetBlendShapeWeight(2), 100.0f, 0.1f) << "the glass follows";
        eng::Object::DestroyImmediate(b->gameObject());
    }
}

TEST_F(BottleItemTest, DriverWithoutBlendShapesKeepsItsValueOnly) {
    eng::GameObject* go = eng::GameObject::Create("NoShapes");
    auto* mr = go->AddComponent<eng::SkinnedMeshRenderer>();
    mr->mesh = r().CreateMesh(eng::meshgen::Sphere(0.2f, 8, 4));
    auto* driver = go->AddComponent<BlendshapeDriver>();
    // A straight line from 0 to 1 maps every value in that range to itself, so the curve cannot
    // alter the 0.4 read back.
    driver->_curve = eng::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);
    driver->UpdateValue(0.4f);
    EXPECT_FLOAT_EQ(driver->GetValue(), 0.4f);
    EXPECT_EQ(driver->BlendCount(), 0);
}

TEST_F(BottleItemTest, BlocksReachTheRendererOncePerFrameHoweverManySettersRan) {
    eng::GameObject* cam = eng::GameObject::Create("Camera");
    cam->AddComponent<eng::SceneCamera>();
    cam->transform()->SetPosition({0.0f, 0.7f, -3.0f});
    BottleItem* b = Make();
    // Lets the uploads caused by creating the bottle go through first, so the later counts show
    // only what the setters caused.
    eng::Engine::RunFrames(2);
    // 120 setter calls without a frame in between. The last round sets the level to 0.29, the
    // value the block must hold at the end.
    for (int i = 0; i < 30; ++i) {
        b->SetFillLiquidLevel(0.01f * static_cast<float>(i), kRed);
        b->SetFillHighlightSmoothness(0.5f);
        b->SetFreezeLevel(0.01f * static_cast<float>(i));
        b->SetPull(0.0f);
    }
    eng::Engine::RunFrames(1);
    EXPECT_EQ(eng::RenderSystem::lastStats().blockUploads, 2); // glass and liquid; the overlay is hidden
    EXPECT_EQ(eng::RenderSystem::lastStats().textureUploads, 1); // the colour rows, once
    eng::Engine::RunFrames(1);
    // With no setter called since the last flush, a frame must upload nothing; a change mark left
    // standing would show up here.
    EXPECT_EQ(eng::RenderSystem::lastStats().blockUploads, 0);
    EXPECT_FLOAT_EQ(r().GetPropertyBlock(b->_liquidFill->propertyBlock()).GetFloat(BottleItem::Key_LiquidLevel), 0.29f);
}

TEST_F(BottleItemTest, ForceOffsetPinsTheBottleEveryFrame) {
    BottleItem* b = Make();
    b->_finalOffset = Vector3(0.1f, 0.2f, 0.3f);
    b->ForceOffset();
    // Moved after ForceOffset on purpose: if the offset were applied just once, the bottle would
    // stay here after the frame.
    b->transform()->SetLocalPosition(Vector3(5.0f));
    eng::Engine::RunFrames(1);
    EXPECT_EQ(b->transform()->localPosition(), Vector3(0.1f, 0.2f, 0.3f));
}

TEST_F(BottleItemTest, EveryTemplateCarriesItsAnchorsAndInside) {
    for (const std::string& id : Tessary::Content::BottlePrefabNames()) {
        BottleItem* b = Make(id);
        ASSERT_NE(b, nullptr) << id;
        const bool bonus = id.find("bonus.") != std::string::npos;
        EXPECT_EQ(b->_isBonus(), bonus) << id;
        if (!bonus) {
            ASSERT_TRUE(b->_cap) << id;
            // One shape on the glass and one on the liquid: the index 0 that SetBottleShape writes
            // on both.
            EXPECT_EQ(r().BlendShapeCount(b->_bottle->mesh), 1) << id;
            EXPECT_EQ(r().BlendShapeCount(b->_liquidFill->mesh), 1) << id;
        }
        ASSERT_NE(b->GetPositionsParent(), nullptr) << id;
        EXPECT_GE(b->GetPositionsParent()->childCount(), 4) << id;
        ASSERT_NE(b->GetTubePos(), nullptr) << id;
        ASSERT_NE(b->LeftHand(), nullptr) << id;
        ASSERT_NE(b->RightHand(), nullptr) << id;
        EXPECT_GT(b->GetRadius(), 0.05f) << id;

        const auto& inside = b->GetInside();
        EXPECT_GT(inside.floorRadius, 0.05f) << id;
        EXPECT_GT(inside.MouthHeight(), 0.8f * Tessary::Content::kBottleHeight) << id;
        // The tube sits at the mouth; every resting place is inside the wall, above the floor.
        EXPECT_GE(b->GetTubePos()->localPosition().y, inside.MouthHeight()) << id;
        for (int i = 0; i < b->GetPositionsParent()->childCount(); ++i) {
            Vector3 p = b->GetPositionsParent()->GetChild(i)->localPosition();
            EXPECT_GT(p.y, inside.floorHeight) << id;
            // Compared with the wall radius at the height of the place itself, since the inside
            // need not be equally wide all the way up.
            EXPECT_LT(std::hypot(p.x, p.z), inside.RadiusAt(p.y)) << id << " place " << i;
        }
        // The inner surface faces the axis.
        eng::MeshData surface = inside.Surface();
        ASSERT_GT(surface.triangleCount(), 100u) << id;
        int inward = 0, total = 0;
        for (size_t v = 0; v < surface.positions.size(); ++v) {
            Vector3 p = surface.positions[v], n = surface.normals[v];
            // Close to the axis the direction outwards is hardly defined, so these vertices cannot
            // tell which way the surface faces.
            if (std::hypot(p.x, p.z) < 0.02f) continue;
            ++total;
            // A negative product of the normal and the horizontal position means facing the axis:
            // p.x = 0.3 with n.x = −1 gives −0.3. A normal pointing straight up gives 0 and does
            // not count as inward.
            inward += (n.x * p.x + n.z * p.z) < 0.0f;
        }
        // Nine tenths rather than all leaves room for vertices whose normals have no inward part.
        // The division is on integers: of 205 vertices, at least 185 must face inward.
        EXPECT_GT(inward, total * 9 / 10) << id;
    }
}

TEST_F(BottleItemTest, CapOpensByItsAnimationAndHidesOnRequest) {
    BottleItem* b = Make();
    // A copy taken before opening, because the animation moves this very transform.
    const Vector3 rest = b->_cap->transform()->localPosition();
    b->OpenCap();
    eng::Engine::RunFrames(40);
    EXPECT_GT(b->_cap->transform()->localPosition().y, rest.y + 0.2f);
    b->HideCap();
    EXPECT_FALSE(b->_cap->activeSelf());
    // Closing also has to undo HideCap, or the cap would stay invisible.
    b->CloseCap();
    EXPECT_TRUE(b->_cap->activeSelf());
    // A bonus bottle without a cap ignores all of it.
    BottleItem* bonus = Make("bottles.bonus.puke");
    bonus->OpenCap();
    bonus->HideCap();
    // Confirms that this template really has no cap, so the calls above ran with the reference
    // empty.
    EXPECT_FALSE(bonus->_cap);
}

TEST_F(BottleItemTest, ADestroyedBottleFreesWhatItMade) {
    eng::Object::DestroyImmediate(Make()->gameObject()); // shared meshes and materials now exist
    const auto before = r().resourceCounts();
    BottleItem* b = Make();
    b->SetStencilTexture(r().BuiltinTexture("white"));
    b->SetBottleShape(20.0f);
    eng::Engine::RunFrames(1);
    // This and the next check prove that the bottle made resources of its own; otherwise equal
    // counts at the end would show nothing.
    EXPECT_GT(r().resourceCounts().materials, before.materials);
    EXPECT_EQ(r().resourceCounts().renderTextures, before.renderTextures + 2);
    // Destroy takes effect during the frame that follows, unlike DestroyImmediate, so the counts
    // may only be read after that frame.
    eng::Object::Destroy(b->gameObject());
    eng::Engine::RunFrames(1);
    const auto after = r().resourceCounts();
    EXPECT_EQ(after.materials, before.materials);
    EXPECT_EQ(after.textures, before.textures);
    EXPECT_EQ(after.renderTextures, before.renderTextures);
    EXPECT_EQ(after.blocks, before.blocks);
    EXPECT_EQ(after.morphs, before.morphs);
}

TEST_F(BottleItemTest, DisplayFillShowsEachSetsColourInItsBand) {
    BottleItem* b = MakeRows(20);
    auto* fill = b->gameObject()->AddComponent<BottleFill>();
    fill->_bottle = b;
    // The numbers are upper limits and not amounts: green with 0.6 fills 0.3 to 0.6, and the last
    // entry ends at 1.
    fill->_fill = {{0.3f, kRed}, {0.6f, Color(0.0f, 1.0f, 0.0f, 1.0f)}, {1.0f, kBlue}};
    fill->_time = 1.0f;
    // ColorAt is asked before any frame has run, so it answers from the list alone, however far
    // the animation has come.
    EXPECT_TRUE(Same(fill->ColorAt(0.2f), kRed));
    EXPECT_TRUE(Same(fill->ColorAt(0.5f), Color(0.0f, 1.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(Same(fill->ColorAt(0.9f), kBlue));
    // 70 frames are about 1.17 s, just past the one second set as the fill time.
    eng::Engine::RunFrames(70);
    EXPECT_FLOAT_EQ(b->GetLiquidLevel(), 1.0f);
    // With 20 rows each one covers 0.05, so rows 2, 9 and 16 start at 0.10, 0.45 and 0.80, well
    // away from the borders at rows 6 and 12 where rounding could matter.
    EXPECT_TRUE(Same(b->GetBandColor(2), kRed));    // below 0.3
    EXPECT_TRUE(Same(b->GetBandColor(9), Color(0.0f, 1.0f, 0.0f, 1.0f))); // 0.3 .. 0.6
    EXPECT_TRUE(Same(b->GetBandColor(16), kBlue));  // above 0.6
}

} // namespace

} // namespace bottle_testing
