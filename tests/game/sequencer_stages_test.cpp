// The stage sequencer stage by stage: titles, cameras, stage bar and progress bar; stages
// that finish inside Show; the shake that fails to show; the freeze's two reports; late
// and repeated reports.
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "sequencer_fixture.h"
#include "services/audio/audio_clips.h"
#include "services/audio/audio_manager.h"

using namespace sequencer_testing;
using Mode = Gameplay::StageBarSlot::Mode;
using Stage = GameManager::Stage;
using Strings = std::vector<std::string>;

namespace {

// The state the sequencer shows after a step.
struct Snapshot {
    // The text outlives the banner: closing it changes only the open flag, so a snapshot can pair
    // the last title with open=0.
    std::string title;
    bool open = false;
    int zoom = 0, freeze = 0, bonus = 0;
    int stageIndex = 0;
    float progress = 0.0f; // −1 when the bar is hidden
    // Compares member by member and the float exactly, which works because the expected fills are
    // plain 0 and 1 or the -1 marker.
    bool operator==(const Snapshot&) const = default;
};

// Lets a failed EXPECT_EQ print both snapshots readably. It sits in Snapshot's own namespace,
// where gtest finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const Snapshot& s) {
    return os << "{\"" << s.title << "\" open=" << s.open << " cams=" << s.zoom << "," << s.freeze << "," << s.bonus
              << " stage=" << s.stageIndex << " progress=" << s.progress << "}";
}

class SequencerStages : public SequencerWorld {
protected:
    Snapshot Now() const {
        // Filled by position, so the order must match Snapshot's members: the three priorities are
        // all ints, and a swap would still compile.
        return {titleText->text(),
                title->GetBool("Open"),
                zoom->priority(),
                freezeCam->priority(),
                bonusCam->priority(),
                gm->stageIndex,
                progress->gameObject()->activeSelf() ? fill->fillAmount() : -1.0f};
    }
    std::vector<Mode> Slots() const {
        std::vector<Mode> out;
        for (const auto& s : bar->slots) out.push_back(s->mode());
        return out;
    }
};

} // namespace

TEST_F(SequencerStages, TitlesCamerasAndBarsFollowTheStages) {
    Build();
    EXPECT_TRUE(mainCamera->settings.depthTexture);
    // The fixture gives each camera priority 5, so the -1 values can only have been set by the
    // sequencer.
    EXPECT_EQ(Now(), (Snapshot{"", false, -1, -1, -1, 0, 1.0f})) << "the cameras start at -1 (the bar as authored)";
    // The leftover 0.7 gives the reset something to clear. After StartGame the bar is hidden and
    // reads -1, so the 0 is seen only once the candy stage shows it again.
    progress->UpdateVal(0.7f);
    candies->candies = {eng::GameObject::Create("Candy")};
    shake->keep = {eng::GameObject::Create("Kept")->transform()};

    gm->StartGame();
    EXPECT_EQ(Now(), (Snapshot{"", false, -1, -1, -1, 0, -1.0f})) << "StartGame resets the progress bar";
    EXPECT_EQ(Slots(), (std::vector<Mode>{Mode::Selected, Mode::None, Mode::None, Mode::None, Mode::None, Mode::None}));

    gm->FinishedBottle();
    // The recording ads continue at once, so this one report wins slot 0, selects slot 1 and opens
    // the candy title without a wait.
    EXPECT_EQ(Now(), (Snapshot{"ADD SOME CANDIES!", true, -1, -1, -1, 1, 0.0f}));
    EXPECT_EQ(bar->slots[0]->mode(), Mode::Won);
    EXPECT_EQ(bar->slots[1]->mode(), Mode::Selected);
    gm->HideTitle(); // the candy stage, once the player acts
    EXPECT_FALSE(TitleOpen());

    gm->FinishedCandies(false);
    EXPECT_EQ(Now(), (Snapshot{"ADD SOME CANDIES!", false, -1, -1, -1, 2, 0.0f})) << "the syrup title waits half a second";
    EXPECT_EQ(candies->killed, 0);
    Wait();
    EXPECT_EQ(Now(), (Snapshot{"ADD SYRUP!", true, -1, -1, -1, 2, 0.0f}));
    EXPECT_EQ(candies->killed, 1) << "the syrup title ends the candy trigger";

    gm->FinishedSyrup();
    EXPECT_EQ(Now(), (Snapshot{"ADD SYRUP!", true, 2, -1, -1, 3, 0.0f})) << "the zoomed camera takes over";
    EXPECT_EQ(shake->candiesSeen, 1u) << "the shake gets the candy stage's candies";
    Wait();
    EXPECT_EQ(Now(), (Snapshot{"SHAKE IT!", true, 2, -1, -1, 3, 0.0f}));

    gm->FinishedShake();
    // The 3 comes from FakeStencil::Show, which calls GoToFreezeCam; the zoom camera keeps its 2.
    EXPECT_EQ(Now(), (Snapshot{"SHAKE IT!", false, 2, 3, -1, 4, -1.0f}))
        << "no stencil title, and the shake's goes even if the player never dismissed it; the stencil asks for the "
           "freeze camera; no progress bar";

    gm->FinishedStencil(false);
    Wait();
    EXPECT_EQ(Now(), (Snapshot{"FREEZE IT!", true, 2, 3, -1, 5, 0.0f}));

    gm->MarkFinishFreeze();
    gm->FinishedFreeze();
    EXPECT_EQ(Now(), (Snapshot{"FREEZE IT!", true, 2, -1, -1, 5, 0.0f})) << "the stage bar does not advance past the freeze";
    // All six slots are won although the index stays at 5, the last slot's position.
    EXPECT_EQ(Slots(), std::vector<Mode>(6, Mode::Won));
    EXPECT_FALSE(bar->gameObject()->activeSelf()) << "the squeeze shows no stage bar";
    EXPECT_EQ(squeeze->keepSeen, 1u) << "the squeeze gets the shake's kept candies";
    EXPECT_EQ(gm->running(), Stage::Squeeze);
}

