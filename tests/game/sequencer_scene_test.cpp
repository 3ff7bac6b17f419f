// The authored gameplay scene in the whole game: the first level of an installation
// played through as a player would: its stencil by tapping, its syrup, freezer and squeeze
// by holding and its shake by swiping (level 1 has one bottle to offer and no candies, so
// the bottle and candy stages finish by themselves).
#include <string>
#include <vector>

#include "engine/prefs/prefs.h"
#include "game/game_manager.h"
#include "gameplay/stage_bar.h"
#include "support/shell_world.h"

using namespace Tessary::HyperCasual;
using Mode = Gameplay::StageBarSlot::Mode;

namespace {

class SequencerScene : public testing_support::ShellWorld {
protected:
    // The name of the stage card showing, or "" when none or several.
    std::string ShowingCard() {
        std::string found;
        for (const char* card : {"BottleStageCard", "CandyStageCard", "SyrupStageCard", "ShakeStageCard", "StencilStageCard"})
            if (Showing(card)) {
                if (!found.empty()) return "";
                found = card;
            }
        return found;
    }
};

} // namespace

TEST_F(SequencerScene, TheFirstLevelPlaysThroughItsCardsAndTheSqueezeToTheResult) {
    Launch();
    auto* gm = eng::FindObjectOfType<Glacimel::GameManager>();
    ASSERT_NE(gm, nullptr);
    // Level 1 offers a single bottle and no candies: the bottle stage takes the bottle and
    // the candy stage passes, both at once.
    ASSERT_EQ(gm->running(), Glacimel::GameManager::Stage::Syrup) << "the first run starts the level without the menu";
    Gameplay::StageBar* bar = flow->GetStageBarRef();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->gameObject()->activeInHierarchy());
    ASSERT_EQ(bar->slots.size(), 6u);
    EXPECT_FALSE(bar->slots[0]->gameObject()->activeSelf()) << "no choice, no slot";
    EXPECT_FALSE(bar->slots[1]->gameObject()->activeSelf()) << "no candies on level 1";
    EXPECT_EQ(bar->slots[2]->mode(), Mode::Selected);
    EXPECT_FALSE(Showing("Tutorial")) << "level 1's note leaves its place to the title due there";

    // The syrup: held until the bottle is full.
    ASSERT_EQ(gm->running(), Glacimel::GameManager::Stage::Syrup);
    input.Down({130.0f, 520.0f});
    eng::Engine::RunFrames(120); // tilted, pouring: the title has gone
    EXPECT_TRUE(Showing("Tutorial")) << "the note is back while the syrup pours";
    ASSERT_TRUE(eng::Engine::RunUntil([gm] { return gm->running() != Glacimel::GameManager::Stage::Syrup; }, 1200));
    input.Up({130.0f, 520.0f});
    // The shake: fast swipes left and right until the contents are mixed.
    ASSERT_TRUE(eng::Engine::RunUntil([gm] { return gm->running() == Glacimel::GameManager::Stage::Shake; }, 120));
    eng::Engine::RunFrames(70); // the bottle waits a second
    for (int swipe = 0; swipe < 80 && gm->running() == Glacimel::GameManager::Stage::Shake; ++swipe) {
        const float from = swipe % 2 ? 430.0f : 110.0f, to = swipe % 2 ? 110.0f : 430.0f;
        input.Down({from, 480.0f});
        for (int f = 1; f <= 8; ++f) input.Move({from + (to - from) * static_cast<float>(f) / 8.0f, 480.0f}, 0, f);
        input.Up({to, 480.0f}, 0, 9);
        eng::Engine::RunFrames(11);
    }
    ASSERT_TRUE(eng::Engine::RunUntil([gm] { return gm->running() != Glacimel::GameManager::Stage::Shake; }, 120)) << "mixed";
    EXPECT_EQ(ShowingCard(), "");
    // The stencil stage: its OK once the panel is in.
    ASSERT_TRUE(eng::Engine::RunUntil([gm] { return gm->running() == Glacimel::GameManager::Stage::Stencil; }, 120));
    eng::Engine::RunFrames(40);
    ASSERT_TRUE(Tap("Confirm", 80));
    // The freezer: the bottle goes in, then holding the screen fills the clock.
    ASSERT_TRUE(eng::Engine::RunUntil([this] { return Showing("FreezeArea"); }, 240));
    input.Down({270.0f, 480.0f});
    eng::Engine::RunFrames(70);
    input.Up({270.0f, 480.0f});
    // The squeeze: the cap pops, then holding the screen pushes the rope out.
    ASSERT_TRUE(eng::Engine::RunUntil([this] { return Showing("SqueezeArea"); }, 240));
    input.Down({270.0f, 480.0f});
    eng::Engine::RunFrames(240);
    input.Up({270.0f, 480.0f});
    eng::Engine::RunFrames(150);
    EXPECT_FALSE(flow->InGame()) << "the squeeze ended the level";
    EXPECT_EQ(eng::PlayerPrefs::GetInt("FirstRunFlag"), 0);
    const auto completed = publisher().Named("miniLevelCompleted");
    ASSERT_FALSE(completed.empty());
    EXPECT_EQ(completed.back()["values"]["miniMissionName"], "Squeeze");
    EXPECT_EQ(completed.back()["values"]["miniMissionID"], 6) << "level 1: the candies continue without a report";
}
