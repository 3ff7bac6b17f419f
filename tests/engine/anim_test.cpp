/*
 * Pins down the animation module in three parts: curves and easing as plain functions, the
 * Animator state machine, and TimelineDirector. The two fixtures start the engine for each test
 * and shut it down afterwards, and tests step it in frames of 1/60 s, so an expected time is a
 * frame count divided by 60. Animator tests build a controller from recording states, give it to a
 * rig through Make, and compare the samples and the journal with the animator's own state info.
 * Timeline tests do the same with a probe track, signals and counters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/core.h"

using namespace eng;

namespace {

// ---------------------------------------------------------------- curves and easing

TEST(AnimationCurve, EaseInOutIsSmoothstepAndClampsOutsideItsKeys) {
    const AnimationCurve c = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    // The expected value is the smoothstep polynomial itself: at 0.25 it is 0.0625 × 2.5 =
    // 0.15625, well under the 0.25 of a straight line.
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f})
        EXPECT_NEAR(c.Evaluate(t), t * t * (3.0f - 2.0f * t), 1e-6f) << t;
    EXPECT_FLOAT_EQ(c.Evaluate(-3.0f), 0.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(7.0f), 1.0f);
    // NaN compares false with every number, so a plain before-or-after range check would not catch
    // it. The curve has to answer 0 here, which is also its first key's value.
    EXPECT_FLOAT_EQ(c.Evaluate(std::nanf("")), 0.0f);

    // Other ranges: a 0.3 s slide from 100 to 400 is half way at 0.15 s and flat at the ends.
    const AnimationCurve slide = AnimationCurve::EaseInOut(0.0f, 100.0f, 0.3f, 400.0f);
    EXPECT_NEAR(slide.Evaluate(0.15f), 250.0f, 1e-3f);
    // At 0.01 s the slide is 1/30 of the way through, where smoothstep gives about 0.0033, so the
    // value has moved only about 1 of the 300 units.
    EXPECT_LT(slide.Evaluate(0.01f) - 100.0f, 2.0f) << "starts slowly (a line would be at 110)";
    EXPECT_FLOAT_EQ(slide.Evaluate(0.5f), 400.0f);
}

TEST(AnimationCurve, TangentsAreSlopesScaledBySegmentLength) {
    const AnimationCurve line = AnimationCurve::Linear(2.0f, 10.0f, 4.0f, 20.0f);
    // The quarter point is the telling one. The slope is 5 over a 2 s segment; with tangents not
    // scaled by those 2 s the value would be about 12.03. At the middle the equal tangents cancel,
    // so 15 would come out either way.
    EXPECT_NEAR(line.Evaluate(2.5f), 12.5f, 1e-5f);
    EXPECT_NEAR(line.Evaluate(3.0f), 15.0f, 1e-5f);
    EXPECT_FLOAT_EQ(line.Evaluate(1.0f), 10.0f);
    EXPECT_FLOAT_EQ(line.Evaluate(5.0f), 20.0f);

    // A hump: leaves 0 rising at slope 1, arrives back at 0 falling at slope 1, over 2 s.
    // Hermite with tangents scaled by the 2 s segment gives 0.5 at the middle.
    const AnimationCurve hump({Keyframe{0.0f, 0.0f, 0.0f, 1.0f}, Keyframe{2.0f, 0.0f, -1.0f, 0.0f}});
    // Each end contributes 0.125 × 2 s × slope 1 = 0.25. Without the scaling by the segment length
    // the sum would be only 0.25.
    EXPECT_NEAR(hump.Evaluate(1.0f), 0.5f, 1e-5f);

    // An infinite tangent steps: the left value holds across the segment.
    const float inf = std::numeric_limits<float>::infinity();
    const AnimationCurve step({Keyframe{0.0f, 1.0f, 0.0f, inf}, Keyframe{1.0f, 5.0f, 0.0f, 0.0f}});
    EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 1.0f);
    // The held value ends just before the next key; at the key's own time the key's value counts.
    EXPECT_FLOAT_EQ(step.Evaluate(1.0f), 5.0f);

    const AnimationCurve flat = AnimationCurve::Constant(0.0f, 1.0f, 3.0f);
    EXPECT_FLOAT_EQ(flat.Evaluate(0.4f), 3.0f);
    // A curve without keys has nothing to clamp to and answers 0.
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.4f), 0.0f);
}

TEST(AnimationCurve, KeysStaySortedAndUnique) {
    // Given out of order on purpose: the constructor has to sort, since evaluation and the indices
    // below rely on ascending times.
    AnimationCurve c({Keyframe{1.0f, 10.0f}, Keyframe{0.0f, 0.0f}, Keyframe{0.5f, 2.0f}});
    ASSERT_EQ(c.length(), 3);
    EXPECT_FLOAT_EQ(c[0].time, 0.0f);
    EXPECT_FLOAT_EQ(c[2].time, 1.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 2.0f);

    EXPECT_EQ(c.AddKey(0.5f, 99.0f), -1) << "a key already sits at 0.5";
    // AddKey answers the index in sorted order: 0.75 falls between 0.5 and 1.0, so it becomes key
    // 2. A taken time gives −1 instead.
    EXPECT_EQ(c.AddKey(0.75f, 5.0f), 2);
    // A key that moves changes its index, so a caller must go on with the returned one. Here 2.0
    // passes the key at 1.0, and index 2 becomes 3.
    EXPECT_EQ(c.MoveKey(2, Keyframe{2.0f, 5.0f}), 3) << "moved past the old last key";
    EXPECT_FLOAT_EQ(c.Evaluate(3.0f), 5.0f);
    EXPECT_EQ(c.MoveKey(3, Keyframe{0.0f, 1.0f}), -1) << "time taken by key 0";
    c.RemoveKey(0);
    // An index out of range is ignored. The length of 3 below also shows that the refused MoveKey
    // did not drop its key: four keys less the one removed.
    c.RemoveKey(42);
    EXPECT_EQ(c.length(), 3);
    // The key at 0.5 is now the first, so earlier times clamp to it. Its value is still 2, so the
    // refused AddKey did not overwrite it with 99.
    EXPECT_FLOAT_EQ(c.Evaluate(-1.0f), 2.0f);
}

TEST(Ease, EveryEaseRunsFromZeroToOneAndClampsItsInput) {
    // Written out by hand: a new EaseType is covered only once it is added to this list.
    const EaseType all[] = {EaseType::Linear,       EaseType::InQuad,    EaseType::OutQuad,
                            EaseType::InOutQuad,    EaseType::InCubic,   EaseType::OutCubic,
                            EaseType::InOutCubic,   EaseType::InBack,    EaseType::OutBack,
                            EaseType::InOutBack,    EaseType::InElastic, EaseType::OutElastic,
                            EaseType::InOutElastic, EaseType::SmoothStep};
    for (EaseType e : all) {
        // Failures in the loop would look alike without this; the trace adds the enumerator's
        // number.
        SCOPED_TRACE(static_cast<int>(e));
        EXPECT_NEAR(Ease::Evaluate(e, 0.0f), 0.0f, 1e-5f);
        EXPECT_NEAR(Ease::Evaluate(e, 1.0f), 1.0f, 1e-5f);
        EXPECT_NEAR(Ease::Evaluate(e, -2.0f), 0.0f, 1e-5f);
        EXPECT_NEAR(Ease::Evaluate(e, 3.0f), 1.0f, 1e-5f);
    }
    EXPECT_FLOAT_EQ(Ease::InOutQuad(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(Ease::InOutCubic(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(Ease::InQuad(0.5f), 0.25f);
    EXPECT_FLOAT_EQ(Ease::OutQuad(0.5f), 0.75f);
    EXPECT_FLOAT_EQ(Ease::SmoothStep(0.25f), AnimationCurve::EaseInOut(0, 0, 1, 1).Evaluate(0.25f));
}

TEST(Ease, PopupScaleOvershootsSlightlyThenSettles) {
    float peak = 0.0f;
    float low = 1.0f;
    for (int i = 0; i <= 100; ++i) {
        // Tween maps the eased fraction onto the range, so an overshoot of 10 % of the 0.1 move
        // peaks near 1.01. The start at 0.9 must also stay the lowest sample, so the curve may
        // pass its end but not dip below its beginning.
        const float s = Ease::Tween(EaseType::OutBack, 0.9f, 1.0f, i / 100.0f);
        peak = std::max(peak, s);
        low = std::min(low, s);
    }
    EXPECT_GT(peak, 1.005f);
    EXPECT_LT(peak, 1.02f) << "slight: about 10 % of the 0.1 move";
    EXPECT_FLOAT_EQ(low, 0.9f);
    EXPECT_FLOAT_EQ(Ease::Tween(EaseType::OutBack, 0.9f, 1.0f, 1.0f), 1.0f);
    EXPECT_LT(Ease::InBack(0.2f), 0.0f) << "pulls back first";
    EXPECT_GT(Ease::OutElastic(0.2f), 1.0f) << "springs past the target";
}

// ---------------------------------------------------------------- animator fixture

struct Sampled {
    // Time and weight start at −1, outside what a clip receives in these tests, so a clip that was
    // never sampled cannot be taken for one sampled at 0.
    int count = 0;
    float time = -1.0f;
    float weight = -1.0f;
};

// Shared ground for the animator tests. Clips, state callbacks and the log hook all capture the
// fixture and write into its members, so a test drives the engine and then reads what was
// recorded: samples holds the last pose of each clip, journal the order of enters and exits,
// logged the warnings and errors.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Init({});
        hook = Debug::AddMainThreadHook([this](const std::string& msg, const std::string&, LogType type) {
            if (type == LogType::Warning || type == LogType::Error)
                logged.push_back(msg);
        });
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture and must be gone before the fixture is
        // destroyed.
        Debug::RemoveHook(hook);
        Engine::Shutdown();
    }

    // A clip that records its last sample under `name`.
    AnimationClip Rec(const std::string& name, float length, bool loop) {
        // The name is captured by value because the clip outlives this call. Indexing the map
        // creates the record at the first sample, and a test that reads an unsampled name gets the
        // −1 defaults.
        AnimationClip c(length, loop, [this, name](float t, float w) {
            Sampled& s = samples[name];
            ++s.count;
            s.time = t;
            s.weight = w;
        });
        c.name = name;
        return c;
    }
    // State, clip and journal entries share one name, so a test can look the same state up in all
    // three. A test that replaces onEnter or onExit gives up that journal entry.
    AnimatorState State(const std::string& name, float length = 1.0f, bool loop = false) {
        AnimatorState s;
        s.name = name;
        s.clip = Rec(name, length, loop);
        s.onEnter = [this, name](Animator&) { journal.push_back("enter " + name); };
        s.onExit = [this, name](Animator&) { journal.push_back("exit " + name); };
        return s;
    }
    Animator* Make(AnimatorController c) {
        auto* a = GameObject::Create("rig")->AddComponent<Animator>();
        a->SetController(std::move(c));
        return a;
    }
    static std::string Current(const Animator* a, int layer = 0) {
        // Only these names are tried. A test that adds a state under another name has to extend
        // the list, or Current answers "?" for it.
        for (const char* n : {"Idle", "Walk", "Wave", "A", "B", "Action", "Other"})
            if (a->GetCurrentStateInfo(layer).IsName(n))
                return n;
        return "?";
    }
    static void Frames(int n) { Engine::RunFrames(n); }

    int hook = 0;
    std::vector<std::string> logged;
    std::vector<std::string> journal;
    std::map<std::string, Sampled> samples;
};

// Ids kept the way game classes keep them.
const int Key_Walk = Animator::StringToHash("Walk");
const int Key_Wave = Animator::StringToHash("Wave");

TEST_F(AnimatorTest, StringToHashIsStableCrc32) {
    // Compares the two spellings of the hash at compile time, which also proves that StringToHash
    // can be used in constant expressions.
    static_assert(AnimatorHash("Open") == Animator::StringToHash("Open"));
    // Ids are signed while the check value is unsigned. Its top bit is set, so the id is negative
    // and has to be cast back before the comparison.
    EXPECT_EQ(static_cast<uint32_t>(Animator::StringToHash("123456789")), 0xCBF43926u); // CRC-32 check value
    EXPECT_NE(Key_Walk, Key_Wave);
}

TEST_F(AnimatorTest, TriggerFiresItsTransitionAndIsConsumedByIt) {
    AnimatorController c;
    c.AddParameter("Wave", AnimatorParameterType::Trigger);
    c.AddState(State("Idle", 1.0f, true));
    c.AddState(State("Wave", 0.5f));
    c.AddTransition("Idle", {.destination = "Wave", .conditions = {AnimatorCondition::Trigger("Wave")}});
    c.AddTransition("Wave", {.destination = "Idle", .hasExitTime = true, .exitTime = 1.0f});
    Animator* a = Make(std::move(c));

    Frames(3);
    EXPECT_EQ(Current(a), "Idle");
    EXPECT_EQ(journal, (std::vector<std::string>{"enter Idle"}))
        << "default state entered at the first update";

    a->SetTrigger(Key_Wave);
    // A pending trigger reads as true through GetBool, which lets the test tell a waiting trigger
    // from a consumed one.
    EXPECT_TRUE(a->GetBool(Key_Wave));
    Frames(1);
    EXPECT_EQ(Current(a), "Wave");
    EXPECT_FALSE(a->GetBool("Wave")) << "consumed by the transition it fired";
    EXPECT_EQ(journal.back(), "enter Wave");

    // A trigger no transition of the current state tests waits until one can use it.
    a->SetTrigger("Wave");
    // Ten frames are 0.17 s of the 0.5 s clip, so Wave cannot have reached its exit yet and the
    // trigger has to stay pending.
    Frames(10);
    EXPECT_EQ(Current(a), "Wave");
    EXPECT_TRUE(a->GetBool(Key_Wave));
    Engine::RunUntil([&] { return Current(a) == "Idle"; }, 60);
    // RunUntil stops in the frame that arrives in Idle. The waiting trigger is taken in the
    // following one, so exactly one more frame is needed.
    Frames(1);
    EXPECT_EQ(Current(a), "Wave") << "the pending trigger fired as soon as Idle could take it";
    EXPECT_FALSE(a->GetBool(Key_Wave));

    // ResetTrigger withdraws it.
    Engine::RunUntil([&] { return Current(a) == "Idle"; }, 60);
    a->SetTrigger(Key_Wave);
    a->ResetTrigger(Key_Wave);
    Frames(5);
    EXPECT_EQ(Current(a), "Idle");
}

// One row of the condition table. The start value must fail the condition, because the test first
// checks that the rig stays in A; only the change to value may let it through.
struct ConditionCase {
    AnimatorCondition condition;
    const char* param; // the parameter the case sets
    float start;       // its default: the condition does not hold yet
    float value;       // what the case sets it to
    bool fires;
};

TEST_F(AnimatorTest, ConditionsOnBoolIntAndFloat) {
    using C = AnimatorCondition;
    const ConditionCase cases[] = {
        {C::If("b"), "b", 0, 1, true},
        {C::If("b"), "b", 0, 0, false},
        {C::IfNot("b"), "b", 1, 0, true},
        {C::IfNot("b"), "b", 1, 1, false},
        {C::Greater("i", 2), "i", 0, 3, true},
        {C::Greater("i", 2), "i", 0, 2, false},
        {C::Less("i", 2), "i", 5, 1, true},
        {C::Less("i", 2), "i", 5, 2, false},
        {C::Equals("i", 2), "i", 0, 2, true},
        {C::Equals("i", 2), "i", 0, 3, false},
        {C::NotEqual("i", 2), "i", 2, 3, true},
        {C::NotEqual("i", 2), "i", 2, 2, false},
        {C::Greater("f", 0.5f), "f", 0, 0.6f, true},
        {C::Greater("f", 0.5f), "f", 0, 0.5f, false},
        {C::Less("f", 0.5f), "f", 1, 0.4f, true},
        {C::Less("f", 0.5f), "f", 1, 0.6f, false},
        // A bool condition never reads an int: the mismatch is a builder error, not a pass.
        {C::If("i"), "i", 0, 1, false},
    };
    for (const ConditionCase& k : cases) {
        const std::string param = k.param;
        SCOPED_TRACE(param + " = " + std::to_string(k.value) + " mode " +
                     std::to_string(static_cast<int>(k.condition.mode)));
        AnimatorController c;
        // All three parameters exist in every case, but only the one under test takes the row's
        // start value. Defaults are floats whatever the type, so the same column serves bool, int
        // and float.
        c.AddParameter("b", AnimatorParameterType::Bool, param == "b" ? k.start : 0.0f);
        c.AddParameter("i", AnimatorParameterType::Int, param == "i" ? k.start : 0.0f);
        c.AddParameter("f", AnimatorParameterType::Float, param == "f" ? k.start : 0.0f);
        c.AddState(State("A"));
        c.AddState(State("B"));
        c.AddTransition("A", {.destination = "B", .conditions = {k.condition}});
        Animator* a = Make(std::move(c));
        Frames(2);
        // Two frames on the start value show that the transition is closed before the change.
        // Without this a transition that fired regardless would pass the rows that expect B.
        ASSERT_EQ(Current(a), "A");
        const int id = Animator::StringToHash(param);
        if (param == "b")
            a->SetBool(id, k.value != 0.0f);
        if (param == "i")
            a->SetInteger(id, static_cast<int>(k.value));
        if (param == "f")
            a->SetFloat(id, k.value);
        Frames(1);
        EXPECT_EQ(Current(a), k.fires ? "B" : "A");
        // The rig is removed and a frame run before the next case, so rigs do not pile up over the
        // table.
        Object::Destroy(a->gameObject());
        Frames(1);
    }
}

TEST_F(AnimatorTest, AllConditionsMustHoldAndParametersReadBack) {
    AnimatorController c;
    c.AddParameter("Walk", AnimatorParameterType::Bool);
    c.AddParameter("Speed", AnimatorParameterType::Float, 0.25f);
    c.AddParameter("Action", AnimatorParameterType::Int, 2.0f);
    c.AddState(State("Idle"));
    c.AddState(State("Walk"));
    c.AddTransition(
        "Idle", {.destination = "Walk",
                 .conditions = {AnimatorCondition::If("Walk"), AnimatorCondition::Greater("Speed", 0.5f)}});
    Animator* a = Make(std::move(c));
    // Read before the first frame: parameters carry their defaults as soon as the controller is
    // set. The int default is given as 2.0f and reads back as 2.
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 0.25f);
    EXPECT_EQ(a->GetInteger("Action"), 2);
    a->SetBool(Key_Walk, true);
    Frames(2);
    // Walk holds but Speed is still 0.25, not above 0.5. One condition out of two must not open
    // the transition.
    EXPECT_EQ(Current(a), "Idle");
    a->SetFloat("Speed", 0.75f);
    Frames(1);
    EXPECT_EQ(Current(a), "Walk");
    EXPECT_TRUE(a->GetBool(Key_Walk)) << "bools are not consumed";
}

TEST_F(AnimatorTest, ExitTimeFiresInTheFrameThatCrossesIt) {
    AnimatorController c;
    c.AddState(State("A", 1.0f));
    c.AddState(State("B"));
    c.AddTransition("A", {.destination = "B", .hasExitTime = true, .exitTime = 0.75f});
    Animator* a = Make(std::move(c));
    int frame = 0;
    // Relies on A being current before the first update, although its onEnter runs only in that
    // update. The limit of 200 ends the loop if the transition never fires.
    while (Current(a) == "A" && frame < 200) {
        Engine::Step();
        ++frame;
    }
    // 0.75 s at 1/60 s a frame: the 45th frame reaches it (float rounding may make it the 46th).
    EXPECT_GE(frame, 45);
    EXPECT_LE(frame, 46);
    EXPECT_EQ(Current(a), "B");
    // Whatever the frame overshot the exit point by is not carried over: B begins at 0, not a
    // fraction of a frame in.
    EXPECT_NEAR(a->GetCurrentStateInfo(0).normalizedTime, 0.0f, 1e-6f)
        << "the destination starts at its offset";
}

TEST_F(AnimatorTest, ExitTimeBelowOneIsCheckedOncePerLoopWithItsConditions) {
    AnimatorController c;
    c.AddParameter("Walk", AnimatorParameterType::Bool);
    c.AddState(State("Idle", 1.0f, true));
    c.AddState(State("Walk"));
    c.AddTransition("Idle", {.destination = "Walk",
                             .conditions = {AnimatorCondition::If("Walk")},
                             .hasExitTime = true,
                             .exitTime = 0.5f});
    Animator* a = Make(std::move(c));
    Frames(36); // 0.6 s: past the first exit point with the bool still false
    a->SetBool(Key_Walk, true);
    Frames(20); // 0.93 s
    EXPECT_EQ(Current(a), "Idle") << "waits for the next pass's exit point";
    Engine::RunUntil([&] { return Current(a) == "Walk"; }, 120);
    // The exit points of the 1 s loop lie at 0.5 s, 1.5 s and so on. The bool came at 0.6 s, so
    // the next chance is 1.5 s; the tolerance is little more than one frame.
    EXPECT_NEAR(Time::time(), 1.5f, 0.02f);
}

TEST_F(AnimatorTest, EventsFireOncePerPassAndOnceForClipsThatDoNotLoop) {
    std::map<std::string, int> fired;
    Animator* seen = nullptr;
    AnimatorController c;
    AnimatorState loop = State("A", 0.5f, true);
    // Event times are seconds, unlike the times a clip is sampled with. In this 0.5 s clip 0.25 is
    // the middle; read as a fraction it would fall at 0.125 s and fire four times in 1.67 s, not
    // three.
    loop.clip.AddEvent(0.25f, [&] { ++fired["mid"]; });
    loop.clip.AddEvent(0.0f, [&](Animator& a) {
        ++fired["start"];
        seen = &a;
    });
    AnimatorState once = State("B", 0.5f, false);
    once.clip.AddEvent(0.4f, [&] { ++fired["once"]; });
    c.AddState(std::move(loop));
    c.AddState(std::move(once));
    c.AddParameter("go", AnimatorParameterType::Trigger);
    c.AddTransition("A", {.destination = "B", .conditions = {AnimatorCondition::Trigger("go")}});
    Animator* a = Make(std::move(c));

    Frames(100); // 1.67 s: passes start at 0, 0.5, 1.0, 1.5; mid points at 0.25, 0.75, 1.25
    EXPECT_EQ(fired["start"], 4);
    EXPECT_EQ(fired["mid"], 3);
    EXPECT_EQ(seen, a);

    a->SetTrigger("go");
    Frames(120); // B plays to its end and holds there
    EXPECT_EQ(fired["once"], 1);
    EXPECT_GT(a->GetCurrentStateInfo(0).normalizedTime, 2.0f)
        << "normalized time keeps counting past the end";
    // Clips are sampled in normalized time, so the end of this 0.5 s clip is 1.0. The state's
    // clock runs on past it while the pose stays clamped.
    EXPECT_FLOAT_EQ(samples["B"].time, 1.0f) << "a clip that does not loop holds its last pose";
}

TEST_F(AnimatorTest, EventsCrossedInOneLongStepFireInTimeOrder) {
    std::vector<std::string> order;
    AnimatorController c;
    AnimatorState s = State("A", 1.0f, true);
    // Added later event first, so the expected order has to come from the times and not from the
    // order of registration.
    s.clip.AddEvent(0.6f, [&] { order.push_back("0.6"); });
    s.clip.AddEvent(0.2f, [&] { order.push_back("0.2"); });
    c.AddState(std::move(s));
    Animator* a = Make(std::move(c));
    // Advance steps this animator directly, without an engine frame. The 1.7 s cross the end of
    // the 1 s loop once, giving events at 0.2, 0.6, 1.2 and 1.6 s.
    a->Advance(1.7f);
    EXPECT_EQ(order, (std::vector<std::string>{"0.2", "0.6", "0.2", "0.6"}));
}

TEST_F(AnimatorTest, PlayJumpsToANormalizedTime) {
    AnimatorController c;
    c.AddState(State("Idle", 1.0f, true));
    c.AddState(State("Action", 2.0f));
    Animator* a = Make(std::move(c));
    Frames(2);

    a->Play("Action", 0, 0.25f);
    // Read without running a frame: Play switches the state, its time and the journal entries at
    // once.
    AnimatorStateInfo info = a->GetCurrentStateInfo(0);
    EXPECT_TRUE(info.IsName("Action"));
    // A state also answers to its layer-qualified name; the first layer is called "Base Layer".
    EXPECT_TRUE(info.IsName("Base Layer.Action"));
    EXPECT_FALSE(info.IsName("Idle"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.25f);
    EXPECT_FLOAT_EQ(info.length, 2.0f);
    EXPECT_EQ(journal, (std::vector<std::string>{"enter Idle", "exit Idle", "enter Action"}));

    // Frozen (speed 0) and scrubbed by Play every frame: the clip samples exactly there.
    a->speed = 0.0f;
    // The times go forwards and then back, so a frozen state has to accept a jump to an earlier
    // point as well.
    for (float t : {0.1f, 0.5f, 0.3f}) {
        a->Play("Action", 0, t);
        Frames(1);
        EXPECT_FLOAT_EQ(samples["Action"].time, t);
    }
    a->speed = 2.0f;
    a->Play("Action", 0, 0.0f);
    Frames(15); // 0.25 s at double speed through a 2 s clip
    // 15 frames are 0.25 s, doubled by the speed to 0.5 s, which is a quarter of the 2 s clip.
    EXPECT_NEAR(a->GetCurrentStateInfo(0).normalizedTime, 0.25f, 1e-4f);

    // The default time keeps a state that is already playing.
    const size_t entries = journal.size();
    a->Play("Action");
    EXPECT_NEAR(a->GetCurrentStateInfo(0).normalizedTime, 0.25f, 1e-4f);
    EXPECT_EQ(journal.size(), entries);

    // An unknown state name is reported in the log and leaves the current state playing.
    a->Play("Nowhere");
    EXPECT_TRUE(a->GetCurrentStateInfo(0).IsName("Action"));
    EXPECT_FALSE(logged.empty());
}

TEST_F(AnimatorTest, RebindReturnsToTheDefaultStateWithDefaultParameters) {
    AnimatorController c;
    c.AddParameter("Walk", AnimatorParameterType::Bool);
    c.AddParameter("Action", AnimatorParameterType::Int, 1.0f);
    c.AddParameter("Wave", AnimatorParameterType::Trigger);
    c.AddState(State("Idle", 1.0f, true));
    c.AddState(State("Walk", 1.0f, true));
    c.SetDefaultState("Idle");
    c.AddTransition("Idle", {.destination = "Walk", .conditions = {AnimatorCondition::If("Walk")}});
    Animator* a = Make(std::move(c));
    a->SetBool(Key_Walk, true);
    a->SetInteger("Action", 7);
    // No transition here tests Wave, so nothing consumes it, and it is still pending when Rebind
    // has to clear it.
    a->SetTrigger(Key_Wave);
    Frames(20);
    ASSERT_EQ(Current(a), "Walk");

    journal.clear();
    a->Rebind();
    EXPECT_EQ(Current(a), "Idle");
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo(0).normalizedTime, 0.0f);
    EXPECT_FALSE(a->GetBool(Key_Walk));
    EXPECT_EQ(a->GetInteger("Action"), 1);
    EXPECT_FALSE(a->GetBool(Key_Wave));
    EXPECT_TRUE(journal.empty()) << "a reset, not a transition: no exit";
    Frames(1);
    // Rebind makes Idle current at once but leaves its onEnter to the next update, just as after
    // the controller was first set.
    EXPECT_EQ(journal, (std::vector<std::string>{"enter Idle"}));
}

TEST_F(AnimatorTest, DisabledAnimatorsStandStillAndComeBackRebound) {
    AnimatorController c;
    c.AddParameter("Walk", AnimatorParameterType::Bool);
    c.AddState(State("Idle", 1.0f, true));
    c.AddState(State("Walk", 1.0f, true));
    c.AddTransition("Idle", {.destination = "Walk", .conditions = {AnimatorCondition::If("Walk")}});
    Animator* a = Make(std::move(c));
    a->SetBool(Key_Walk, true);
    Frames(10);
    a->SetEnabled(false);
    // Taken after the switch-off, so an equal count ten frames later means that Walk was not
    // sampled while disabled.
    const int count = samples["Walk"].count;
    Frames(10);
    EXPECT_EQ(samples["Walk"].count, count);
    EXPECT_EQ(Current(a), "Idle");
    EXPECT_FALSE(a->GetBool(Key_Walk));

    a->keepStateOnDisable = true;
    a->SetEnabled(true);
    // Set again because the earlier disable, made without keepStateOnDisable, had put the
    // parameters back to their defaults.
    a->SetBool(Key_Walk, true);
    Frames(10);
    a->gameObject()->SetActive(false);
    Frames(5);
    a->gameObject()->SetActive(true);
    EXPECT_EQ(Current(a), "Walk") << "kept across deactivation when asked";
    // Frame 1 entered Idle and cut to Walk; Walk then ran for 9 frames.
    EXPECT_NEAR(a->GetCurrentStateInfo(0).normalizedTime, 9.0f / 60.0f, 1e-4f);
}

TEST_F(AnimatorTest, CrossFadeRunsBothClipsWithComplementaryWeights) {
    AnimatorController c;
    c.AddParameter("Walk", AnimatorParameterType::Bool);
    c.AddState(State("Idle", 1.0f, true));
    c.AddState(State("Walk", 1.0f, true));
    c.AddTransition("Idle",
                    {.destination = "Walk", .conditions = {AnimatorCondition::If("Walk")}, .duration = 0.5f});
    Animator* a = Make(std::move(c));
    Frames(1);
    a->SetBool(Key_Walk, true);
    Frames(1);
    EXPECT_TRUE(a->IsInTransition(0));
    EXPECT_TRUE(a->GetNextStateInfo(0).IsName("Walk"));
    EXPECT_TRUE(a->GetCurrentStateInfo(0).IsName("Idle")) << "the source stays current while fading";
    // In a fade the destination is entered at the start and the source exits only at the end. Both
    // states are therefore entered for a while, unlike a cut, which exits the source first.
    EXPECT_EQ(journal.back(), "enter Walk");

    Frames(14); // a quarter of the way... plus one frame
    const float wIdle = samples["Idle"].weight;
    const float wWalk = samples["Walk"].weight;
    EXPECT_NEAR(wIdle + wWalk, 1.0f, 1e-5f);
    // The fade lasts 0.5 s or 30 frames, of which 14 give 0.467. One frame is worth 0.033, more
    // than the tolerance, so a fade that is a whole frame off fails.
    EXPECT_NEAR(wWalk, 14.0f / 30.0f, 0.02f);
    EXPECT_GT(samples["Walk"].time, 0.2f) << "the destination advances during the fade";

    Frames(20);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_EQ(Current(a), "Walk");
    EXPECT_FLOAT_EQ(samples["Walk"].weight, 1.0f);
    EXPECT_EQ(journal.back(), "exit Idle") << "the source exits when the fade ends";

    a->SetLayerWeight(0, 0.5f);
    // The layer's weight scales what the clip receives, on the first layer too; it arrives with
    // the next sample.
    Frames(1);
    EXPECT_FLOAT_EQ(samples["Walk"].weight, 0.5f);
}

TEST_F(AnimatorTest, AnyStateTransitionsWinAndDoNotRestartTheirOwnState) {
    AnimatorController c;
    c.AddParameter("Wave", AnimatorParameterType::Trigger);
    c.AddParameter("Hold", AnimatorParameterType::Bool);
    c.AddState(State("Idle", 1.0f, true));
    c.AddState(State("Walk", 1.0f, true));
    c.AddState(State("Wave", 1.0f, true));
    c.AddState(State("Other", 1.0f, true));
    // Has no condition, so it leaves Idle by itself after 0.1 s. That way the trigger is raised
    // from Walk, a state without transitions of its own, and only the any-state one can answer it.
    c.AddTransition("Idle", {.destination = "Walk", .hasExitTime = true, .exitTime = 0.1f});
    c.AddAnyStateTransition({.destination = "Wave", .conditions = {AnimatorCondition::Trigger("Wave")}});
    c.AddAnyStateTransition({.destination = "Other", .conditions = {AnimatorCondition::If("Hold")}});
    Animator* a = Make(std::move(c));
    Frames(10);
    ASSERT_EQ(Current(a), "Walk");
    a->SetTrigger(Key_Wave);
    Frames(1);
    EXPECT_EQ(Current(a), "Wave");

    a->SetBool("Hold", true);
    Frames(30);
    EXPECT_EQ(Current(a), "Other");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "enter Other"), 1)
        << "no self-restart while the bool holds";
    // Hold stays true for all 30 frames. Were Other entered again each frame, its time would
    // remain near 0 instead of reaching about 0.5.
    EXPECT_GT(a->GetCurrentStateInfo(0).normalizedTime, 0.4f);
}

TEST_F(AnimatorTest, StateCallbacksCanDriveParameters) {
    // The idle-action pattern: entering picks an action number, leaving clears it.
    AnimatorController c;
    c.AddParameter("Action", AnimatorParameterType::Int);
    c.AddParameter("DoSomething", AnimatorParameterType::Trigger);
    c.AddState(State("Idle", 1.0f, true));
    AnimatorState act = State("Action", 0.5f);
    act.onEnter = [](Animator& a) {
        a.SetInteger("Action", 2);
        a.ResetTrigger("DoSomething");
    };
    act.onExit = [](Animator& a) { a.SetInteger("Action", 0); };
    c.AddState(std::move(act));
    c.AddTransition("Idle",
                    {.destination = "Action", .conditions = {AnimatorCondition::Trigger("DoSomething")}});
    c.AddTransition("Action", {.destination = "Idle", .hasExitTime = true, .exitTime = 1.0f});
    Animator* a = Make(std::move(c));
    a->SetTrigger("DoSomething");
    // One frame is enough for both steps: the first update enters the default state and then tests
    // its transitions, so a trigger set beforehand takes effect in it.
    Frames(1);
    EXPECT_EQ(a->GetInteger("Action"), 2);
    Engine::RunUntil([&] { return Current(a) == "Idle"; }, 60);
    // onExit runs as part of the transition, so the number is already cleared in the first frame
    // that shows Idle.
    EXPECT_EQ(a->GetInteger("Action"), 0);
}

TEST_F(AnimatorTest, CallbacksThatChangeCourseEndTheFramesWork) {
    AnimatorController c;
    AnimatorState s = State("A", 1.0f, false);
    int after = 0;
    s.clip.AddEvent(0.1f, [](Animator& a) { a.Play("B", 0, 0.5f); });
    // Shares the time of the event above, which jumps away first. If the rest of the crossed
    // events still ran, after would count up.
    s.clip.AddEvent(0.1f, [&] { ++after; });
    AnimatorState d = State("Action", 1.0f, false);
    d.clip.AddEvent(0.1f, [](Animator& a) { a.SetEnabled(false); }); // a rig switching itself off
    d.clip.AddEvent(0.1f, [&] { ++after; });
    c.AddState(std::move(s));
    c.AddState(State("B"));
    c.AddState(std::move(d));
    Animator* a = Make(std::move(c));
    Frames(10);
    EXPECT_EQ(Current(a), "B");
    EXPECT_EQ(after, 0) << "the rest of that frame's events belonged to the state that was left";
    // Events come before sampling. Frame 6 reaches 0.1 s and jumps to B, so A is sampled in frames
    // 1 to 5 only.
    EXPECT_EQ(samples["A"].count, 5) << "sampled up to the frame of the jump, not in it";

    a->Play("Action", 0, 0.0f);
    Frames(10);
    EXPECT_FALSE(a->enabled());
    EXPECT_EQ(after, 0);
    EXPECT_EQ(Current(a), "A") << "disabled, so rebound to the default";

    // Replacing the controller from inside a callback is safe too.
    AnimatorController other;
    AnimatorState o = State("Other", 1.0f, true);
    // The event that is running belongs to the controller being replaced, so the animator must not
    // go on with the old state once the callback returns.
    o.clip.AddEvent(0.0f, [&](Animator& self) {
        AnimatorController next;
        next.AddState(State("Idle"));
        self.SetController(std::move(next));
    });
    other.AddState(std::move(o));
    a->SetController(std::move(other));
    // The rig switched itself off above, and the test enables it again so that the new controller
    // gets updates.
    a->SetEnabled(true);
    Frames(2);
    EXPECT_EQ(Current(a), "Idle");
}

TEST_F(AnimatorTest, MistakesAreLoggedOnceAndIgnored) {
    AnimatorController c;
    c.AddParameter("Walk", AnimatorParameterType::Bool);
    c.AddState(State("Idle"));
    c.AddTransition("Idle", {.destination = "Missing", .conditions = {AnimatorCondition::If("Walk")}});
    c.AddTransition("Idle", {.destination = "Idle", .conditions = {AnimatorCondition::If("Nope")}});
    // An unknown source is refused at once with false, as there is no state to attach the
    // transition to.
    EXPECT_FALSE(c.AddTransition("Ghost", {.destination = "Idle"}));
    Animator* a = Make(std::move(c));
    EXPECT_GE(logged.size(), 3u) << "missing destination, missing parameter, missing source";

    logged.clear();
    for (int i = 0; i < 5; ++i)
        a->SetFloat("Walk", 1.0f); // wrong type
    for (int i = 0; i < 5; ++i)
        a->SetTrigger("Jump"); // no such parameter
    // Ten wrong calls, two messages: a mistake repeated on the same parameter is reported once, so
    // a call made every frame does not flood the log.
    EXPECT_EQ(logged.size(), 2u);
    // The write of the wrong type is dropped and not converted: 1.0f does not turn the bool on.
    EXPECT_FALSE(a->GetBool(Key_Walk));
    a->SetBool(Key_Walk, true);
    Frames(3);
    EXPECT_EQ(Current(a), "Idle") << "the unresolved transition never fires";

    // An Animator without a controller has no parameters or states, and has to take these calls
    // and a frame without failing.
    Animator* bare = GameObject::Create("bare")->AddComponent<Animator>();
    bare->SetBool("x", true);
    bare->Play("x");
    Frames(1);
    EXPECT_FALSE(bare->GetCurrentStateInfo(0).IsName(""));
}

TEST_F(AnimatorTest, LayersRunInOrderWithTheirOwnStates) {
    AnimatorController c;
    c.AddState(State("Idle", 1.0f, true));
    // AddLayer answers the new layer's index, which AddState needs; without it the state would go
    // to the first layer.
    const int upper = c.AddLayer("Upper", 0.25f);
    c.AddState(State("Wave", 0.5f, true), upper);
    Animator* a = Make(std::move(c));
    EXPECT_EQ(a->layerCount(), 2);
    EXPECT_EQ(a->GetLayerIndex("Upper"), 1);
    EXPECT_EQ(a->GetLayerName(1), "Upper");
    Frames(6);
    EXPECT_TRUE(a->GetCurrentStateInfo(1).IsName("Upper.Wave"));
    EXPECT_FLOAT_EQ(samples["Wave"].weight, 0.25f);
    // Both layers ran the same 0.1 s. Normalized time depends on each clip's length: 0.1 / 0.5 =
    // 0.2 here and 0.1 / 1.0 = 0.1 below.
    EXPECT_NEAR(a->GetCurrentStateInfo(1).normalizedTime, 0.2f, 1e-4f);
    EXPECT_NEAR(a->GetCurrentStateInfo(0).normalizedTime, 0.1f, 1e-4f);
    a->Play("Wave", -1, 0.5f); // found in layer 1
    EXPECT_FLOAT_EQ(a->GetCurrentStateInfo(1).normalizedTime, 0.5f);
    EXPECT_TRUE(a->GetCurrentStateInfo(0).IsName("Idle"));
}

TEST_F(AnimatorTest, UnscaledModeIgnoresTimeScale) {
    AnimatorController c;
    c.AddState(State("Idle", 1.0f, true));
    // Both rigs get a copy of the same controller, so their clips record under the same name. The
    // checks therefore read each animator's state info and not samples.
    Animator* scaled = Make(c);
    Animator* ui = Make(c);
    ui->updateMode = AnimatorUpdateMode::UnscaledTime;
    Time::SetTimeScale(0.0f);
    Frames(30);
    EXPECT_FLOAT_EQ(scaled->GetCurrentStateInfo(0).normalizedTime, 0.0f);
    EXPECT_NEAR(ui->GetCurrentStateInfo(0).normalizedTime, 0.5f, 1e-4f);
}

// ---------------------------------------------------------------- timelines

class TimelineTest : public ::testing::Test {
protected:
    void SetUp() override { Engine::Init({}); }
    void TearDown() override { Engine::Shutdown(); }

    // Builds a director with one probe track, one recording signal per entry of signalTimes and a
    // counter on stopped. The times are read here, so a test has to fill signalTimes before the
    // call.
    TimelineDirector* Make(double duration, DirectorWrapMode wrap) {
        Timeline t;
        t.duration = duration;
        t.AddTrack("probe", [this](double time) {
            lastTrack = time;
            ++trackCalls;
        });
        for (double s : signalTimes)
            t.AddSignal(s, [this, s] { fired.push_back(s); });
        auto* d = GameObject::Create("director")->AddComponent<TimelineDirector>();
        d->SetTimeline(std::move(t));
        d->wrapMode = wrap;
        d->stopped.Add([this](TimelineDirector&) { ++stops; });
        return d;
    }

    std::vector<double> signalTimes;
    std::vector<double> fired;
    double lastTrack = -1.0;
    int trackCalls = 0;
    int stops = 0;
};

TEST_F(TimelineTest, SignalsFireOnceInOrderAndHoldKeepsTheEnd) {
    signalTimes = {1.0, 0.5, 0.0, 0.25};
    TimelineDirector* d = Make(1.0, DirectorWrapMode::Hold);
    Engine::RunFrames(5);
    EXPECT_TRUE(fired.empty()) << "nothing before Play";
    d->Play();
    EXPECT_TRUE(d->isPlaying());
    Engine::RunFrames(120);
    // The signals were given unsorted and fire by time. Those exactly on the start and on the end
    // both count, although the two seconds run well past the 1 s duration.
    EXPECT_EQ(fired, (std::vector<double>{0.0, 0.25, 0.5, 1.0}));
    // Hold is not a stop: the director stays Playing at its end and stopped is not raised.
    EXPECT_EQ(d->state(), DirectorState::Playing);
    EXPECT_DOUBLE_EQ(d->time(), 1.0);
    EXPECT_DOUBLE_EQ(lastTrack, 1.0);
    EXPECT_EQ(stops, 0);

    d->Play(); // already playing (held): no replay
    Engine::RunFrames(10);
    EXPECT_EQ(fired.size(), 4u);
}

TEST_F(TimelineTest, WrapNoneStopsAtTheEndAndRaisesStoppedOnce) {
    signalTimes = {0.5};
    TimelineDirector* d = Make(0.5, DirectorWrapMode::None);
    d->Play();
    Engine::RunFrames(40);
    EXPECT_EQ(d->state(), DirectorState::Stopped);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_DOUBLE_EQ(lastTrack, 0.5) << "the end pose is evaluated before stopping";
    // Stopping rewinds the clock without evaluating the tracks again, so time reads 0 while the
    // probe still holds the end pose.
    EXPECT_DOUBLE_EQ(d->time(), 0.0);
    const int calls = trackCalls;
    Engine::RunFrames(10);
    EXPECT_EQ(trackCalls, calls) << "stopped directors evaluate nothing";

    d->Play(); // from the start again
    Engine::RunFrames(40);
    // A Play after a stop begins a new run from 0, so the signal fires a second time; a held or
    // paused director would not start over.
    EXPECT_EQ(fired.size(), 2u);
    EXPECT_EQ(stops, 2);
}

TEST_F(TimelineTest, LoopFiresSignalsEveryPass) {
    signalTimes = {0.0, 0.25};
    TimelineDirector* d = Make(0.5, DirectorWrapMode::Loop);
    d->Play();
    Engine::RunFrames(100); // 1.67 s: passes start at 0, 0.5, 1.0, 1.5
    EXPECT_EQ(std::count(fired.begin(), fired.end(), 0.0), 4);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), 0.25), 3);
    EXPECT_TRUE(d->isPlaying());
    EXPECT_NEAR(d->time(), 100.0 / 60.0 - 1.5, 1e-4);
    EXPECT_EQ(stops, 0);

    // One long step over several passes keeps the order.
    fired.clear();
    d->Advance(1.0);
    // The step starts at about 0.167 s and runs to 1.167 s, crossing 0.25, the wrap at 0.5, then
    // 0.75 and the wrap at 1.0. A signal at 0 belongs to the pass that begins, so it fires at each
    // wrap.
    EXPECT_EQ(fired, (std::vector<double>{0.25, 0.0, 0.25, 0.0}));
}

TEST_F(TimelineTest, PauseResumeStopAndJumps) {
    signalTimes = {0.2, 0.6, 0.9};
    TimelineDirector* d = Make(1.0, DirectorWrapMode::Hold);
    int pauses = 0;
    d->paused.Add([&](TimelineDirector&) { ++pauses; });
    d->Play();
    Engine::RunFrames(18); // 0.3 s
    d->Pause();
    EXPECT_EQ(d->state(), DirectorState::Paused);
    const double at = d->time();
    Engine::RunFrames(60);
    EXPECT_DOUBLE_EQ(d->time(), at);
    EXPECT_EQ(fired, (std::vector<double>{0.2}));
    d->Play(); // resumes, like Resume
    Engine::RunFrames(6);
    // 18 frames before the pause and 6 after it make 0.4 s; the 60 frames in between leave no
    // trace.
    EXPECT_NEAR(d->time(), 0.4, 1e-4);
    EXPECT_EQ(pauses, 1);

    // A jump skips what lies between, and lands inclusively.
    d->SetTime(0.9);
    EXPECT_DOUBLE_EQ(d->time(), 0.9);
    Engine::RunFrames(1);
    // The jump from 0.4 to 0.9 passes over 0.6, which stays silent. The signal exactly at 0.9 was
    // not fired by SetTime and comes with the next frame.
    EXPECT_EQ(fired, (std::vector<double>{0.2, 0.9}));

    d->Stop();
    EXPECT_EQ(d->state(), DirectorState::Stopped);
    EXPECT_DOUBLE_EQ(d->time(), 0.0);
    EXPECT_EQ(stops, 1);
    d->Stop();
    EXPECT_EQ(stops, 1) << "stopping a stopped director says nothing";
    d->SetTime(5.0);
    EXPECT_DOUBLE_EQ(d->time(), 1.0) << "clamped to the duration";
    d->SetTime(0.0);
    // The director is stopped, so no frame would evaluate it; Evaluate applies the tracks at the
    // current time by hand.
    d->Evaluate();
    EXPECT_DOUBLE_EQ(lastTrack, 0.0);
}

TEST_F(TimelineTest, ASignalMayStopItsOwnDirector) {
    // The freezer pattern: a "ready" signal's listener stops the director that raised it.
    TimelineDirector* d = nullptr;
    Timeline t;
    t.duration = 1.0;
    std::vector<std::string> log;
    // Captures d by reference while it is still null. That works because the signal can fire only
    // after Play, and d is assigned before that.
    t.AddSignal(0.5, [&] {
        log.push_back("ready");
        d->Stop();
    });
    t.AddSignal(0.5, [&] { log.push_back("late"); });
    t.AddTrack("probe", [&](double) { log.push_back("track"); });
    d = GameObject::Create("director")->AddComponent<TimelineDirector>();
    d->stopped.Add([&](TimelineDirector&) { log.push_back("stopped"); });
    d->Play(std::make_shared<const Timeline>(std::move(t)));
    Engine::RunFrames(60);
    ASSERT_GE(log.size(), 3u);
    // The last two entries also show that no track ran after the stop: a "track" entry in the rest
    // of that frame would stand behind "stopped".
    EXPECT_EQ(log[log.size() - 2], "ready");
    EXPECT_EQ(log.back(), "stopped");
    EXPECT_EQ(std::count(log.begin(), log.end(), "late"), 0);
    EXPECT_EQ(d->state(), DirectorState::Stopped);

    TimelineDirector* empty = GameObject::Create("none")->AddComponent<TimelineDirector>();
    empty->Play();
    EXPECT_FALSE(empty->isPlaying()) << "no timeline, nothing to play";
}

TEST_F(TimelineTest, ZeroLengthLoopHoldsInsteadOfSpinning) {
    signalTimes = {0.0};
    TimelineDirector* d = Make(0.0, DirectorWrapMode::Loop);
    d->Play();
    Engine::RunFrames(5);
    // With a duration of 0 a wrap takes no time off the clock, so wrapping until the step is used
    // up would not end. The director holds instead, and the signal at 0 fires once in five frames.
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_TRUE(d->isPlaying());
}

} // namespace
