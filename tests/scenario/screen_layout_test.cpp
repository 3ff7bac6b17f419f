// The menu's screens laid out at the four window sizes the game is made for (three phone
// portraits and a landscape window): every button on screen and clear of the others, no
// text under 12 pixels, and the level caption out of the truck screen's way. Every text
// the game builds, shown or not, has room for all its lines.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/prefs/prefs.h"
#include "support/shell_world.h"
#include "template/screens/screens.h"
#include "template/ui/confirm_ui.h"
#include "template/ui/constant_text.h"
#include "template/ui/settings_ui.h"

using namespace Tessary::HyperCasual;
using eng::PlayerPrefs;
using testing_support::ShellWorld;

namespace {

struct WindowSize {
    int width;
    int height;
};
constexpr WindowSize kSizes[] = {{540, 960}, {720, 1280}, {1080, 1920}, {1280, 800}};

bool IsUnder(const eng::Transform* t, const eng::Transform* root) {
    for (; t; t = t->parent())
        if (t == root) return true;
    return false;
}

// Inside a scroll view's mask: such cells may lie beyond the screen on purpose.
bool Masked(const eng::Transform* t) {
    for (t = t->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<eng::ui::RectMask2D>()) return true;
    return false;
}

eng::Rect RectOf(const eng::Component* c) { return eng::ui::RectTransform::Of(c->transform())->worldRect(); }

bool Overlap(const eng::Rect& a, const eng::Rect& b) {
    // A pixel of touching is not an overlap.
    return a.x + 1.0f < b.x + b.width && b.x + 1.0f < a.x + a.width && a.y + 1.0f < b.y + b.height &&
           b.y + 1.0f < a.y + a.height;
}

class ScreenLayout : public ShellWorld {
protected:
    void LaunchAt(WindowSize size) {
        Restart();
        eng::Screen::SetSize(size.width, size.height);
        eng::RenderSystem::SetScreenSize(size.width, size.height);
        // An installation past its first level, with no one-time popup in the way.
        PlayerPrefs::SetInt("FirstRunFlag", 0);
        PlayerPrefs::SetInt("GameData::Level", 3);
        PlayerPrefs::SetInt("FirstTimeEverRateUs", 1);
        PlayerPrefs::SetInt("FirstTimeEverTruck", 1);
        PlayerPrefs::SetInt("FirstTimeEver", 1);
        Launch();
        ASSERT_FALSE(flow->InGame());
    }

    // Every active button under root (outside scroll views) lies on screen and clear of
    // the others; every text under it is at least 12 screen pixels.
    void CheckLayout(const eng::GameObject* root, WindowSize size) {
        eng::ui::Canvas::ForceUpdateCanvases();
        std::vector<eng::ui::Button*> buttons;
        for (auto* b : eng::FindObjectsOfType<eng::ui::Button>())
            if (IsUnder(b->transform(), root->transform()) && b->gameObject()->activeInHierarchy() && !Masked(b->transform()))
                buttons.push_back(b);
        ASSERT_FALSE(buttons.empty());
        const eng::Rect screen{-1.0f, -1.0f, size.width + 2.0f, size.height + 2.0f};
        for (size_t i = 0; i < buttons.size(); ++i) {
            const eng::Rect a = RectOf(buttons[i]);
            const std::string name = buttons[i]->gameObject()->name();
            EXPECT_TRUE(a.x >= screen.x && a.y >= screen.y && a.x + a.width <= screen.x + screen.width &&
                        a.y + a.height <= screen.y + screen.height)
                << name << " is cut off: " << a.x << "," << a.y << " " << a.width << "x" << a.height;
            for (size_t j = i + 1; j < buttons.size(); ++j) {
                const bool nested = IsUnder(buttons[i]->transform(), buttons[j]->transform()) ||
                                    IsUnder(buttons[j]->transform(), buttons[i]->transform());
                EXPECT_FALSE(!nested && Overlap(a, RectOf(buttons[j]))) << name << " overlaps " << buttons[j]->gameObject()->name();
            }
        }
        for (auto* t : eng::FindObjectsOfType<eng::ui::Text>()) {
            if (!IsUnder(t->transform(), root->transform()) || t->text().empty() || !t->gameObject()->activeInHierarchy()) continue;
            const eng::ui::Canvas* canvas = t->gameObject()->GetComponentInParent<eng::ui::Canvas>();
            ASSERT_NE(canvas, nullptr);
            EXPECT_GE(t->appliedFontSize() * canvas->scaleFactor(), 12.0f) << '"' << t->text() << '"';
        }
    }
};

} // namespace

