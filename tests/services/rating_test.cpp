// The rating prompt: once per installation (surviving a restart of the store), the rate
// button every time, and the pre-prompt screen.
#include <filesystem>
#include <string>

#include "engine/prefs/prefs.h"
#include "services/rating/rate_us_helper.h"
#include "services/sdk/publisher_prompts.h"
#include "support/game_world.h"

using Tessary::HyperCasual::PreRateUsHelper;
using Tessary::HyperCasual::RateUsHelper;

namespace {

class RatingTest : public testing_support::GameWorld {
protected:
    sdk::RecordingPublisherPrompts& prompts() {
        // The cast is to a reference, so it throws std::bad_cast if the installed prompts are not
        // the recording kind.
        return dynamic_cast<sdk::RecordingPublisherPrompts&>(Tessary::Services::OutsideServices::Prompts());
    }
    int CrumbsStartingWith(const std::string& head) {
        int n = 0;
        // rfind with position 0 can match only at the start of the text, which makes it a prefix
        // test.
        for (const auto& c : Crumbs())
            if (c.rfind(head, 0) == 0)
                ++n;
        return n;
    }
    // Only the fixed head of the crumb is compared; what follows "CALL: " is left open.
    static constexpr const char* kShowCrumb = "RateUsHelper:: RateUsPopupShow -> CALL: ";
    static constexpr const char* kClickCrumb = "RateUsHelper:: RateUsButtonClick -> CALL: ";
};

TEST_F(RatingTest, PopupShowsOnTheFirstCallOnly) {
    RateUsHelper::RateUsPopupShow();
    EXPECT_EQ(prompts().Named("ShowRatingPopup").size(), 1u);
    EXPECT_EQ(CrumbsStartingWith(kShowCrumb), 1);
    // This stored mark is what holds back the later calls.
    EXPECT_EQ(eng::PlayerPrefs::GetInt(RateUsHelper::RATE_US_POPUP_SHOWN), 1);

    RateUsHelper::RateUsPopupShow();
    // Without the pre-prompt screen this goes straight to the popup, and the same mark stops it.
    RateUsHelper::RateUsPopup(false);
    EXPECT_EQ(prompts().Named("ShowRatingPopup").size(), 1u);
    EXPECT_EQ(CrumbsStartingWith(kShowCrumb), 1);
}

TEST_F(RatingTest, TheMarkSurvivesARestartOfTheStore) {
    const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "glacimel-rating-store";
    // A folder left by an interrupted run could already hold the mark, and then the first popup
    // would not show.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        auto opened = eng::SqlitePrefsStore::Open(dir.string());
        ASSERT_TRUE(opened) << opened.error;
        eng::PlayerPrefs::Use(std::move(opened.store));
        RateUsHelper::RateUsPopupShow();
        // Takes the store away from PlayerPrefs before the folder is opened again, so the second
        // half has to find the mark on disk.
        eng::PlayerPrefs::Use(nullptr);
    }
    auto reopened = eng::SqlitePrefsStore::Open(dir.string());
    ASSERT_TRUE(reopened) << reopened.error;
    eng::PlayerPrefs::Use(std::move(reopened.store));
    RateUsHelper::RateUsPopupShow();
    // The recorder was not cleared in between, so one call in total means the second half added
    // none.
    EXPECT_EQ(prompts().Named("ShowRatingPopup").size(), 1u);
    // The store is let go before its folder is deleted.
    eng::PlayerPrefs::Use(nullptr);
    std::filesystem::remove_all(dir);
}

TEST_F(RatingTest, RateButtonIsNotLimitedByTheMark) {
    RateUsHelper::RateUsPopupShow();
    RateUsHelper::RateUsButtonClick();
    RateUsHelper::RateUsButtonClick();
    // The popup has already set the mark, yet both clicks go through.
    EXPECT_EQ(prompts().Named("RateButtonAction").size(), 2u);
    EXPECT_EQ(CrumbsStartingWith(kClickCrumb), 2);
}

TEST_F(RatingTest, PrePromptScreenAsksOnlyWhenClosed) {
    PreRateUsHelper::RegisterDefaultPrefab();
    RateUsHelper::RateUsPopup(true);
    eng::Engine::Step();
    PreRateUsHelper* screen = eng::FindObjectOfType<PreRateUsHelper>();
    ASSERT_NE(screen, nullptr);
    // While the screen is open the rating prompt has not been asked for; closing the screen does
    // that.
    EXPECT_TRUE(prompts().Named("ShowRatingPopup").empty());

    // Taken before closing, while the screen can still be asked for its object. The Ref compares
    // equal to null once that object is destroyed.
    eng::Ref<eng::GameObject> root = screen->gameObject();
    screen->ClosePreRateUsPopup();
    eng::Engine::Step();
    EXPECT_EQ(root, nullptr);
    EXPECT_EQ(prompts().Named("ShowRatingPopup").size(), 1u);
    // Prefabs are shared state, and the next test relies on this one not being registered.
    eng::Prefabs::Clear();
}

TEST_F(RatingTest, WithoutThePrePromptPrefabThePromptComesAtOnce) {
    RateUsHelper::RateUsPopup(true);
    // No engine step is needed here: the fallback asks within the call itself.
    EXPECT_EQ(prompts().Named("ShowRatingPopup").size(), 1u);
    EXPECT_TRUE(Logged("no prefab Prefabs/PreRateUsCanvas"));
}

} // namespace
