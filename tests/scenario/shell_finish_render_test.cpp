// The shell's screens drawn for real: what each picture shows where it shows it (a
// control's colour where the control is, names inside their bubble, faces of the
// switches). With GLACIMEL_SHOTS=<folder> the pictures are written there.
#include <gtest/gtest.h>

#include <cmath>

#include "content/ui_kit.h"
#include "engine/prefs/prefs.h"
#include "game/data/data.h"
#include "game/order/hint_ui.h"
#include "game/ui/notice_popup.h"
#include "support/render_shell_world.h"
#include "template/screens/result_ui.h"

using namespace Tessary::HyperCasual;
namespace P = Tessary::Content::Kit::Palette;

namespace {
// Each test drives the shell to a state, lets frames run so animations and layout settle, takes a
// picture with Shot, then samples its pixels at points worked out from the live objects'
// rectangles. Colours are therefore checked where a control really stands, and moving a control
// needs no new coordinates here.
class ShellFinish : public testing_support::RenderShellWorld {
protected:
    // The level has to be stored before Launch, so that the shell starts up with it already in the
    // preferences.
    void SettleMenu(int level) {
        eng::PlayerPrefs::SetInt("GameData::Level", level);
        Launch(150);
    }
    static eng::Rect RectOf(eng::GameObject* go) { return eng::ui::RectTransform::Of(go->transform())->worldRect(); }
    // The lookup result is dereferenced unchecked, so the button must exist.
    eng::Rect RectOf(const std::string& button) { return RectOf(FindButton(button)->gameObject()); }
    // Compares channel by channel and ignores alpha. The default 0.06 allows a difference of about
    // 15 steps out of 255.
    static bool Near(eng::Color a, eng::Color b, float tolerance = 0.06f) {
        return std::fabs(a.r - b.r) < tolerance && std::fabs(a.g - b.g) < tolerance && std::fabs(a.b - b.b) < tolerance;
    }
    // Rectangle coordinates serve directly as pixel coordinates, which holds only while the
    // picture has the window's size and both count y from the bottom. Fractions are cut off.
    static eng::Color At(const eng::Image& img, eng::Vector2 p) { return img.GetPixel(static_cast<int>(p.x), static_cast<int>(p.y)); }
    // Strict comparisons let edges touch: spans 0 to 10 and 10 to 20 do not overlap, because 10 <
    // 10 is false.
    static bool Overlap(const eng::Rect& a, const eng::Rect& b) {
        return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
    }
};
} // namespace

TEST_F(ShellFinish, TheMenuShowsItsControlsAndDrawnIcons) {
    SettleMenu(2);
    const eng::Image img = Shot("menu_540x960");
    const eng::Rect play = RectOf("Play");
    // An offset of 0.4 of the width from the centre lands 90% of the way across, on the bare face
    // rather than on the caption in the middle.
    EXPECT_TRUE(Near(At(img, play.center() + eng::Vector2(play.width * 0.4f, 0.0f)), P::Primary)) << "PLAY's face";
    // The round buttons carry a white icon at their centre, not the face colour or a letter.
    for (const char* name : {"Customize", "Truck", "Daily", "Challenges", "Gallery"}) {
        const eng::Rect r = RectOf(name);
        int white = 0;
        // Nine steps each way give 81 samples, and at least 16 must be white. The wider tolerance
        // also counts pixels slightly blended at the icon's edges.
        for (int dy = -12; dy <= 12; dy += 3)
            for (int dx = -12; dx <= 12; dx += 3) white += Near(At(img, r.center() + eng::Vector2(dx, dy)), eng::Color::White(), 0.12f);
        EXPECT_GT(white, 15) << name;
    }
}

TEST_F(ShellFinish, TheVipOfferKeepsClearOfTheRoundButtons) {
    SettleMenu(5);
    Shot("vip_offer");
    for (const char* vip : {"PlayVip", "SkipVip"})
        for (const char* round : {"Customize", "Truck", "Daily", "Challenges", "Gallery"}) {
            EXPECT_FALSE(Overlap(RectOf(vip), RectOf(round))) << vip << " over " << round;
            // The dot is tested by its own rectangle because a child may reach past its button's
            // edge. A missing or hidden dot covers nothing and is passed over.
            if (eng::Transform* dot = FindButton(round)->transform()->Find("New"); dot && dot->gameObject()->activeInHierarchy())
                EXPECT_FALSE(Overlap(RectOf(vip), RectOf(dot->gameObject()))) << vip << " over the new dot of " << round;
        }
    EXPECT_FALSE(Overlap(RectOf("PlayVip"), RectOf("SkipVip")));
}

