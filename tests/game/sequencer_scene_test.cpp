// The authored gameplay scene in the whole game: the first level of an installation
// played through its stage cards and stencil by tapping and its syrup, freezer and
// squeeze by holding, as a player would (level 1 has one bottle to offer, so the bottle
// stage finishes by itself).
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
    // Level 1 offers a single bottle: the bottle stage takes it and finishes at once.
    ASSERT_EQ(gm->running(), Glacimel::GameManager::Stage::Candies) << "the first run starts the level without the menu";
    Gameplay::StageBar* bar = flow->GetStageBarRef();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->gameObject()->activeInHierarchy());
    ASSERT_EQ(bar->slots.size(), 6u);
    EXPECT_FALSE(bar->slots[0]->gameObject()->activeSelf()) << "no choice, no slot";
    EXPECT_EQ(bar->slots[1]->mode(), Mode::Selected);
    EXPECT_TRUE(Showing("Tutorial")) << "level 1";
    EXPECT_TRUE(Showing("TitleBanner"));
    EXPECT_EQ(gm->_titleText->text(), "ADD SOME CANDIES!");

    // The cards in order; the syrup stage (after the candies) is poured by holding the
    // screen until the bottle is full.
    const std::vector<std::string> cards = {"CandyStageCard", "ShakeStageCard"};
    for (size_t i = 0; i < cards.size(); ++i) {
        if (i == 1) {
            ASSERT_EQ(gm->running(), Glacimel::GameManager::Stage::Syrup);
            input.Down({130.0f, 520.0f});
            ASSERT_TRUE(eng::Engine::RunUntil([gm] { return gm->running() != Glacimel::GameManager::Stage::Syrup; }, 1200));
            input.Up({130.0f, 520.0f});
            eng::Engine::RunFrames(40);
        }
        ASSERT_EQ(ShowingCard(), cards[i]) << "stage " << i;
        ASSERT_TRUE(Tap("Tap", 40)) << cards[i];
    }
    EXPECT_EQ(ShowingCard(), "");
    // The stencil stage: its OK once the panel is in.
    ASSERT_EQ(gm->running(), Glacimel::GameManager::Stage::Stencil);
    eng::Engine::RunFrames(30);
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