TEST_F(SequencerStages, TheHintGoesOffAfterTheSyrupOnRegularLevels) {
    Build();
    gm->StartGame();
    gm->FinishedBottle();
    gm->FinishedCandies(false);
    Wait();
    EXPECT_EQ(hint->alpha, 1.0f) << "above level 1 the sequencer leaves the hint alone until the syrup is done";
    gm->FinishedSyrup();
    EXPECT_EQ(hint->alpha, 0.0f);
}

TEST_F(SequencerStages, AStageThatFinishesInsideShowGetsNoStartedEvent) {
    Build();
    bottle->result = false;
    // The report arrives while StartGame is still inside Show, so the candies are already running
    // when Show returns false. That false goes with a stage that has finished itself and gets no
    // started event.
    bottle->onShow = [this] { gm->FinishedBottle(); };
    stencil->result = false;
    stencil->onShow = [this] { gm->FinishedStencil(true); };
    gm->StartGame();
    EXPECT_EQ(gm->running(), Stage::Candies) << "the bottle stage picked the only bottle itself";
    gm->FinishedCandies(false);
    Wait();
    gm->FinishedSyrup();
    Wait();
    gm->FinishedShake();
    EXPECT_EQ(gm->running(), Stage::Freeze);
    // The bottle's completion counts although it never started, so the candies get 2. The stencil
    // finishes quietly and counts for nothing, so the freeze takes the 5 the stencil would have
    // had.
    EXPECT_EQ(MiniEvents(), (Strings{"completed Bottles 1", "started Candies 2", "completed Candies 2", "started Syrup 3",
                                     "completed Syrup 3", "started Shake 4", "completed Shake 4", "started Freeze 5"}));
    EXPECT_EQ(gm->stageIndex, 5);
    EXPECT_EQ(Slots(), (std::vector<Mode>{Mode::Won, Mode::Won, Mode::Won, Mode::Won, Mode::Won, Mode::Selected}));
    // A second entry would mean that the nested finish and the outer call had both moved the level
    // on.
    EXPECT_EQ(stages.Count("Show Freeze"), 1);
}

TEST_F(SequencerStages, AShakeThatFailsToShowIsPassedOverByItsTitle) {
    Build();
    // FakeShake throws from Show after noting it. The sequencer catches that, logs it and raises
    // the flag; the delayed title then clears the flag and moves on as if the shake had finished.
    shake->fail = true;
    gm->StartGame();
    gm->FinishedBottle();
    gm->FinishedCandies(false);
    Wait();
    gm->FinishedSyrup();
    EXPECT_TRUE(Logged("Error: Something broke!"));
    EXPECT_TRUE(gm->_FIX_THIS_AT_SOME_POINT);
    EXPECT_EQ(gm->running(), Stage::Shake);
    EXPECT_EQ(stages.Count("Show Stencil"), 0) << "nothing moves on before the title";

    Wait();
    EXPECT_EQ(titleText->text(), "SHAKE IT!");
    EXPECT_FALSE(gm->_FIX_THIS_AT_SOME_POINT);
    EXPECT_EQ(gm->running(), Stage::Stencil);
    EXPECT_EQ(stages.Count("Show Stencil"), 1);
    EXPECT_EQ(Interstitials().back(), "midLevel:after-shake");
    EXPECT_EQ(MiniEvents().back(), "started Stencil 5") << "the passed-over shake still counts as completed";
}

