// Challenges: period starts, tiers, hidden ones, the countdown, claims, badges per period.
#include "challenges_fixture.h"

#include <stdexcept>

#include "engine/prefs/prefs.h"

using namespace Tessary::HyperCasual;
using eng::PlayerPrefs;
using rewards_testing::ChallengesWorld;

namespace {
// Drives the challenge panel through a clock set by hand and counters raised by Add. A Refresh
// starts a period by storing a mark and the counters' values at that moment, and progress is the
// counter's growth since then. Most tests therefore refresh before they add, or the additions
// would end up in the starting value. Global challenges have no such start and count from zero.
// Claims go through the panel, and the rows, badges and countdown are then read back from it.
class ChallengesTest : public ChallengesWorld {};
} // namespace

TEST_F(ChallengesTest, TheFirstStartStartsEveryPeriodFromTheCountersAndGlobalOnesCountFromZero) {
    // These seven games are counted before any period starts. The daily progress is then 7 - 7 =
    // 0, while the global challenge sees all 7 and can be claimed.
    Add("Games", 7);
    eng::Clock::Set(At(15, 9));
    ui->Refresh();
    for (const char* category : {"daily", "weekly"}) {
        EXPECT_EQ(Challenges::GetLastMark(category), eng::Clock::Now()) << category;
        EXPECT_EQ(Challenges::GetLastMarkValue(category, "Games"), 7) << category;
    }
    // Getting the default back shows that no mark is stored for the global category.
    EXPECT_EQ(PlayerPrefs::GetString("Challenges::LastMark::global", "none"), "none");
    EXPECT_FALSE(ui->CanClaim("daily.games.3", "daily"));
    EXPECT_TRUE(ui->CanClaim("global.games.4", "global"));
    EXPECT_FALSE(ui->_newDaily->activeSelf());
    EXPECT_TRUE(ui->_newGlobal->activeSelf());
    EXPECT_TRUE(ui->_newIcon->activeSelf());
}

TEST_F(ChallengesTest, ADailyChallengeClaimedAtTenReopensAtTheFirstLookAfterTenTheNextDay) {
    eng::Clock::Set(At(15, 10));
    ui->Refresh();
    Add("Games", 3);
    Show();
    ui->Claim("daily.games.3", nullptr);
    EXPECT_TRUE(Challenges::IsCompleted("daily.games.3"));
    // 23 h 59 min after the mark: the period still runs, so the claim has to survive this Refresh.
    eng::Clock::Set(At(16, 9, 59));
    ui->Refresh();
    EXPECT_TRUE(Challenges::IsCompleted("daily.games.3"));
    // One second past the 24 hours. This Refresh takes 3 games as the new starting value, so the
    // reopened challenge stands at 3 - 3 = 0.
    eng::Clock::Set(At(16, 10, 0, 1));
    ui->Refresh();
    EXPECT_FALSE(Challenges::IsCompleted("daily.games.3"));
    EXPECT_FALSE(ui->CanClaim("daily.games.3", "daily"));
    ui->ChangeCategory("daily");
    ASSERT_NE(RowOf("daily.games.3"), nullptr);
    EXPECT_EQ(RowOf("daily.games.3")->_progressText->text(), "0 / 3") << "progress starts again at 0";
}

TEST_F(ChallengesTest, OnlyTheLowestOpenTierOfEachCounterIsListed) {
    ui->Refresh();
    // Twelve games reach both the 3 and the 10 tier, yet the higher one stays off the list until
    // the lower one is claimed.
    Add("Games", 12);
    Show();
    EXPECT_EQ(Ids(), (std::vector<std::string>{"daily.games.3", "daily.wins.2"}));
    ui->Claim("daily.games.3", nullptr);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"daily.games.10", "daily.wins.2"}));
    // The cap counts rows, not counters: with room for one, the wins row drops out. ChangeCategory
    // builds the list again, which is what applies the new cap.
    ui->_showCount = 1;
    ui->ChangeCategory("daily");
    EXPECT_EQ(Ids(), (std::vector<std::string>{"daily.games.10"}));
}

TEST_F(ChallengesTest, AHiddenChallengeIsListedOnlyOnceFinished) {
    ui->Refresh();
    Show("global");
    EXPECT_EQ(RowOf("global.hidden.loses.2"), nullptr);
    Add("Loses", 2);
    // Choosing the tab again rebuilds the list, so the row can appear now that its counter has
    // reached 2.
    ui->ChangeCategory("global");
    ASSERT_NE(RowOf("global.hidden.loses.2"), nullptr);
    EXPECT_TRUE(RowOf("global.hidden.loses.2")->_claimStuff[0]->activeSelf());
}