TEST_F(ShellFinish, TwoSyrupsAreNamedSideBySideInsideTheBubble) {
    SettleMenu(2);
    const auto& syrups = Glacimel::Data::Syrup();
    ASSERT_GE(syrups.size(), 2u);
    // Hands the syrups straight to the hints, so the picture does not depend on which order a
    // customer happens to place.
    for (auto* hint : eng::FindObjectsOfType<Glacimel::HintUI>()) hint->Setup({}, {{syrups[0]}, {syrups[1]}});
    eng::Engine::RunFrames(3);
    Shot("order_two_syrups");
    std::vector<eng::Rect> names;
    eng::GameObject* bubble = nullptr;
    for (eng::GameObject* go : eng::Engine::AllGameObjects()) {
        if (!go->activeInHierarchy()) continue;
        if (go->name() == "Name") names.push_back(RectOf(go));
        // "Panel" alone is too common a name to trust, so the parent must be the order card.
        if (go->name() == "Panel" && go->transform()->parent() && go->transform()->parent()->gameObject()->name() == "OrderCard") bubble = go;
    }
    ASSERT_EQ(names.size(), 2u);
    ASSERT_TRUE(bubble);
    EXPECT_FALSE(Overlap(names[0], names[1])) << "the names never run into each other";
    for (const auto* font = eng::ui::DefaultFont(); const auto& n : names) {
        const eng::Rect b = RectOf(bubble);
        EXPECT_TRUE(n.x >= b.x && n.xMax() <= b.xMax() && n.y >= b.y && n.yMax() <= b.yMax()) << "inside the bubble";
        (void)font;
    }
}

TEST_F(ShellFinish, ASwitchTurnedOffShowsTheGreyFaceAndTheLinksLookLikeButtons) {
    SettleMenu(2);
    flow->GoToSettings();
    eng::Engine::RunFrames(30);
    ASSERT_TRUE(Tap("Sound: ON", 30));
    const eng::Image img = Shot("settings_switch_off");
    // The switch is still found under "Sound: ON" after being turned off. Vibrate, left untouched,
    // gives the ON colour at the same relative spot.
    const eng::Rect sound = RectOf("Sound: ON"), haptics = RectOf("Vibrate: ON");
    const eng::Color off = At(img, sound.center() + eng::Vector2(sound.width * 0.42f, 0.0f));
    EXPECT_TRUE(Near(off, P::Locked)) << "OFF is grey, not " << off.r << "," << off.g << "," << off.b;
    EXPECT_TRUE(Near(At(img, haptics.center() + eng::Vector2(haptics.width * 0.42f, 0.0f)), P::Secondary)) << "ON is aqua";
    const eng::Rect link = RectOf("Terms of use");
    EXPECT_TRUE(Near(At(img, link.center() + eng::Vector2(link.width * 0.42f, 0.0f)), eng::Color::White())) << "a white face";
    // The panel is opaque: the same white all across, whatever the scene behind it.
    const eng::Rect panel = RectOf(FindButton("Close")->transform()->parent()->gameObject());
    // The tolerance is tightened to about 5 steps out of 255, so even a faint tint showing through
    // the panel at any of the three points fails.
    for (float fx : {0.1f, 0.5f, 0.9f})
        EXPECT_TRUE(Near(At(img, {panel.x + panel.width * fx, panel.y + 40.0f}), eng::Color::White(), 0.02f)) << fx;
}

TEST_F(ShellFinish, TheResultShowsItsStars) {
    SettleMenu(2);
    flow->_resultUI->Open(true, 120);
    flow->_resultUI->SetScore(3.0f);
    eng::Engine::RunFrames(40);
    const eng::Image img = Shot("result_stars");
    int gold = 0;
    // Only a star that is both active and gold at its centre counts, so a star left visible in
    // another colour lowers the total.
    for (const auto& star : flow->_resultUI->_stars)
        if (star && star->activeInHierarchy()) gold += Near(At(img, RectOf(star.get()).center()), P::Star, 0.12f);
    EXPECT_EQ(gold, 3);
}

TEST_F(ShellFinish, NoticesKeepClearOfTheOrderBubbleUprightAndWide) {
    for (eng::Vector2 size : {eng::Vector2(540.0f, 960.0f), eng::Vector2(1280.0f, 800.0f)}) {
        SCOPED_TRACE(size.x);
        Restart();
        // Both sizes are set after Restart and before the launch inside SettleMenu, so the shell
        // is built for this window from the start.
        eng::Screen::SetSize(static_cast<int>(size.x), static_cast<int>(size.y));
        eng::RenderSystem::SetScreenSize(static_cast<int>(size.x), static_cast<int>(size.y));
        SettleMenu(2);
        eng::GameObject *notice = nullptr, *bubble = nullptr;
        // Inactive objects are accepted here, since the notice is looked up before ShowPopup has
        // displayed it.
        for (eng::GameObject* go : eng::Engine::AllGameObjects()) {
            if (go->name() == "Notice") notice = go;
            if (go->name() == "Panel" && go->transform()->parent() && go->transform()->parent()->gameObject()->name() == "OrderCard") bubble = go;
        }
        ASSERT_TRUE(notice && bubble);
        Glacimel::NoticePopup::ShowPopup("Progress can't be saved right now");
        // The rectangles are read only after these frames, once the notice has had time to appear
        // and take its place.
        eng::Engine::RunFrames(30);
        EXPECT_FALSE(Overlap(RectOf(notice), RectOf(bubble)));
        EXPECT_FALSE(Overlap(RectOf(notice), RectOf("Play")));
        EXPECT_FALSE(Overlap(RectOf("Play"), RectOf(bubble)));
    }
}
