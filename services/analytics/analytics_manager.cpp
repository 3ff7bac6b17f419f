/*
 * Turns game events into calls on the publisher SDK, the analytics package and the crash-report
 * breadcrumbs. Level start, completion and failure go to both the publisher and AnalyticsHandler;
 * the other events go to AnalyticsHandler alone. Levels, settings and daily progress are read at
 * the moment of the call, so when a method is called decides what it reports. PriorityOnly
 * suppresses an event together with its breadcrumb, whereas AnalyticsHandler's own switch leaves
 * the breadcrumbs running.
 */
#include "services/analytics/analytics_manager.h"

#include "engine/prefs/prefs.h"
#include "game/flow.h"
#include "game/order_manager.h"
#include "services/analytics/analytics_handler.h"
#include "services/crash/crash_report_controller.h"
#include "services/outside_services.h"
#include "template/save/save_data.h"

namespace Tessary::HyperCasual {

using Analytics::AnalyticsHandler;
using Analytics::Values;
using Glacimel::Flow;
using Glacimel::OrderManager;
using Services::OutsideServices;

namespace {

std::string MissionName() { return OrderManager::Prefab ? OrderManager::Prefab.name() : std::string(); }
// Used for breadcrumbs, where a missing prefab reads as NULL; the publisher's parameters carry an
// empty name instead.
std::string MissionNameOrNull() { return OrderManager::Prefab ? OrderManager::Prefab.name() : std::string("NULL"); }

// Start, completion and failure all send these keys, so one mission keeps the same name across
// them as long as OrderManager::Prefab does not change in between.
Values ProgressionParams() {
    Values p = Values::object();
    p["missionType"] = "level";
    p["missionName"] = MissionName();
    return p;
}

void Crumb(const std::string& text, const CrashReportController::Params& values = {}) {
    CrashReportController::Send(text, values);
}

// Breadcrumb values are strings, while the event payloads carry real booleans.
const char* TrueFalse(bool v) { return v ? "True" : "False"; }

} // namespace

void AnalyticsManager::Loaded() {
    AnalyticsHandler::SessionStarted();
    Crumb("AnalyticsManager:: Loaded / SessionStarted");
}

void AnalyticsManager::Quit() {
    AnalyticsHandler::SessionEnded();
    Crumb("AnalyticsManager:: Quit / SessionEnded");
}

void AnalyticsManager::LevelStarted() {
    const Values params = ProgressionParams();
    const int level = Flow::AnalyticsLevel();
    // Only level 1 is announced at its start, and again each time it is started. Later levels are
    // announced by LevelCompleted: finishing level 4 sends LevelUp(5), and starting level 5 then
    // sends just MissionStarted.
    if (level == 1) OutsideServices::Publisher().LevelUp(1, params);
    // Works on a copy so that missionStartedType reaches MissionStarted only and stays out of the
    // shared parameters.
    Values started = params;
    started["missionStartedType"] = "new";
    OutsideServices::Publisher().MissionStarted(level, started);
    Crumb("AnalyticsManager:: LevelStarted - MissionStarted",
          {{"levelNumber", std::to_string(level)}, {"missionName", MissionNameOrNull()}});
    AnalyticsHandler::LevelStarted(Flow::AnalyticsLevel());
}

void AnalyticsManager::LevelCompleted() {
    // Has to be read while Flow still answers the level just played. At level 7 this reports 7 as
    // completed and sends LevelUp(8); if Flow had already moved on to 8, the numbers would be 8
    // and 9.
    const int level = Flow::AnalyticsLevel();
    const Values params = ProgressionParams();
    OutsideServices::Publisher().MissionComplete(params);
    Crumb("AnalyticsManager:: LevelCompleted - MissionComplete", {{"missionName", MissionNameOrNull()}});
    AnalyticsHandler::LevelCompleted(level);
    OutsideServices::Publisher().LevelUp(level + 1, params);
}

void AnalyticsManager::LevelFailed() {
    const int level = Flow::AnalyticsLevel();
    // The publisher learns which mission failed from these parameters alone; the level number goes
    // only to the analytics package below.
    OutsideServices::Publisher().MissionFailed(ProgressionParams());
    Crumb("AnalyticsManager:: LevelFailed - MissionFailed", {{"missionName", MissionNameOrNull()}});
    AnalyticsHandler::LevelFail(level);
}

// Reported to the analytics package as a custom event, with no call to the publisher. Like the
// other level events it ignores PriorityOnly.
void AnalyticsManager::LevelCanceled() {
    const int level = Flow::AnalyticsLevel();
    Values v = Values::object();
    v["Level"] = level;
    AnalyticsHandler::CustomEvent("LevelCanceled", v);
    Crumb("AnalyticsManager:: LevelCanceled", {{"Level", std::to_string(level)}});
}

void AnalyticsManager::ChangedHaptics() {
    if (PriorityOnly) return;
    // Call this after the new value is stored, since the setting is read back here. Haptics and
    // sound share the event name SettingsChanged and are told apart by the payload key.
    const bool on = Settings::Haptics();
    Values v = Values::object();
    v["Haptics"] = on;
    AnalyticsHandler::CustomEvent("SettingsChanged", v);
    Crumb("AnalyticsManager:: ChangedHaptics / SettingsChanged", {{"Haptics", TrueFalse(on)}});
}

void AnalyticsManager::ChangedSound() {
    if (PriorityOnly) return;
    const bool on = Settings::Sound();
    Values v = Values::object();
    v["Sound"] = on;
    AnalyticsHandler::CustomEvent("SettingsChanged", v);
    Crumb("AnalyticsManager:: ChangedSound / SettingsChanged", {{"Sound", TrueFalse(on)}});
}

namespace {
// amount is a signed change, and 0 counts as a gain. The sign is kept: ChangedCoins(-50) passes
// -50, not 50, to LoseResourceEvent. The currency name doubles as the item id. Float holds whole
// numbers exactly up to 16,777,216; beyond that the event may be rounded, while the breadcrumb
// keeps the exact integer.
void ChangedCurrency(const char* currency, const char* operation, int amount) {
    if (AnalyticsManager::PriorityOnly) return;
    if (amount >= 0) {
        AnalyticsHandler::AddResourceEvent(currency, static_cast<float>(amount), currency, "Currency");
        Crumb(std::string("AnalyticsManager:: ") + operation + " / AddResourceEvent", {{"amount", std::to_string(amount)}});
    } else {
        AnalyticsHandler::LoseResourceEvent(currency, static_cast<float>(amount), currency, "Currency");
        Crumb(std::string("AnalyticsManager:: ") + operation + " / LoseResourceEvent", {{"amount", std::to_string(amount)}});
    }
}
} // namespace

void AnalyticsManager::ChangedCoins(int amount) { ChangedCurrency("Coins", "ChangedCoins", amount); }
void AnalyticsManager::ChangedGems(int amount) { ChangedCurrency("Gems", "ChangedGems", amount); }

void AnalyticsManager::ClaimDaily() {
    if (PriorityOnly) return;
    // The reported day depends on whether the caller advances the progress before or after this
    // call.
    const int day = Daily::Progress();
    Values v = Values::object();
    v["Day"] = day;
    AnalyticsHandler::CustomEvent("ClaimDaily", v);
    Crumb("AnalyticsManager:: ClaimDaily", {{"Day", std::to_string(day)}});
}

void AnalyticsManager::AdvanceChallenge(const std::string& id, int step, int total) {
    if (PriorityOnly) return;
    AnalyticsHandler::AchievementStep(id, static_cast<float>(step), static_cast<float>(total));
    Crumb("AnalyticsManager:: AdvanceChallenge / AchievementStep",
          {{"id", id}, {"step", std::to_string(step)}, {"total", std::to_string(total)}});
}

void AnalyticsManager::ClaimChallenge(const std::string& id) {
    if (PriorityOnly) return;
    AnalyticsHandler::AchievementComplete(id);
    Crumb("AnalyticsManager:: ClaimChallenge / AchievementComplete", {{"id", id}});
}

void AnalyticsManager::ChangeItem(const std::string& id, int amount, const std::string& context) {
    if (PriorityOnly) return;
    const CrashReportController::Params values{{"id", id}, {"amount", std::to_string(amount)}, {"context", context}};
    // Follows the same sign rule as ChangedCurrency: 0 is sent as a gain, and -2 reaches SpendItem
    // as -2. Both branches report the item as not premium.
    if (amount >= 0) {
        AnalyticsHandler::GainItem(id, static_cast<float>(amount), context, "Items", false);
        Crumb("AnalyticsManager:: ChangeItem / GainItem", values);
    } else {
        AnalyticsHandler::SpendItem(id, static_cast<float>(amount), context, "Items", false);
        Crumb("AnalyticsManager:: ChangeItem / SpendItem", values);
    }
}

void AnalyticsManager::SelectItem(const std::string& id) {
    if (PriorityOnly) return;
    Values v = Values::object();
    v["Id"] = id;
    AnalyticsHandler::CustomEvent("SelectItem", v);
    Crumb("AnalyticsManager:: SelectItem", {{"id", id}});
}

} // namespace Tessary::HyperCasual
