// The analytics library: AnalyticsHandler wraps the analytics package; Instance is the
// manager ("Tessary_Analytics") that starts the package once a user is logged in.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "foundation/standards/manager_base.h"

namespace Tessary::Analytics {

using Values = nlohmann::ordered_json;

class AnalyticsHandler {
public:
    // Switches every analytics-package event; turning it on runs a skipped set-up.
    static bool IsOn() { return _isOn; }
    static void SetIsOn(bool on);
    // Makes sure the analytics manager exists.
    static void Validate();
    static void SetUser(const std::string& userId);

    static void SessionStarted();
    static void SessionEnded();
    // extraData is not forwarded: the package receives only the user data.
    static void LevelStarted(int levelNumber, const Values& extraData = Values::object());
    static void LevelCompleted(int levelNumber, const Values& extraData = Values::object());
    static void LevelFail(int levelNumber, const Values& extraData = Values::object());
    static void Transaction(const std::string& itemId, const std::string& currency, float price);
    static void AddResourceEvent(const std::string& currencyName, float amount, const std::string& itemId, const std::string& itemType);
    static void LoseResourceEvent(const std::string& currencyName, float amount, const std::string& itemId, const std::string& itemType);
    static void ItemClicked(const std::string& itemId, bool isPremium);
    static void GainItem(const std::string& itemId, float amount, const std::string& context, const std::string& itemType, bool isPremium);
    static void SpendItem(const std::string& itemId, float amount, const std::string& context, const std::string& itemType, bool isPremium);
    static void AchievementStep(const std::string& achievementId, float step, float total);
    static void AchievementComplete(const std::string& achievementId);
    // Copies data into the user data without overwriting "UserID", then sends.
    static void CustomEvent(const std::string& eventName, const Values& data);

    static const std::string& UserId() { return _userId; }
    static void ResetForTests();

private:
    static Values UserData();
    static inline bool _isOn = true;
    static inline std::string _userId;
};

class Instance : public Standards::Managers::ManagerBase<Instance> {
public:
    static bool WasInitialized();
    static eng::Task<void> WaitForReadyAsync();
    static inline bool _setupSkipped = false;
    static void ResetForTests();

protected:
    friend class AnalyticsHandler;
    std::string ManagerName() const override { return "Analytics"; }
    void Setup() override;
    void OnDestroy() override;

private:
    static eng::Task<void> FinishSetup(eng::Ref<Instance> self);
    void SubscribeLogin();
    void SubscribeLogout();
    void OnLogin();
    void OnLogout();
    void BaseSetup() { ManagerBase<Instance>::Setup(); }
    int loginId_ = 0;
    int logoutId_ = 0;
};

} // namespace Tessary::Analytics
