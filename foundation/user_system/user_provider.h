// The user-provider contract and the optional services a provider may also implement.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/task.h"
#include "foundation/user_system/records.h"

namespace Tessary::UserSystem {

// The contract that Instance starts and the User, Login, Register and Link calls forward to.
// Optional services are separate interfaces that a provider inherits beside this one.
class IUserProvider {
public:
    virtual ~IUserProvider() = default;
    virtual bool IsLoggedIn() const = 0;
    // Returned by value, so changing the result does not change the provider's user.
    virtual UserProfile CurrentUser() const = 0;
    // A false result makes Instance::CompleteSetup stop before it announces readiness.
    virtual eng::Task<bool> Init() = 0;
    virtual eng::Task<void> Logout() = 0;
    virtual eng::Task<bool> SetRawData(std::string json) = 0;
    // For the Email key, the token is the email, Providers::Separator and the password joined
    // together.
    virtual eng::Task<bool> Link(std::string linkKey, std::string linkToken) = 0;
    virtual eng::Task<bool> LinkLogin(std::string linkKey, std::string linkToken) = 0;
    virtual eng::Task<UserInfo> GetUserInfo(std::string userId) = 0;
    virtual eng::Task<UserMeta> GetUserMeta(std::string userId) = 0;
    virtual eng::Task<bool> SetRawDataFor(std::string userId, std::string json) = 0;
    virtual eng::Task<void> Refresh() = 0;

    // Serialises a record with the JSON record serializer and stores it as the document.
    template <class T>
    eng::Task<bool> SetUserData(const T& newUserData) {
        // The record is serialised before the call returns, so the reference need not outlive it.
        return SetRawData(eng::JsonUtility::ToJson(newUserData));
    }
};

// Thrown when a provider lacks an optional service.
class NotImplementedError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

namespace Inventory {
// Found at run time by a dynamic_cast from IUserProvider, so a provider offers it simply by
// deriving from it publicly.
class IInventory {
public:
    virtual ~IInventory() = default;
    // An empty optional is treated as an empty list when items are added or removed.
    virtual eng::Task<std::optional<std::vector<InventoryItem>>> GetInventory(std::string userId) = 0;
    // Callers pass the whole updated list, not just the change.
    virtual eng::Task<bool> SaveInventory(std::string userId, std::vector<InventoryItem> items) = 0;
};
} // namespace Inventory

namespace Friends {
class IFriends {
public:
    virtual ~IFriends() = default;
    virtual eng::Task<std::optional<std::vector<std::string>>> GetFriends(std::string userId) = 0;
    // Saves one user's side only; Friends::AddFriend calls it once for each of the two users.
    virtual eng::Task<bool> SaveFriends(std::string userId, std::vector<std::string> items) = 0;
};
} // namespace Friends

namespace Alerts {
class IAlerts {
public:
    virtual ~IAlerts() = default;
    virtual eng::Task<std::optional<std::vector<Alert>>> GetAlerts(std::string userId) = 0;
    // Takes the full list, as SaveInventory does.
    virtual eng::Task<bool> SaveAlerts(std::string userId, std::vector<Alert> alerts) = 0;
};
} // namespace Alerts

namespace Chat {
class IChat {
public:
    virtual ~IChat() = default;
    virtual eng::Task<std::optional<std::vector<ChatMessage>>> GetChat(std::string userId, std::string friendId) = 0;
    virtual eng::Task<bool> SaveChat(std::string userId, std::string friendId, std::vector<ChatMessage> messages) = 0;
};
} // namespace Chat

} // namespace Tessary::UserSystem