TEST_F(ChallengesTest, ProgressIsShownUpToTheTargetAndATargetOfZeroIsAFullBar) {
    ui->Refresh();
    // Five games against a target of 3 are cut to 3 / 3, and one win of two fills half the bar.
    Add("Games", 5);
    Add("Wins", 1);
    Show();
    EXPECT_EQ(RowOf("daily.games.3")->_progressText->text(), "3 / 3");
    EXPECT_FLOAT_EQ(RowOf("daily.games.3")->_progressBar->fillAmount(), 1.0f);
    EXPECT_EQ(RowOf("daily.wins.2")->_progressText->text(), "1 / 2");
    EXPECT_FLOAT_EQ(RowOf("daily.wins.2")->_progressBar->fillAmount(), 0.5f);
    EXPECT_FALSE(RowOf("daily.wins.2")->_claimStuff[0]->activeSelf());
    // The table refuses targets of 0; a row given one anyway shows a full bar.
    Template::ChallengeData zero;
    zero.Id = "daily.zero";
    zero.DataKey = "Zero";
    // Setup turns the existing wins row into the zero one, so from here on it is found under its
    // new id.
    RowOf("daily.wins.2")->Setup(zero, "daily", ui);
    EXPECT_EQ(RowOf("daily.zero")->_progressText->text(), "0 / 0");
    EXPECT_FLOAT_EQ(RowOf("daily.zero")->_progressBar->fillAmount(), 1.0f);
    EXPECT_EQ(RowOf("daily.games.3")->_rewardText->text(), "50");
    EXPECT_FALSE(RowOf("daily.games.3")->_skipButton->activeSelf());
}

TEST_F(ChallengesTest, WithEveryDailyClaimedThePanelCountsDownToTheNextStart) {
    eng::Clock::Set(At(15, 10));
    ui->Refresh();
    Add("Games", 10);
    Add("Wins", 2);
    Show();
    // One minute into the periods: 24 h less a minute leaves 23:59, and seven days less a minute
    // leave 6d 23:59.
    eng::Clock::Set(At(15, 10, 1));
    // The lower games tier goes first because the 10 tier is listed once the 3 tier is claimed.
    for (const char* id : {"daily.games.3", "daily.games.10", "daily.wins.2"}) ui->Claim(id, nullptr);
    EXPECT_TRUE(ui->Rows().empty());
    EXPECT_TRUE(ui->_refresh->activeSelf());
    EXPECT_EQ(ui->_refreshText->text(), "Refresh in 23:59");
    ui->ChangeCategory("weekly");
    EXPECT_FALSE(ui->_refresh->activeSelf());
    ui->Claim("weekly.games.5", nullptr);
    EXPECT_EQ(ui->_refreshText->text(), "Refresh in 6d 23:59");
    ui->ChangeCategory("global");
    ui->Claim("global.games.4", nullptr);
    // Without a period there is nothing to count down to, so a finished global tab shows a fixed
    // text.
    EXPECT_EQ(ui->_refreshText->text(), "Already done");
}

TEST_F(ChallengesTest, BadgesAskEachPeriodAboutItsOwnProgress) {
    ui->Refresh();
    Add("Games", 5);
    Show(); // the daily tab is shown; the weekly badge still answers for the week
    ui->Refresh();
    EXPECT_TRUE(ui->CanClaim("weekly.games.5", "weekly"));
    EXPECT_TRUE(ui->_newWeekly->activeSelf());
    EXPECT_TRUE(ui->_newDaily->activeSelf());
    EXPECT_FALSE(ui->_newMonthly->activeSelf());
}

TEST_F(ChallengesTest, ClaimingTwiceOrAnUnknownIdFailsAndAnUnfinishedOneDoesNothing) {
    ui->Refresh();
    Add("Games", 3);
    Show();
    ui->Claim("daily.wins.2", nullptr);
    EXPECT_FALSE(Challenges::IsCompleted("daily.wins.2"));
    ui->Claim("daily.games.3", nullptr);
    // Caught by hand instead of with EXPECT_THROW so that the message can be checked too.
    try {
        ui->Claim("daily.games.3", nullptr);
        FAIL() << "a second claim must fail";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("Challenge daily.games.3 is already completed"), std::string::npos);
    }
    try {
        ui->Claim("daily.nope", nullptr);
        FAIL() << "an unknown id must fail";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("Challenge daily.nope was not found"), std::string::npos);
    }
}

TEST_F(ChallengesTest, AnUnreadableMarkIsLoggedAndItsPeriodStartsAgain) {
    ui->Refresh();
    Add("Games", 4);
    // Month 13, day 45 and hour 99 make a mark that cannot be read as a date.
    PlayerPrefs::SetString("Challenges::LastMark::daily", "2026-13-45 99:00:00.0000000");
    ui->Refresh();
    EXPECT_TRUE(Logged("Could not parse last mark for daily"));
    // The new period starts from the current 4 games, so the progress made before the damage is
    // given up.
    EXPECT_EQ(Challenges::GetLastMarkValue("daily", "Games"), 4);
    EXPECT_EQ(Challenges::GetLastMark("daily"), eng::Clock::Now());
}
