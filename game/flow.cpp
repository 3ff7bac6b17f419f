#include "game/flow.h"

#include <algorithm>

#include "engine/prefs/prefs.h"
#include "game/order_manager.h"
#include "services/analytics/analytics_manager.h"
#include "template/save/save_data.h"

namespace Tessary::HyperCasual::Glacimel {

using eng::PlayerPrefs;

namespace {
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
bool ChosenIsSpecial() { return OrderManager::Prefab && Contains(OrderManager::Prefab.name(), "Special_"); }
} // namespace

int Flow::AnalyticsLevel() {
    const int stored = PlayerPrefs::GetInt("AnalyticsLevel", 1);
    if (OrderManager::Prefab) return Contains(Lower(OrderManager::Prefab.name()), "special") ? stored - 1 : stored;
    if (!OrderManager::LastPrefab.empty() && Contains(Lower(OrderManager::LastPrefab), "special")) return stored - 1;
    return stored;
}

void Flow::SetAnalyticsLevel(int value) { PlayerPrefs::SetInt("AnalyticsLevel", value); }

bool Flow::_firstRun() { return PlayerPrefs::GetInt("FirstRunFlag", 1) == 1; }
void Flow::SetFirstRun(bool value) { PlayerPrefs::SetInt("FirstRunFlag", value ? 1 : 0); }

void Flow::Awake() {
    Currency::DefaultCoins = 100;
    Currency::DefaultGems = 0;
    Template::GameInfo::Awake();
}

void Flow::OnInit() {
    AnalyticsManager::PriorityOnly = true;
    Template::GameInfo::OnInit();
    eng::Debug::Log("#### Flow:: OnInit before show banner");
}

void Flow::StartGame() { Game::StartGame(); }

void Flow::UpdateSpecial(bool isSpecial) { _skipThisLvlUp = isSpecial; }

void Flow::GoToMake() {}

eng::Ref<eng::GameObject> Flow::GetScreenCutRef() const { return _currentScreenCut; }

void Flow::GameOver(bool win) {
    if (win) {
        if (!ChosenIsSpecial()) PlayerPrefs::SetInt("AnalyticsLevel", PlayerPrefs::GetInt("AnalyticsLevel", 1) + 1);
        PlayerPrefs::SetInt("HeadlessAdded", 0);
    } else {
        if (IsHeadless) PlayerPrefs::SetInt("HeadlessLevels", std::max(0, PlayerPrefs::GetInt("HeadlessLevels", 0) - 1));
        PlayerPrefs::SetInt("HeadlessAdded", 0);
    }
    SetFirstRun(false);
    Template::GameInfo::GameOver(win);
}

void Flow::GameCancel() {
    if (IsHeadless) {
        PlayerPrefs::SetInt("HeadlessLevels", std::max(0, PlayerPrefs::GetInt("HeadlessLevels", 0) - 1));
        PlayerPrefs::SetInt("HeadlessAdded", 0);
    }
    SetFirstRun(false);
    Game::GameCancel();
}

} // namespace Tessary::HyperCasual::Glacimel
