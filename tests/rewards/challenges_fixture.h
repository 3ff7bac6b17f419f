// A challenges screen built by hand over a small challenge table in a temporary content
// folder: rows from a factory, badges, the refresh panel, a fixed calendar clock.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/ui/ui.h"
#include "support/game_world.h"
#include "template/data/content_table.h"
#include "template/save/save_data.h"
#include "template/screens/challenges_ui.h"

namespace rewards_testing {

using Tessary::HyperCasual::Template::ChallengesUI;
using Tessary::HyperCasual::Template::ChallengesUIItem;

// Tiers on "Games", one on "Wins", a weekly and global ones, a hidden one and an id
// without a period.
inline constexpr const char* kChallengeTable = R"([
  {"Id": "daily.games.10", "Text": "Play 10", "Icon": "icon.coins", "DataKey": "Games", "Target": 10, "RewardType": "Coins", "RewardAmount": 120},
  {"Id": "daily.games.3", "Text": "Play 3", "Icon": "icon.coins", "DataKey": "Games", "Target": 3, "RewardType": "Coins", "RewardAmount": 50},
  {"Id": "daily.wins.2", "Text": "Win 2", "Icon": "icon.gems", "DataKey": "Wins", "Target": 2, "RewardType": "Gems", "RewardAmount": 2},
  {"Id": "weekly.games.5", "Text": "Play 5", "Icon": "icon.coins", "DataKey": "Games", "Target": 5, "RewardType": "Coins", "RewardAmount": 90},
  {"Id": "global.games.4", "Text": "Play 4 ever", "Icon": "icon.coins", "DataKey": "Games", "Target": 4, "RewardType": "Coins", "RewardAmount": 70},
  {"Id": "global.hidden.loses.2", "Text": "Lose 2", "Icon": "icon.coins", "DataKey": "Loses", "Target": 2, "RewardType": "Coins", "RewardAmount": 30},
  {"Id": "nocategory", "Text": "Never shown", "Icon": "icon.coins", "DataKey": "Games", "Target": 1, "RewardType": "Coins", "RewardAmount": 1}
])";

// Every test gets its own content folder and a freshly built screen. Tests set counters with Add,
// open the screen with Show and read the result through Ids and RowOf.
class ChallengesWorld : public testing_support::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        // The process id and the test's name keep the folders apart when several test programs run
        // at the same time.
        dir_ = std::filesystem::temp_directory_path() /
               ("glacimel-challenges-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before the content root points at it.
        std::ofstream(dir_ / "challenges.json") << kChallengeTable;
        Tessary::HyperCasual::Template::ContentPaths::SetRoot(dir_);
        Build();
    }
    void TearDown() override {
        // The content root is put back before the folder is deleted, so it does not point at a
        // missing folder, and the base world goes last.
        Tessary::HyperCasual::Template::ContentPaths::Reset();
        std::filesystem::remove_all(dir_);
        GameWorld::TearDown();
    }

    static eng::GameObject* Rect(const std::string& name, eng::Transform* parent) {
        return eng::GameObject::Create<eng::ui::RectTransform>(name, parent);
    }
    // Builds one row and hooks its parts up to the item's fields by hand. It is static so that it
    // can be passed as a plain function to the factory in Build.
    static eng::GameObject* Row(eng::Transform* parent) {
        eng::GameObject* row = Rect("Row", parent);
        auto* item = row->AddComponent<ChallengesUIItem>();
        item->_headerText = Rect("Header", row->transform())->AddComponent<eng::ui::Text>();
        item->_rewardIcon = Rect("Icon", row->transform())->AddComponent<eng::ui::Image>();
        item->_rewardText = Rect("Amount", row->transform())->AddComponent<eng::ui::Text>();
        auto* bar = Rect("Bar", row->transform())->AddComponent<eng::ui::Image>();
        bar->type = eng::ui::ImageType::Filled;
        item->_progressBar = bar;
        item->_progressText = Rect("Progress", row->transform())->AddComponent<eng::ui::Text>();
        item->_claimStuff = {Rect("Claim", row->transform())};
        item->_skipButton = Rect("Skip", row->transform());
        return row;
    }
    void Build() {
        eng::GameObject* root = Rect("ChallengesUI", nullptr);
        ui = root->AddComponent<ChallengesUI>();
        eng::GameObject* list = Rect("List", root->transform());
        ui->_item = eng::Instantiate(eng::GameObject::Factory(Row), list->transform());
        // The row made from the factory is switched off, so it does not appear in the list itself.
        ui->_item->SetActive(false);
        ui->_refresh = Rect("Refresh", list->transform());
        ui->_refreshText = ui->_refresh->AddComponent<eng::ui::Text>();
        // Goes over the addresses of the fields, so that each badge field receives an object of
        // its own.
        for (auto* badge : {&ui->_newDaily, &ui->_newWeekly, &ui->_newMonthly, &ui->_newGlobal, &ui->_newIcon})
            *badge = Rect("Badge", root->transform());
        // Comes last, once the fields above are all filled in.
        ui->Init();
    }
    // Opens on a tab (daily first).
    void Show(const std::string& category = "daily") {
        if (!ui->IsOpen()) ui->Open();
        // Daily is not switched to: the call counts on Open landing there, so on a screen already
        // open at another tab a plain Show() leaves that tab in place.
        if (category != "daily") ui->ChangeCategory(category);
    }
    // Keeps the order of Rows(), so a test can check sorting as well as which rows are present.
    std::vector<std::string> Ids() const {
        std::vector<std::string> ids;
        for (auto* row : ui->Rows()) ids.push_back(row->id());
        return ids;
    }
    // Gives null when no row has the id, which also lets a test check that a challenge is not
    // listed.
    ChallengesUIItem* RowOf(const std::string& id) const {
        for (auto* row : ui->Rows())
            if (row->id() == id) return row;
        return nullptr;
    }
    // Takes an amount to add, not a new total: with the counter at 3, adding 2 stores 5.
    static void Add(const std::string& key, int n) {
        using Tessary::HyperCasual::Challenges;
        Challenges::SetDataValue(key, Challenges::GetDataValue(key) + n);
    }
    // Year and month are fixed, so tests vary only the day and time when they move across a
    // period's end.
    static double At(int day, int hour, int minute = 0, int second = 0) {
        return eng::DateTime{2026, 6, day, hour, minute, second, 0, 0}.ToEpochSeconds();
    }

    // Set by Build and not deleted by this class; it points at a component that belongs to the
    // root object.
    ChallengesUI* ui = nullptr;
    std::filesystem::path dir_;
};

} // namespace rewards_testing
