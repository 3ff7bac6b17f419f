// Captions and counters: thousands separators, prefixes, the level number, refresh rules.
#include <locale>

#include "template/save/save_data.h"
#include "template/ui/constant_text.h"
#include "template/ui/currency_ui.h"
#include "template/ui/number_format.h"
#include "widgets_fixture.h"

using namespace Tessary::HyperCasual;
using namespace Tessary::HyperCasual::Template;

namespace {

// A locale that groups with "." (as many European ones do).
struct DotGrouping : std::numpunct<char> {
    char do_thousands_sep() const override { return '.'; }
    // Each character of the grouping is a count, not a digit to print: the value 3 means groups of
    // three, and the last count repeats to the left.
    std::string do_grouping() const override { return "\3"; }
};

// The number locale is a global setting. It is set before each test and put back afterwards, so
// the dots one test installs do not reach the next.
class CaptionsTest : public widgets_test::WidgetWorld {
protected:
    void SetUp() override {
        WidgetWorld::SetUp();
        SetNumberLocale(InvariantNumberLocale());
    }
    void TearDown() override {
        SetNumberLocale(InvariantNumberLocale());
        WidgetWorld::TearDown();
    }
    // The text is added before the caption, because the caption looks for a text on its own object
    // when it refreshes.
    template <class T> T* Caption(const char* name) {
        eng::GameObject* go = Rect(name);
        TextOn(go);
        return go->AddComponent<T>();
    }
    static std::string Shown(const ConstantText* c) { return c->GetComponent<eng::ui::Text>()->text(); }
};

TEST_F(CaptionsTest, CoinCaptionGroupsThousandsWithTheLocaleSeparator) {
    // The change is the target minus the present balance, so the caption shows 12,345 whatever the
    // starting coins are.
    Currency::ChangeCoin(12345 - Currency::Coins());
    auto* coins = Caption<CoinText>("Coins");
    // Set before the first step, because that is when the caption fills its text for the first
    // time.
    coins->_prefix = "$";
    eng::Engine::Step();
    EXPECT_EQ(Shown(coins), "$12,345");

    // The locale takes over the facet and deletes it with its last copy, so the bare new needs no
    // delete here.
    SetNumberLocale(std::locale(std::locale::classic(), new DotGrouping));
    // A new locale does not redraw captions that are already shown; they pick it up at their next
    // refresh.
    coins->Refresh();
    EXPECT_EQ(Shown(coins), "$12.345");
}

TEST_F(CaptionsTest, NumbersFormatWithoutDecimalsAndGroupEveryThreeDigits) {
    struct Case {
        long long value;
        const char* text;
    };
    // 999 and 1000 lie on either side of the first separator, and 1234567 needs two. In -4500 the
    // sign is not counted as a digit, so no separator follows it.
    const Case cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {-4500, "-4,500"}};
    for (const Case& c : cases)
        EXPECT_EQ(FormatN0(c.value), c.text) << c.value;
}

TEST_F(CaptionsTest, GemCaptionShowsGemsWithItsPrefix) {
    Currency::ChangeGem(2000 - Currency::Gems());
    auto* gems = Caption<GemText>("Gems");
    eng::Engine::Step();
    EXPECT_EQ(Shown(gems), "2,000");
}

TEST_F(CaptionsTest, LevelCaptionCountsCompletedLevels) {
    auto* level = Caption<LevelText>("Level");
    eng::Engine::Step();
    EXPECT_EQ(GameData::Level(), 1);
    // The caption shows the level minus one: a player on level 1 has finished none. Two LevelUp
    // calls lead to level 3, which shows as 2.
    EXPECT_EQ(Shown(level), "Level: 0");
    GameData::LevelUp();
    GameData::LevelUp();
    level->_prefix = "Day ";
    level->Refresh();
    EXPECT_EQ(Shown(level), "Day 2");
}

TEST_F(CaptionsTest, VersionCaptionShowsTheStoredVersion) {
    GameData::ChangeVersion("0.3.1");
    auto* version = Caption<VersionText>("Version");
    eng::Engine::Step();
    EXPECT_EQ(Shown(version), "Level 0.3.1");
}

TEST_F(CaptionsTest, CaptionsRefreshOnceAtStartThenOnlyOnRequest) {
    auto* coins = Caption<CoinText>("Coins");
    eng::Engine::Step();
    const std::string first = Shown(coins);
    Currency::ChangeCoin(50);
    // Three frames pass without a request. A caption that followed the balance on its own would
    // have changed by now.
    eng::Engine::RunFrames(3);
    EXPECT_EQ(Shown(coins), first);
    coins->Refresh();
    EXPECT_NE(Shown(coins), first);
}

TEST_F(CaptionsTest, CaptionWithoutATextLogsAndLeavesNothingBroken) {
    auto* bare = Rect("Bare")->AddComponent<CoinText>();
    eng::Engine::Step();
    EXPECT_TRUE(Logged("Could not find any kind of text component on the object"));
    // Refresh looks for the text again, so it has to cope with finding none at any time, not just
    // at the start.
    bare->Refresh(); // again: still only a log line
}

TEST_F(CaptionsTest, CurrencyRefreshUpdatesEveryCoinCaptionAndTheGems) {
    eng::GameObject* bar = Rect("Currency");
    auto* ui = bar->AddComponent<CurrencyUI>();
    // Two coin captions in one bar, so that a refresh reaching only the first would be caught.
    for (const char* name : {"Coins", "CoinsShop"}) {
        eng::GameObject* go = Rect(name, bar->transform());
        TextOn(go);
        ui->_coins.push_back(go->AddComponent<CoinText>());
    }
    eng::GameObject* gemGo = Rect("Gems", bar->transform());
    TextOn(gemGo);
    ui->_gems = gemGo->AddComponent<GemText>();
    // The captions fill themselves here with the old balances. The new amounts set below can
    // therefore only appear through the bar's own Refresh.
    eng::Engine::Step();

    Currency::ChangeCoin(1000 - Currency::Coins());
    Currency::ChangeGem(3 - Currency::Gems());
    ui->Refresh();
    EXPECT_EQ(Shown(ui->_coins[0].get()), "1,000");
    EXPECT_EQ(Shown(ui->_coins[1].get()), "1,000");
    EXPECT_EQ(Shown(ui->_gems.get()), "3");

    ui->Close();
    EXPECT_FALSE(ui->IsOpen());
    ui->Open();
    EXPECT_TRUE(ui->IsOpen());
}

} // namespace
