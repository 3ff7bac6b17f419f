// The calendar clock moved under the daily calendar and the challenges: back an hour, a
// day, a year, forward a year, a mark in the future, a daylight-saving change. Never a
// crash, never a negative countdown, otherwise the rules of elapsed time.
#include "challenges_fixture.h"

#include <cstdlib>
#include <ctime>

#include "engine/prefs/prefs.h"
#include "template/save/periods.h"
#include "template/screens/daily_ui.h"

using namespace Tessary::HyperCasual;
using eng::PlayerPrefs;
using rewards_testing::ChallengesWorld;

namespace {

class ClockCases : public ChallengesWorld {
protected:
    // Marks both the daily claim and the daily challenges' start at `at`.
    void MarkAt(double at) {
        eng::Clock::Set(at);
        ui->Refresh();
        Daily::Claim();
    }
    std::string Countdown() {
        ui->Open();
        ui->ChangeCategory("daily");
        return ui->_refreshText->text();
    }
};

constexpr double kHour = 3600.0, kDay = 86400.0, kYear = 365.0 * kDay;

} // namespace

TEST_F(ClockCases, MovingTheClock) {
    struct Case {
        const char* name;
        double move; // seconds from the marks
        bool claimable;
        bool restarts;
        const char* countdown;
    };
    const Case cases[] = {
        {"back an hour", -kHour, false, false, "Refresh in 1d 01:00"},
        {"back a day", -kDay, false, false, "Refresh in 2d 00:00"},
        {"back a year", -kYear, false, false, "Refresh in 366d 00:00"},
        {"a minute short of a day", kDay - 60.0, false, false, "Refresh in 00:01"},
        {"a day and a second", kDay + 1.0, true, true, "Refresh in 1d 00:00"},
        {"forward a year", kYear, true, true, "Refresh in 1d 00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double mark = At(15, 10);
        MarkAt(mark);
        eng::Clock::Set(mark + c.move);
        EXPECT_EQ(Template::DailyUI::CanClaim(), c.claimable);
        ui->Refresh();
        const bool restarted = Challenges::GetLastMark("daily").ToEpochSeconds() != mark;
        EXPECT_EQ(restarted, c.restarts);
        const std::string text = Countdown();
        EXPECT_EQ(text, c.countdown);
        EXPECT_EQ(text.find('-'), std::string::npos);
        ui->Close();
    }
}

TEST_F(ClockCases, AMarkInTheFutureWaitsUntilADayAfterItAndIsLogged) {
    const double now = At(15, 10);
    eng::Clock::Set(now);
    ui->Refresh();
    const std::string future = Periods::WriteMark(eng::DateTime::FromEpochSeconds(now + 2 * kHour));
    PlayerPrefs::SetString("Challenges::LastMark::daily", future);
    PlayerPrefs::SetString("Daily::LastMark", future);
    EXPECT_FALSE(Template::DailyUI::CanClaim());
    EXPECT_TRUE(Logged("the last claim lies in the future"));
    ui->Refresh();
    EXPECT_TRUE(Logged("the daily period started in the future"));
    EXPECT_EQ(PlayerPrefs::GetString("Challenges::LastMark::daily", ""), future);
    EXPECT_EQ(Countdown(), "Refresh in 1d 02:00");
    eng::Clock::Set(now + 26 * kHour);
    EXPECT_TRUE(Template::DailyUI::CanClaim());
}

TEST_F(ClockCases, ADaylightSavingChangeCountsElapsedHours) {
    // Berlin moves its clocks forward at 02:00 on 29 March 2026: that day has 23 hours.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    const double mark = eng::DateTime{2026, 3, 28, 10, 0, 0, 0, 0}.ToEpochSeconds();
    MarkAt(mark);
    const double sameTimeNextDay = eng::DateTime{2026, 3, 29, 10, 0, 0, 0, 0}.ToEpochSeconds();
    ASSERT_DOUBLE_EQ(sameTimeNextDay - mark, 23 * kHour);
    eng::Clock::Set(sameTimeNextDay);
    EXPECT_FALSE(Template::DailyUI::CanClaim());
    ui->Refresh();
    EXPECT_EQ(Challenges::GetLastMark("daily").ToEpochSeconds(), mark);
    EXPECT_EQ(Countdown(), "Refresh in 01:00");
    eng::Clock::Set(eng::DateTime{2026, 3, 29, 11, 0, 1, 0, 0}.ToEpochSeconds());
    EXPECT_TRUE(Template::DailyUI::CanClaim());
    ui->Refresh();
    EXPECT_NE(Challenges::GetLastMark("daily").ToEpochSeconds(), mark);
}