TEST_F(ScreenLayout, EveryMenuScreenFitsEachWindowSize) {
    struct ScreenCase {
        const char* name;
        std::function<void(Glacimel::Flow&)> open;
        std::function<eng::GameObject*(Glacimel::Flow&)> root;
    };
    const ScreenCase screens[] = {
        {"menu", [](Glacimel::Flow&) {}, [](Glacimel::Flow& f) { return f._mainMenu.get(); }},
        {"settings", [](Glacimel::Flow& f) { f.GoToSettings(); }, [](Glacimel::Flow& f) { return f._settingsUI->gameObject(); }},
        {"customize", [](Glacimel::Flow& f) { f.GoToCustomize(); }, [](Glacimel::Flow& f) { return f._customizeUI->gameObject(); }},
        {"truck", [](Glacimel::Flow& f) { f.GoToTruckCustomize(); },
         [](Glacimel::Flow& f) { return f._truckCustomizeUI->gameObject(); }},
        {"gallery", [](Glacimel::Flow& f) { f.GoToZidaReVaded(); }, [](Glacimel::Flow& f) { return f._zidaReVadedScreen->gameObject(); }},
        {"challenges", [](Glacimel::Flow& f) { f.GoToChallenges(); }, [](Glacimel::Flow& f) { return f._challengesUI->gameObject(); }},
        {"daily", [](Glacimel::Flow& f) { f.GoToDaily(); }, [](Glacimel::Flow& f) { return f._dailyUI->gameObject(); }},
        {"quit", [this](Glacimel::Flow&) { PressBack(); }, [](Glacimel::Flow& f) { return f._confirmUI->gameObject(); }},
        // Last: the back key moves a result on rather than closing it.
        {"result", [](Glacimel::Flow& f) { f._resultUI->Open(true, 120); }, [](Glacimel::Flow& f) { return f._resultUI->gameObject(); }},
    };
    for (WindowSize size : kSizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        LaunchAt(size);
        for (const ScreenCase& s : screens) {
            SCOPED_TRACE(s.name);
            s.open(*flow);
            eng::Engine::RunFrames(30); // past the pop-in
            eng::GameObject* root = s.root(*flow);
            ASSERT_TRUE(root && root->activeInHierarchy());
            CheckLayout(root, size);
            if (std::string(s.name) == "truck")
                EXPECT_FALSE(flow->_header->gameObject()->activeInHierarchy()) << "the level caption stands over the truck";
            if (s.name == std::string("menu") || s.name == std::string("result")) continue;
            PressBack(20);
            EXPECT_FALSE(root->activeInHierarchy()) << "the back key closes it";
            EXPECT_TRUE(flow->_header->gameObject()->activeInHierarchy()) << "the caption is back with the menu";
        }
    }
}

// A text that wraps past its box loses its last lines without a trace on screen ("Drag fast
// to" with the rest cut off). The shell and the first level's gameplay scene hold every
// screen, stage caption and hint, shown or not; best-fit texts shrink instead.
TEST_F(ScreenLayout, NoTextIsCutShort) {
    Launch();
    ASSERT_TRUE(flow->InGame()) << "the first run opens the gameplay scene with its stages";
    int checked = 0;
    for (auto* t : eng::FindObjectsOfType<eng::ui::Text>(true)) {
        if (t->text().empty() || t->resizeTextForBestFit || t->verticalOverflow != eng::ui::VerticalWrapMode::Truncate) continue;
        const eng::ui::RectTransform* rt = eng::ui::RectTransform::Of(t->transform());
        ASSERT_NE(rt, nullptr);
        EXPECT_LE(t->preferredHeight(), rt->rect().height + 0.5f)
            << '"' << t->text() << "\" in " << t->gameObject()->name() << " wraps to more lines than its box shows";
        ++checked;
    }
    EXPECT_GT(checked, 0);
}
