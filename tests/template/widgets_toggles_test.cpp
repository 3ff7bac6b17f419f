// Toggles: a click raises the event once with the new state, code raises nothing; the
// colour fade runs on unscaled time; the icon swap; the authoring defaults.
#include <vector>

#include "template/ui/toggles.h"
#include "widgets_fixture.h"

using namespace Tessary::HyperCasual;

namespace {

// Checks both kinds of toggle through one shared builder, which places the toggle at the screen's
// centre, where Tap() clicks. Clicks go through scripted input and have to reach the _action
// event, whereas SetIsOn changes state and look without raising it. The look is then checked by
// itself: a tint fade for ColorToggle, a sprite swap for IconToggle.
class TogglesTest : public widgets_test::WidgetWorld {
protected:
    // Pass null for raised when events do not matter. Otherwise the vector is held by pointer and
    // must outlive every tap.
    template <class T> T* Make(bool isOn, std::vector<bool>* raised) {
        T* t = nullptr;
        {
            eng::ActivationBatch scene; // as a scene build: authored fields first, then Awake
            eng::GameObject* go = Rect("Toggle", nullptr, {0.0f, 0.0f}, {300.0f, 120.0f});
            go->AddComponent<eng::ui::Image>();
            t = go->AddComponent<T>();
            t->_isOn = isOn;
            if (raised)
                t->_action.Add([raised](bool on) { raised->push_back(on); });
        }
        // The batch's scope has closed by now, so the toggle has woken with its authored _isOn
        // before this frame runs.
        eng::Engine::Step();
        return t;
    }
    void Tap() {
        input.Tap(At({0.0f, 0.0f}));
        eng::Engine::RunFrames(3);
    }
    // The fade acts on the image's tint; its color field is not what changes.
    static eng::Color Tint(const ColorToggle* t) { return t->_source->tint(); }
};

TEST_F(TogglesTest, ClickFlipsAndRaisesOnceWithTheNewState) {
    std::vector<bool> raised;
    auto* t = Make<ColorToggle>(true, &raised);
    Tap();
    EXPECT_FALSE(t->IsOn());
    EXPECT_EQ(raised, std::vector<bool>{false});
    Tap();
    EXPECT_TRUE(t->IsOn());
    EXPECT_EQ(raised, (std::vector<bool>{false, true}));
}

TEST_F(TogglesTest, SettingFromCodeRaisesNothing) {
    std::vector<bool> colorRaised, iconRaised;
    auto* c = Make<ColorToggle>(true, &colorRaised);
    auto* i = Make<IconToggle>(true, &iconRaised);
    // Off and on again are two real changes, so the empty list below does not come from calls that
    // had nothing to do.
    c->SetIsOn(false);
    c->SetIsOn(true);
    i->SetIsOn(false);
    EXPECT_TRUE(c->IsOn());
    EXPECT_FALSE(i->IsOn());
    EXPECT_TRUE(colorRaised.empty());
    EXPECT_TRUE(iconRaised.empty());
}

TEST_F(TogglesTest, ColorToggleShowsItsAuthoredStateAtOnceAndFadesOnUnscaledTime) {
    auto* t = Make<ColorToggle>(false, nullptr);
    EXPECT_EQ(t->_source, t->GetComponent<eng::ui::Image>()) << "takes the image of its own object";
    EXPECT_FLOAT_EQ(Tint(t).a, 0.5f) << "created off: the off colour without a fade";

    eng::Time::SetTimeScale(0.0f); // a paused game must not freeze the switch
    t->SetIsOn(true);
    // Halfway through a 0.2 s fade from alpha 0.5 to 1, so about 0.75 is expected. On scaled time
    // it would still be 0.5.
    eng::Engine::RunFrames(6); // 0.1 s
    EXPECT_GT(Tint(t).a, 0.55f);
    EXPECT_LT(Tint(t).a, 0.95f);
    eng::Engine::RunFrames(8); // past 0.2 s
    EXPECT_FLOAT_EQ(Tint(t).a, 1.0f);
    // The time scale is global, so it is set back for whatever runs next.
    eng::Time::SetTimeScale(1.0f);
}

TEST_F(TogglesTest, IconToggleSwapsPicturesAndTakesTheCurrentOneAsItsOnPicture) {
    eng::ui::Image* image = nullptr;
    IconToggle* t = nullptr;
    {
        eng::ActivationBatch scene;
        eng::GameObject* go = Rect("Icon");
        image = go->AddComponent<eng::ui::Image>();
        image->sprite.size = {64.0f, 64.0f}; // the authored "on" look
        t = go->AddComponent<IconToggle>();
        eng::ui::Sprite off;
        off.size = {32.0f, 32.0f};
        // Only the off picture is authored. _on stays empty, so the toggle must keep the image's
        // 64×64 sprite before the first swap overwrites it.
        t->_off = off;
    }
    eng::Engine::Step();
    ASSERT_TRUE(t->_on.has_value());
    EXPECT_EQ(t->_on->size, eng::Vector2(64.0f, 64.0f));

    t->SetIsOn(false);
    EXPECT_EQ(image->sprite.size, eng::Vector2(32.0f, 32.0f));
    t->SetIsOn(true);
    EXPECT_EQ(image->sprite.size, eng::Vector2(64.0f, 64.0f));
}

} // namespace
