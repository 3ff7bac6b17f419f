/*
 * Sends game events to the analytics package and starts that package at launch. The event methods
 * share the _isOn switch, put the user id into the payload and hand it to
 * OutsideServices::Analytics(). Instance runs the set-up: it looks at the login state, registers
 * for the next login or logout, and finishes after a delay. A set-up met while the switch is off
 * is remembered in _setupSkipped, so that SetIsOn can run it later.
 */
#include "services/analytics/analytics_handler.h"

#include <cmath>

#include "foundation/user_system/user_system.h"
#include "services/outside_services.h"

namespace Tessary::Analytics {

using Services::OutsideServices;

// Builds a new object on each call, so callers can add keys without affecting later events. UserID
// is present even before SetUser has run.
Values AnalyticsHandler::UserData() {
    Values v = Values::object();
    v["UserID"] = _userId;
    return v;
}

void AnalyticsHandler::SetIsOn(bool on) {
    _isOn = on;
    // _isOn has to be stored before this point, because Setup reads it to choose its path. If no
    // instance is found the flag stays set, and a later call can try again.
    if (Instance::_setupSkipped) {
        if (Instance* inst = Instance::SafeSingleton<Instance>::Instance()) inst->Setup();
    }
}

void AnalyticsHandler::Validate() { Instance::Touch(); }

void AnalyticsHandler::SetUser(const std::string& userId) {
    // Kept even while events are off, so events sent after the switch is turned on carry the right
    // user.
    _userId = userId;
    if (_isOn) OutsideServices::Analytics().SetUserId(userId);
}

void AnalyticsHandler::SessionStarted() {
    if (!_isOn) return;
    OutsideServices::Analytics().GameStart(UserData());
}

void AnalyticsHandler::SessionEnded() {
    if (!_isOn) return;
    OutsideServices::Analytics().GameOver(_userId, UserData());
}

void AnalyticsHandler::LevelStarted(int levelNumber, const Values&) {
    if (!_isOn) return;
    OutsideServices::Analytics().LevelStart(levelNumber, UserData());
}

void AnalyticsHandler::LevelCompleted(int levelNumber, const Values&) {
    if (!_isOn) return;
    OutsideServices::Analytics().LevelComplete(levelNumber, UserData());
}

void AnalyticsHandler::LevelFail(int levelNumber, const Values&) {
    if (!_isOn) return;
    OutsideServices::Analytics().LevelFail(levelNumber, UserData());
}

void AnalyticsHandler::Transaction(const std::string& itemId, const std::string& currency, float price) {
    if (!_isOn) return;
    OutsideServices::Analytics().Transaction(itemId, currency, price, UserData());
}

namespace {
// "AddResource" and "LoseResource" carry the same five values.
Values ResourceValues(const std::string& currencyName, float amount, const std::string& itemId, const std::string& itemType) {
    // No user id is added here, because CustomEvent merges these values into UserData().
    Values v = Values::object();
    v["CurrencyName"] = currencyName;
    v["ActionType"] = "Source";
    v["Amount"] = sdk::JsonFloat(amount);
    v["ItemType"] = itemType;
    v["ItemId"] = itemId;
    return v;
}
} // namespace

void AnalyticsHandler::AddResourceEvent(const std::string& currencyName, float amount, const std::string& itemId,
                                        const std::string& itemType) {
    if (!_isOn) return;
    CustomEvent("AddResource", ResourceValues(currencyName, amount, itemId, itemType));
}

void AnalyticsHandler::LoseResourceEvent(const std::string& currencyName, float amount, const std::string& itemId,
                                         const std::string& itemType) {
    if (!_isOn) return;
    CustomEvent("LoseResource", ResourceValues(currencyName, amount, itemId, itemType));
}

void AnalyticsHandler::ItemClicked(const std::string& itemId, bool isPremium) {
    if (!_isOn) return;
    OutsideServices::Analytics().StoreItemClick(itemId, isPremium, UserData());
}

void AnalyticsHandler::GainItem(const std::string& itemId, float amount, const std::string& context,
                                const std::string& itemType, bool isPremium) {
    if (!_isOn) return;
    // isPremium reaches the package only through this payload, as the currency kind passed below
    // is Soft either way. context goes the other way: it is an argument only and has no key here.
    Values v = UserData();
    v["ItemId"] = itemId;
    v["IsPremium"] = isPremium;
    v["Amount"] = sdk::JsonFloat(amount);
    v["ItemType"] = itemType;
    OutsideServices::Analytics().ItemAcquired(sdk::CurrencyKind::Soft, itemId, amount, context, v);
}

void AnalyticsHandler::SpendItem(const std::string& itemId, float amount, const std::string& context,
                                 const std::string& itemType, bool isPremium) {
    if (!_isOn) return;
    Values v = UserData();
    v["ItemId"] = itemId;
    v["IsPremium"] = isPremium;
    v["Amount"] = sdk::JsonFloat(amount);
    v["ItemType"] = itemType;
    OutsideServices::Analytics().ItemSpent(sdk::CurrencyKind::Soft, itemId, amount, context, v);
}

void AnalyticsHandler::AchievementStep(const std::string& achievementId, float step, float total) {
    if (!_isOn) return;
    Values v = UserData();
    v["AchievementId"] = achievementId;
    v["Step"] = sdk::JsonFloat(step);
    v["Total"] = sdk::JsonFloat(total);
    // The package takes a whole step, so the value is rounded to the nearest integer, halves away
    // from zero: 2.5 is sent as 3. The Step value in the payload comes from the unrounded number.
    OutsideServices::Analytics().AchievementStep(achievementId, static_cast<int>(std::lround(step)), v);
}

void AnalyticsHandler::AchievementComplete(const std::string& achievementId) {
    if (!_isOn) return;
    Values v = UserData();
    v["AchievementId"] = achievementId;
    OutsideServices::Analytics().AchievementUnlocked(achievementId, v);
}

void AnalyticsHandler::CustomEvent(const std::string& eventName, const Values& data) {
    if (!_isOn) return;
    Values v = UserData();
    // Data that is not an object, such as a JSON null, adds nothing, and the event still goes out
    // with the user data.
    if (data.is_object())
        for (auto it = data.begin(); it != data.end(); ++it)
            if (!v.contains(it.key())) v[it.key()] = it.value();
    OutsideServices::Analytics().CustomEvent(eventName, v);
}

// Restores the switch and the id only; the set-up state has its own reset in
// Instance::ResetForTests.
void AnalyticsHandler::ResetForTests() {
    _isOn = true;
    _userId.clear();
}

// ---------------------------------------------------------------- Instance

bool Instance::WasInitialized() { return ReadyForClients(); }

eng::Task<void> Instance::WaitForReadyAsync() { return WaitForClients(); }

// The quit flags of both base templates are static, so without this a value left by one test would
// carry over into the next.
void Instance::ResetForTests() {
    _setupSkipped = false;
    ManagerBase<Instance>::_wantsToQuit = false;
    SafeSingleton<Instance>::_wantsToQuit = false;
    _instance.reset();
}

// With events off, only the base set-up runs and the skip is recorded. Otherwise a logged-in user
// is passed on at once, or a login callback is registered. Both of these cases go on to
// FinishSetup, so the package's start does not wait for a login.
void Instance::Setup() {
    if (!AnalyticsHandler::IsOn()) {
        _setupSkipped = true;
        BaseSetup();
        return;
    }
    // Cleared so that later SetIsOn calls do not run the set-up a second time.
    _setupSkipped = false;
    if (UserSystem::User::IsLoggedIn()) {
        SubscribeLogout();
        AnalyticsHandler::SetUser(UserSystem::User::CurrentUser().UserId);
    } else {
        SubscribeLogin();
    }
    (void)FinishSetup(eng::Ref<Instance>(this));
}

eng::Task<void> Instance::FinishSetup(eng::Ref<Instance> self) {
    co_await eng::Delay{150};
    // The manager may have been destroyed during the delay. In that case neither the package start
    // nor the base set-up takes place.
    if (!self) co_return;
    OutsideServices::Analytics().InitializeOnStartup();
    OutsideServices::Analytics().ResumeInitialization();
    self->BaseSetup();
}

void Instance::SubscribeLogin() {
    // A nonzero id means a callback is already registered, so repeated calls add no second one.
    // The callback tests its Ref before use because the event can fire after this object is gone.
    if (loginId_) return;
    eng::Ref<Instance> self(this);
    loginId_ = UserSystem::Events::AddOnLogin([self] {
        if (self) self->OnLogin();
    });
}

void Instance::SubscribeLogout() {
    if (logoutId_) return;
    eng::Ref<Instance> self(this);
    logoutId_ = UserSystem::Events::AddOnLogout([self] {
        if (self) self->OnLogout();
    });
}

// Swaps the login callback for the logout one. Zeroing loginId_ is what lets SubscribeLogin
// register again after a later logout. If the user does not count as logged in yet, the login
// callback stays registered.
void Instance::OnLogin() {
    if (UserSystem::User::IsLoggedIn()) {
        UserSystem::Events::RemoveOnLogin(loginId_);
        loginId_ = 0;
        SubscribeLogout();
    }
    AnalyticsHandler::SetUser(UserSystem::User::CurrentUser().UserId);
}

// The reverse swap of OnLogin. _userId is left alone, so it keeps the last id until the next
// SetUser.
void Instance::OnLogout() {
    if (!UserSystem::User::IsLoggedIn()) {
        UserSystem::Events::RemoveOnLogout(logoutId_);
        logoutId_ = 0;
        SubscribeLogin();
    }
}

// Removes whichever callback is still registered; an id of 0 means there is none.
void Instance::OnDestroy() {
    if (loginId_) UserSystem::Events::RemoveOnLogin(loginId_);
    if (logoutId_) UserSystem::Events::RemoveOnLogout(logoutId_);
    loginId_ = logoutId_ = 0;
}

} // namespace Tessary::Analytics
