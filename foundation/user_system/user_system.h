// The user system: one logged-in local user behind a pluggable provider.
//
// Index
//   Instance      the manager ("Tessary_UserSystem"): starts the provider, announces readiness
//   UserProvider  UsePlayerPrefs() selects the local provider
//   Connection    OnReady (runs at once after readiness), Connect, Disconnect
//   Events        OnLogin (runs at once when logged in), OnLogout
//   User          the logged-in user's profile and document
//   Login / Register / Link   local login, registration and linking
//   Inventory / Friends / Alerts   optional services, when the provider offers them
//
// Handler lists are swapped atomically, so subscribing is safe from any thread;
// handlers run on the thread that fires the event.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/standards/manager_base.h"
#include "foundation/user_system/user_provider.h"

namespace Tessary::UserSystem {

// A list of handlers replaced by compare-and-swap on every change.
class HandlerList {
public:
    using Handler = std::function<void()>;
    int Add(Handler h);
    void Remove(int id);
    void Clear();
    bool Empty() const;
    void Invoke() const;

private:
    struct Entry {
        int id;
        Handler fn;
    };
    using List = std::vector<Entry>;
    std::atomic<std::shared_ptr<const List>> list_{std::make_shared<const List>()};
    static std::atomic<int> nextId_;
};

class Instance : public Standards::Managers::ManagerBase<Instance> {
public:
    static inline HandlerList _onReady;
    static inline HandlerList _onLogin;
    static inline HandlerList _onLogout;
    static inline bool _internalReady = false;
    static inline bool _blockProvider = false;

    // Fails with "User Provider is already defined" once set-up has started.
    static void SetUserProvider(std::shared_ptr<IUserProvider> userProvider);
    static bool WasInitialized();
    static eng::Task<void> WaitForReadyAsync();
    static void TriggerLoginEvent();
    static void TriggerLogoutEvent();

    // The selected provider (nullptr when none).
    static const std::shared_ptr<IUserProvider>& Provider() { return UserProvider; }
    // Forgets every static (tests start each world afresh).
    static void ResetForTests();

protected:
    std::string ManagerName() const override { return "UserSystem"; }
    void Setup() override;

    static inline std::shared_ptr<IUserProvider> UserProvider;

private:
    static eng::Task<void> CompleteSetup(eng::Ref<Instance> self, std::shared_ptr<IUserProvider> provider);
    void BaseSetup() { ManagerBase<Instance>::Setup(); }
};

struct UserProvider {
    static inline std::string Provider;
    static void UsePlayerPrefs();
};

struct Connection {
    static int AddOnReady(HandlerList::Handler handler);
    static void RemoveOnReady(int id);
    static void Connect();
    static void Disconnect();
};

struct Events {
    static int AddOnLogin(HandlerList::Handler handler);
    static void RemoveOnLogin(int id);
    static int AddOnLogout(HandlerList::Handler handler);
    static void RemoveOnLogout(int id);
};

struct User {
    static bool IsLoggedIn();
    static UserProfile CurrentUser();
    template <class T>
    static eng::Task<bool> SetUserData(const T& newUserData) {
        return SetRawData(eng::JsonUtility::ToJson(newUserData));
    }
    static eng::Task<bool> SetRawData(std::string json);
    template <class T>
    static T GetUserData() {
        return CurrentUser().GetUserData<T>();
    }
    static eng::Task<void> Logout();
    static eng::Task<UserInfo> GetUserInfo(std::string userId);
    static eng::Task<UserMeta> GetUserMeta(std::string userId);
    static eng::Task<bool> SetRawDataFor(std::string userId, std::string dataJson);
    static eng::Task<void> Refresh();
};

struct Login {
    // False without a provider; std::bad_cast when it is not the local one.
    static bool PlayerPrefs();
    static eng::Task<bool> Email(const std::string& email, const std::string& password);
};

struct Register {
    static bool PlayerPrefs();
};

struct Link {
    static eng::Task<bool> Email(const std::string& email, const std::string& password);
};

namespace Inventory {
struct Inventory {
    static eng::Task<std::optional<std::vector<InventoryItem>>> GetItems();
    static eng::Task<std::optional<std::vector<InventoryItem>>> GetItems(std::string userId);
    static eng::Task<bool> AddItem(InventoryItem item);
    static eng::Task<bool> AddItem(std::string userId, InventoryItem item);
    static eng::Task<bool> RemoveItem(InventoryItem item);
    static eng::Task<bool> RemoveItem(std::string userId, InventoryItem item);
};
} // namespace Inventory

namespace Friends {
struct Friends {
    static eng::Task<std::optional<std::vector<std::string>>> GetFriends();
    static eng::Task<std::optional<std::vector<std::string>>> GetFriends(std::string userId);
    static eng::Task<bool> AddFriend(std::string friendId);
    static eng::Task<bool> AddFriend(std::string userId, std::string friendId);
    static eng::Task<bool> RemoveFriend(std::string friendId);
    static eng::Task<bool> RemoveFriend(std::string userId, std::string friendId);
};
} // namespace Friends

namespace Alerts {
struct Alerts {
    static eng::Task<std::optional<std::vector<Alert>>> GetAlerts();
    static eng::Task<std::optional<std::vector<Alert>>> GetAlerts(std::string userId);
    static eng::Task<bool> AddAlert(Alert item);
    static eng::Task<bool> AddAlert(std::string userId, Alert item);
    static eng::Task<bool> RemoveAlert(Alert item);
    static eng::Task<bool> RemoveAlert(std::string userId, Alert item);
};
} // namespace Alerts

} // namespace Tessary::UserSystem
