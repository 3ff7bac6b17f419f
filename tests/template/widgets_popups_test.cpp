// The confirmation popup, the notice banner, the thank-you popup with its coin flight,
// and the menu buttons' "new" markers with their blink.
#include <string>
#include <vector>

#include "game/ui/menu_buttons.h"
#include "game/ui/notice_popup.h"
#include "services/rating/rate_us_helper.h"
#include "services/sdk/publisher_prompts.h"
#include "template/save/save_data.h"
#include "template/screens/screens.h"
#include "template/ui/confirm_ui.h"
#include "template/ui/currency_ui.h"
#include "widgets_fixture.h"

using namespace Tessary::HyperCasual;
using namespace Tessary::HyperCasual::Template;
using namespace Tessary::HyperCasual::Glacimel;
using eng::ui::RectTransform;

namespace {

// ---------------------------------------------------------------- confirmation

class ConfirmTest : public widgets_test::WidgetWorld {
protected:
    // The references the popup needs are wired by hand, then one frame runs before the popup is
    // closed. Every test therefore starts from a closed popup that has been through a frame, and
    // must open it itself.
    void SetUp() override {
        WidgetWorld::SetUp();
        eng::GameObject* popup = Rect("Confirm", nullptr, {0.0f, 0.0f}, {900.0f, 700.0f});
        confirm = popup->AddComponent<ConfirmUI>();
        confirm->_header = TextOn(Rect("Header", popup->transform()));
        confirm->_content = TextOn(Rect("Content", popup->transform()));
        confirm->_okButton = Rect("OK", popup->transform());
        confirm->_cancelButton = Rect("Cancel", popup->transform());
        eng::Engine::Step();
        confirm->Close();
    }
    // Builds a fresh configuration by value, so a test can change one field without touching the
    // next Show. Both actions write to calls through the captured fixture, which makes calls a
    // record of which actions ran and in what order.
    ConfirmUI::PopupConfig Config() {
        return {.Header = "Leave Game",
                .Content = "Are you sure you want to leave the session?",
                .AllowOK = true,
                .AllowCancel = true,
                .OnOK = [this] { calls.push_back("ok"); },
                .OnCancel = [this] { calls.push_back("cancel"); }};
    }
    ConfirmUI* confirm = nullptr;
    std::vector<std::string> calls;
};

TEST_F(ConfirmTest, ShowFillsTheTextsAndShowsOnlyTheAllowedButtons) {
    auto config = Config();
    // OnCancel is still set here. The button has to follow the AllowCancel flag, not the presence
    // of an action.
    config.AllowCancel = false;
    confirm->Show(config);
    EXPECT_TRUE(confirm->IsOpen());
    EXPECT_EQ(confirm->_header->text(), "Leave Game");
    EXPECT_EQ(confirm->_content->text(), "Are you sure you want to leave the session?");
    EXPECT_TRUE(confirm->_okButton->activeSelf());
    EXPECT_FALSE(confirm->_cancelButton->activeSelf());
}

// Runs the three exits on one popup in turn. The expected list is compared whole, so an exit that
// ran both actions, or its own twice, fails as well as one that ran none.
TEST_F(ConfirmTest, EachWayOfClosingRunsItsOwnActionOnly) {
    struct Case {
        const char* name;
        void (*close)(ConfirmUI&);
        std::vector<std::string> expected;
    };
    const Case cases[] = {{"OK", [](ConfirmUI& c) { c.OK(); }, {"ok"}},
                          {"Cancel", [](ConfirmUI& c) { c.Cancel(); }, {"cancel"}},
                          {"Close", [](ConfirmUI& c) { c.Close(); }, {}}};
    for (const Case& c : cases) {
        calls.clear();
        // Closing forgets the configuration, so each case has to show a new one.
        confirm->Show(Config());
        c.close(*confirm);
        EXPECT_EQ(calls, c.expected) << c.name;
        EXPECT_FALSE(confirm->IsOpen()) << c.name;
        EXPECT_FALSE(confirm->_config.OnOK) << c.name << ": the configuration is forgotten";
        EXPECT_FALSE(confirm->_config.AllowOK) << c.name;
        // A second close has nothing left to run.
        confirm->Cancel();
        // Show had set OnCancel, so a configuration that survived the first close would add
        // "cancel" here, even in the Close case, which expects an empty list.
        EXPECT_EQ(calls, c.expected) << c.name;
    }
}

// The action calls Show while OK() is still at work. This holds only if the popup closes and
// clears its configuration before it runs the action; doing so afterwards would wipe the "Quit"
// question that the action had just put up.
TEST_F(ConfirmTest, AnActionThatOpensAnotherConfirmationKeepsItOpen) {
    auto config = Config();
    config.OnOK = [this] {
        // AllowCancel is left out and must count as false. The first configuration had the cancel
        // button on, so the second Show must actively hide it.
        confirm->Show({.Header = "Quit", .Content = "Are you sure you want to quit?", .AllowOK = true});
    };
    confirm->Show(config);
    confirm->OK();
    EXPECT_TRUE(confirm->IsOpen());
    EXPECT_EQ(confirm->_header->text(), "Quit");
    EXPECT_FALSE(confirm->_cancelButton->activeSelf());
}

// Guards against re-entry: OK() runs the action, which calls Cancel() on the same popup. If the
// first configuration were still in place at that moment, calls would end as "ok", "cancel".
TEST_F(ConfirmTest, AnOkWhoseActionCancelsThePopupDoesNotAlsoRunTheCancelAction) {
    auto config = Config();
    config.OnOK = [this] {
        calls.push_back("ok");
        confirm->Cancel(); // leaving the level cancels the confirmation on its way
    };
    confirm->Show(config);
    confirm->OK();
    EXPECT_EQ(calls, std::vector<std::string>{"ok"});
}

// ---------------------------------------------------------------- notice banner

class NoticeTest : public widgets_test::WidgetWorld {
protected:
    // Called by each test instead of SetUp, because one test needs a world with no banner in it.
    // The CanvasGroup goes on before NoticePopup, which has to find its _canvas by itself, as
    // nothing here assigns it.
    NoticePopup* MakeBanner() {
        eng::GameObject* go = Rect("Notice", nullptr, {0.0f, 600.0f}, {1000.0f, 160.0f});
        go->AddComponent<eng::ui::CanvasGroup>();
        auto* notice = go->AddComponent<NoticePopup>();
        notice->_content = TextOn(Rect("Text", go->transform()));
        eng::Engine::Step();
        return notice;
    }
    static float Alpha(const NoticePopup* n) { return n->_canvas->alpha; }
    static const std::string& Text(const NoticePopup* n) { return n->_content->text(); }
};

// The checks fit half a second of fading in, a hold until 1.5 s and half a second of fading out.
// Both quarter-second marks lie in the middle of a fade, hence an alpha near 0.5, with a tolerance
// for frame steps.
TEST_F(NoticeTest, FadesInHoldsAndFadesOutOverTwoSeconds) {
    NoticePopup* n = MakeBanner();
    EXPECT_EQ(Alpha(n), 0.0f);
    NoticePopup::ShowNoMoney();
    EXPECT_EQ(Text(n), "EARN MORE MONEY TO BUY");
    Run(0.25f);
    EXPECT_NEAR(Alpha(n), 0.5f, 0.05f);
    Run(0.75f); // 1.0 s
    EXPECT_EQ(Alpha(n), 1.0f);
    Run(0.75f); // 1.75 s: fading out
    EXPECT_NEAR(Alpha(n), 0.5f, 0.05f);
    // The frames add up to 15 + 45 + 45 + 21 = 126, or 2.1 s, just past the end.
    Run(0.35f); // 2.1 s
    EXPECT_EQ(Alpha(n), 0.0f);
    EXPECT_FALSE(n->IsShowing());
}

// The second notice arrives at 1.9 s, while the first is still fading, and must neither replace
// the text nor wait in a queue.
TEST_F(NoticeTest, ASecondNoticeWithinTwoSecondsIsDropped) {
    NoticePopup* n = MakeBanner();
    NoticePopup::ShowKeepPlaying();
    Run(1.9f);
    NoticePopup::ShowNoRV();
    EXPECT_EQ(Text(n), "KEEP PLAYING TO UNLOCK");
    // Now 2.1 s after the first notice. Had the dropped call restarted the two seconds, only 0.2 s
    // of them would have passed and the next notice would be refused too.
    Run(0.2f);
    NoticePopup::ShowNoRV();
    EXPECT_EQ(Text(n), "NO VIDEOS AT THIS TIME");
}

TEST_F(NoticeTest, WithoutABannerShowingDoesNothing) {
    NoticePopup::ShowPopup("hello"); // no banner yet: nothing to show, nothing remembered
    // Gives a wrongly remembered notice a frame in which to surface before the banner exists.
    eng::Engine::Step();
    NoticePopup* n = MakeBanner();
    EXPECT_FALSE(n->IsShowing());
    EXPECT_EQ(Alpha(n), 0.0f);
    EXPECT_NE(Text(n), "hello");
    NoticePopup::ShowPopup("now");
    EXPECT_TRUE(n->IsShowing()) << "the banner that came later shows the next notice";
}

TEST_F(NoticeTest, TheInvisibleBannerNeverSwallowsTaps) {
    NoticePopup* n = MakeBanner();
    // Being transparent and letting taps through are separate settings of the group. The fixture
    // never touches this flag, so the popup itself must have turned it off.
    EXPECT_FALSE(n->_canvas->blocksRaycasts);
}

// ---------------------------------------------------------------- thanks + coin flight

class ThanksTest : public widgets_test::WidgetWorld {
protected:
    // Lays out the flight from a source at (0, -200) inside the popup to a counter at (400, 850),
    // so coins climb 1050 reference pixels. A frame runs while everything is active; then popup
    // and effect are switched off, because Open has to switch both on.
    void SetUp() override {
        WidgetWorld::SetUp();
        eng::GameObject* effectGo = Rect("CoinEffect");
        effect = effectGo->AddComponent<CoinEffect>();
        eng::GameObject* coin = Rect("Coin", effectGo->transform(), {0.0f, 0.0f}, {80.0f, 80.0f});
        coin->AddComponent<eng::ui::Image>()->color = eng::Color::FromHex("#FFC633");
        effect->_item = coin;
        effect->_target = RectTransform::Of(Rect("Counter", nullptr, {400.0f, 850.0f})->transform());

        eng::GameObject* popup = Rect("Thanks", nullptr, {0.0f, 0.0f}, {900.0f, 900.0f});
        thanks = popup->AddComponent<ThanksUI>();
        thanks->_effectSource =
            RectTransform::Of(Rect("Source", popup->transform(), {0.0f, -200.0f})->transform());
        thanks->_coinEffect = effect;
        eng::Engine::Step();
        thanks->gameObject()->SetActive(false);
        effectGo->SetActive(false);
    }
    // The cast is to a reference, so a prompts service of another type throws here instead of
    // handing back null.
    sdk::RecordingPublisherPrompts& prompts() {
        return dynamic_cast<sdk::RecordingPublisherPrompts&>(Tessary::Services::OutsideServices::Prompts());
    }
    CoinEffect* effect = nullptr;
    ThanksUI* thanks = nullptr;
};

TEST_F(ThanksTest, OpenGrantsTheCoinsAndFliesTenCoinsToTheCounter) {
    // The grant is measured against the balance found here, so the test does not depend on the
    // starting amount.
    const int before = Currency::Coins();
    thanks->Open();
    EXPECT_EQ(Currency::Coins(), before + 250);
    EXPECT_TRUE(thanks->IsOpen());
    EXPECT_TRUE(effect->gameObject()->activeSelf());
    EXPECT_FALSE(effect->_item->activeSelf()) << "the template hides";

    // Ten coins leave over half a second, so about five are out at 0.25 s. The bounds of 3 to 7
    // allow for the exact release frame.
    Run(0.25f);
    EXPECT_GT(effect->CoinCount(), 2);
    EXPECT_LT(effect->CoinCount(), 8);
    Run(0.3f); // all released over the first half second
    EXPECT_EQ(effect->CoinCount(), 10);
    // This reaches 1.15 s. The last coin leaves by 0.5 s and flies for 0.5 s, so all is over by
    // about 1.0 s, and the effect must then clear its coins and switch itself off.
    Run(0.6f); // the last one has flown its half second
    EXPECT_FALSE(effect->gameObject()->activeSelf());
    EXPECT_EQ(effect->CoinCount(), 0);
}

TEST_F(ThanksTest, CoinsTravelFromTheSourceToTheTarget) {
    thanks->Open();
    Run(0.05f);
    // An assertion that ends the test, because without a released coin there would be no child at
    // index 1 to look up below.
    ASSERT_GE(effect->CoinCount(), 1);
    auto* first = effect->_item->transform()->parent()->children().at(1)->gameObject(); // [0] is the template
    const eng::Vector3 start = thanks->_effectSource->position();
    const eng::Vector3 end = effect->_target->position();
    // About 0.25 s of a half-second flight have now passed. The limits of 20% and 90% of the climb
    // are wide so that release delay and easing do not matter.
    Run(0.2f); // the first coin is about halfway
    const eng::Vector3 at = first->transform()->position();
    EXPECT_GT(at.y, start.y + (end.y - start.y) * 0.2f);
    EXPECT_LT(at.y, start.y + (end.y - start.y) * 0.9f);
    EXPECT_EQ(at.z, 0.0f);
}

// The prompt depends on two things: the popup must really have been open, and the rating must not
// have been asked for before. The second open and close therefore leaves the count at one.
TEST_F(ThanksTest, ClosingAfterItShowedAsksForTheRatingOnceEver) {
    thanks->Close(); // never opened: no prompt
    EXPECT_TRUE(prompts().Named("ShowRatingPopup").empty());
    thanks->Open();
    thanks->Close();
    EXPECT_FALSE(thanks->IsOpen());
    EXPECT_EQ(prompts().Named("ShowRatingPopup").size(), 1u);
    thanks->Open();
    thanks->Close();
    EXPECT_EQ(prompts().Named("ShowRatingPopup").size(), 1u);
}

// ---------------------------------------------------------------- menu markers + blink

class MenuButtonsTest : public widgets_test::WidgetWorld {
protected:
    // LastReward is static and outlives the fixture, so it is cleared both here and in TearDown;
    // otherwise a reward left by one test could light a marker in another.
    void SetUp() override {
        WidgetWorld::SetUp();
        RewardReveal::LastReward.clear();
        setter = Rect("Menu")->AddComponent<MenuButtonsSetter>();
        std::tie(setter->_customizeNew, setter->_customizeBlink) = Marker("CustomizeNew");
        std::tie(setter->_truckNew, setter->_truckBlink) = Marker("TruckNew");
        eng::Engine::Step();
    }
    void TearDown() override {
        RewardReveal::LastReward.clear();
        WidgetWorld::TearDown();
    }
    std::pair<eng::Ref<eng::GameObject>, eng::Ref<UIBlink>> Marker(const char* name) {
        eng::GameObject* go = Rect(name, nullptr, {0.0f, 0.0f}, {40.0f, 40.0f});
        go->AddComponent<eng::ui::Image>()->color = eng::Color::FromHex("#FF3B5C");
        return {go, go->AddComponent<UIBlink>()};
    }
    // ChangeCoin takes a difference, not a total: going from 5000 to 700 passes -4300.
    void SetCoins(int coins) { Currency::ChangeCoin(coins - Currency::Coins()); }
    // True only when the marker is visible and its blink runs. A false result does not tell which
    // of the two is off.
    bool CustomizeOn() const {
        return setter->_customizeNew->activeSelf() && setter->_customizeBlink->enabled();
    }
    bool TruckOn() const { return setter->_truckNew->activeSelf() && setter->_truckBlink->enabled(); }
    MenuButtonsSetter* setter = nullptr;
};

TEST_F(MenuButtonsTest, CustomizeMarkerNeedsMoreThanSevenHundredCoinsOrAMatchingReward) {
    struct Case {
        int coins;
        const char* lastReward;
        bool customize, truck;
    };
    // The pair 701 and 700 fixes the limit as strictly more than 700. The reward rows show that
    // the two markers are decided independently: 900 coins with a truck reward light both, while a
    // bottle reward lights neither.
    const Case cases[] = {
        {701, "", true, false},
        {700, "", false, false},
        {700, "special.crown", true, false},
        {10, "customize.hands.mittens", true, false},
        {10, "truck.skin.pink", false, true},
        {900, "truck.sign.star", true, true},
        {10, "bottles.heart", false, false},
    };
    // All rows share one setter, so Refresh must also switch off what the previous row lit, as
    // from row one to row two.
    for (const Case& c : cases) {
        SetCoins(c.coins);
        RewardReveal::LastReward = c.lastReward;
        setter->Refresh();
        EXPECT_EQ(CustomizeOn(), c.customize) << c.coins << " " << c.lastReward;
        EXPECT_EQ(TruckOn(), c.truck) << c.coins << " " << c.lastReward;
    }
}

TEST_F(MenuButtonsTest, OffHidesTheMarkerAndStopsItsBlink) {
    // Both markers are lit first, by coins and by a truck reward, so that switching them off is a
    // real change.
    SetCoins(5000);
    RewardReveal::LastReward = "truck.skin.mint";
    setter->Refresh();
    setter->CustomizeOff();
    setter->TruckOff();
    EXPECT_FALSE(setter->_customizeNew->activeSelf());
    EXPECT_FALSE(setter->_customizeBlink->enabled());
    EXPECT_FALSE(TruckOn());
}

// One cycle is 2 s of waiting (state 0), 0.5 s towards white (state 1) and 0.5 s back (state -1).
// The checks fall at 1.9, 2.25, 2.75 and 3.05 s.
TEST_F(MenuButtonsTest, BlinkWaitsThenFlashesToWhiteAndBackEveryThreeSeconds) {
    SetCoins(5000);
    setter->Refresh();
    UIBlink* blink = setter->_customizeBlink.get();
    auto* image = blink->GetComponent<eng::ui::Image>();
    const eng::Color source = eng::Color::FromHex("#FF3B5C");
    Run(1.9f);
    EXPECT_EQ(image->color, source) << "waiting";
    Run(0.35f); // 0.25 s into the flash
    EXPECT_EQ(blink->_state, 1);
    // Red is already full in #FF3B5C, so green shows the flash best: it starts near 0.23 and is
    // about 0.62 halfway to white.
    EXPECT_GT(image->color.g, source.g + 0.2f);
    Run(0.5f); // 0.25 s into fading back
    EXPECT_EQ(blink->_state, -1);
    Run(0.3f); // back to waiting
    EXPECT_EQ(blink->_state, 0);
    EXPECT_NEAR(image->color.g, source.g, 0.05f);

    setter->CustomizeOff();
    EXPECT_EQ(image->color, source) << "stopping restores the colour";
    // With the timer at zero, the next blink begins with a full wait.
    EXPECT_EQ(blink->_t, 0.0f);
}

} // namespace