TEST_F(SequencerStages, MarkFinishFreezeWinsTheFreezeSlotAndPlaysDone) {
    eng::Audio::Init();
    Build();
    // Added with a frame of its own before the level starts, so that it is up when the first sound
    // is asked for.
    eng::GameObject::Create("AudioManager")->AddComponent<AudioManager>();
    eng::Engine::Step();
    gm->StartGame();
    gm->FinishedBottle();
    gm->FinishedCandies(false);
    Wait();
    gm->FinishedSyrup();
    Wait();
    gm->FinishedShake();
    gm->FinishedStencil(false);
    Wait();
    // Kept as a baseline, so that the Done sound can be checked as exactly one voice more.
    const int voices = eng::Audio::ActiveVoiceCount(); // the Next sounds (nothing plays them out here)
    EXPECT_GE(voices, 4) << "Next after the candies, the syrup, the shake and the stencil";
    ASSERT_EQ(bar->slots[5]->mode(), Mode::Selected);

    gm->MarkFinishFreeze();
    EXPECT_EQ(bar->slots[5]->mode(), Mode::Won);
    EXPECT_EQ(gm->stageIndex, 5);
    EXPECT_EQ(gm->running(), Stage::Freeze) << "the bottle is still to be taken out";
    EXPECT_EQ(eng::Audio::ActiveVoiceCount(), voices + 1) << "the Done sound";
    EXPECT_TRUE(bar->gameObject()->activeSelf());

    gm->FinishedFreeze();
    EXPECT_EQ(bar->slots[5]->mode(), Mode::Won);
    EXPECT_EQ(gm->stageIndex, 5);
    // The scene goes first, while the audio it uses is still up; the audio and then the clips
    // follow.
    eng::Engine::Shutdown();
    eng::Audio::Shutdown();
    AudioClips::Reset();
}

TEST_F(SequencerStages, RepeatedAndOutOfTurnReportsAreIgnored) {
    Build();
    // From here the test reads ads.asked, because Interstitials() casts the ads to a
    // RecordingAdsSdk reference and would throw with HeldAds installed.
    HeldAds& ads = HoldAds();
    gm->StartGame();
    gm->FinishedCandies(false); // not the stage that runs
    EXPECT_TRUE(ads.asked.empty());
    gm->FinishedBottle();
    gm->FinishedBottle(); // a second tap while the interstitial shows
    EXPECT_EQ(ads.asked, (Strings{"midLevel:after-bottles"}));
    EXPECT_TRUE(Logged("FinishedBottle ignored"));
    EXPECT_EQ(stages.Count("Show Candies"), 0) << "the level goes on only from the continuation";
    // Runs the continuation FinishedBottle left behind. Only now are the candies the running
    // stage, so the FinishedCandies call ignored above is accepted below.
    ads.Release();
    EXPECT_EQ(stages.Count("Show Candies"), 1);
    EXPECT_EQ(gm->stageIndex, 1);
    gm->FinishedCandies(false);
    EXPECT_EQ(ads.asked.back(), "midLevel:after-candies");
    EXPECT_EQ(publisher().Named("miniLevelCompleted").size(), 2u);
}

TEST_F(SequencerStages, AContinuationAfterTheLevelWasLeftDoesNothing) {
    Build();
    HeldAds& ads = HoldAds();
    gm->StartGame();
    gm->FinishedBottle();
    // The bottle's continuation is still held when the sequencer goes. After the Step, gm and the
    // stages on its object must not be used, so the check reads only the fixture's own log.
    eng::Object::Destroy(gm->gameObject());
    eng::Engine::Step();
    ads.Release();
    EXPECT_EQ(stages.Count("Show Candies"), 0);
}

TEST_F(SequencerStages, AStartBeforeTheFirstFrameKeepsTheBottleStageShown) {
    // Without the first frame, StartGame runs before the sequencer's own start, which also hides
    // the stages; that late start must not hide the bottle just shown.
    Build(false);
    gm->StartGame();
    eng::Engine::Step();
    ASSERT_FALSE(stages.entries.empty());
    EXPECT_EQ(stages.entries.back(), "Show Bottle");
    EXPECT_EQ(zoom->priority(), -1);
    EXPECT_TRUE(mainCamera->settings.depthTexture);
}

TEST_F(SequencerStages, DestroySqueezeTakesTheSqueezeTreeButNeverTheShell) {
    Build();
    // A Ref tests false once its object is destroyed, which a raw pointer could not show.
    eng::Ref<eng::GameObject> squeezeRoot(squeeze->gameObject());
    gm->DestroySqueeze();
    eng::Engine::Step();
    EXPECT_FALSE(squeezeRoot);

    // A squeeze kept under the shell for the ending.
    eng::Engine::Shutdown();
    eng::Engine::Init({});
    Build();
    // With the squeeze under the flow, destroying everything from its topmost parent down would
    // take the shell too; only the squeeze may go.
    squeeze->transform()->SetParent(flow->transform());
    eng::Ref<Glacimel::Flow> shell(flow);
    gm->DestroySqueeze();
    eng::Engine::Step();
    EXPECT_TRUE(shell);
    EXPECT_EQ(eng::FindObjectOfType<FakeSqueeze>(true), nullptr);
}
