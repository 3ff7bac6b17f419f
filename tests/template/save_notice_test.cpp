// The player is told once when progress cannot be saved and once when it is saved again.
#include <memory>
#include <string>

#include "game/ui/notice_popup.h"
#include "game/ui/save_notice.h"
#include "widgets_fixture.h"

using namespace Tessary::HyperCasual::Glacimel;

namespace {

// A memory store whose pending state the test sets, as a full disk would.
class StuckStore final : public eng::PrefsStore {
public:
    std::int32_t GetInt(std::string_view k, std::int32_t d) const override { return inner_.GetInt(k, d); }
    std::string GetString(std::string_view k, std::string_view d) const override { return inner_.GetString(k, d); }
    // The value reaches the inner store even while pending is set; only the result turns false. A
    // later read therefore sees the new value, as with a write kept in memory that has not reached
    // the disk.
    bool SetInt(std::string_view k, std::int32_t v) override { return inner_.SetInt(k, v) && !pending; }
    bool SetString(std::string_view k, std::string_view v) override { return inner_.SetString(k, v) && !pending; }
    bool HasKey(std::string_view k) const override { return inner_.HasKey(k); }
    bool DeleteKey(std::string_view k) override { return inner_.DeleteKey(k); }
    bool DeleteAll() override { return inner_.DeleteAll(); }
    std::vector<std::string> Keys(std::string_view p) const override { return inner_.Keys(p); }
    // The tests flip the flag and make no write of their own, so this answer is what the notice
    // has to go by.
    bool HasPendingWrites() const override { return pending; }

    bool pending = false;

private:
    eng::MemoryPrefsStore inner_;
};

// Installs a StuckStore under PlayerPrefs and puts the banner and SaveNotice on one object. Tests
// then change the store's flag, let time pass and read the banner.
class SaveNoticeTest : public widgets_test::WidgetWorld {
protected:
    void SetUp() override {
        WidgetWorld::SetUp();
        auto owned = std::make_unique<StuckStore>();
        // Taken before the move, since owned is empty afterwards. The pointer does not own the
        // store and is good only while PlayerPrefs keeps it.
        store = owned.get();
        eng::PlayerPrefs::Use(std::move(owned));
        eng::GameObject* go = Rect("Notice", nullptr, {0.0f, 600.0f}, {1000.0f, 160.0f});
        go->AddComponent<eng::ui::CanvasGroup>();
        banner = go->AddComponent<NoticePopup>();
        banner->_content = TextOn(Rect("Text", go->transform()));
        go->AddComponent<SaveNotice>();
        // One step lets the new components start before a test touches them.
        eng::Engine::Step();
    }
    const std::string& Text() const { return banner->_content->text(); }

    StuckStore* store = nullptr;
    NoticePopup* banner = nullptr;
};

} // namespace

TEST_F(SaveNoticeTest, OneNoticeWhilePendingAndOneWhenSavedAgain) {
    Run(1.0f);
    EXPECT_FALSE(banner->IsShowing()) << "nothing to tell while saves land";
    store->pending = true;
    eng::Engine::Step();
    EXPECT_EQ(Text(), SaveNotice::kCannotSave);
    // The store is stuck for all five seconds. The banner has to run out in that time and stay
    // away.
    Run(5.0f);
    EXPECT_FALSE(banner->IsShowing()) << "one notice, not one per failed write";
    store->pending = false;
    eng::Engine::Step();
    EXPECT_EQ(Text(), SaveNotice::kSavedAgain);
}

TEST_F(SaveNoticeTest, WaitsForABusyBannerAndDropsWhatIsNoLongerTrue) {
    // The banner is taken before the store gets stuck, so the save notice has to wait: after 1.0 s
    // the money text still stands, and by 2.2 s the notice has followed it.
    NoticePopup::ShowNoMoney();
    store->pending = true;
    Run(1.0f);
    EXPECT_EQ(Text(), "EARN MORE MONEY TO BUY");
    Run(1.2f);
    EXPECT_EQ(Text(), SaveNotice::kCannotSave) << "shown once the banner is free";

    // Gives the notice time to pass, so that the next money text meets a free banner.
    Run(3.0f);
    NoticePopup::ShowNoMoney();
    store->pending = false; // saved again while the banner is busy...
    Run(0.5f);
    store->pending = true;  // ...and stuck again before that could be told
    // The text outlives the banner's showing, so it tells which message came last. After 3.5 s
    // either save notice would have had its turn and replaced it.
    Run(3.0f);
    EXPECT_EQ(Text(), "EARN MORE MONEY TO BUY") << "the two cancel out: the player still knows";
}
