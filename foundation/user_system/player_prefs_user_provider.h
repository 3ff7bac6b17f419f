// The local user provider: one user kept in the key-value store under "UserSystem:" keys.
#pragma once

#include <string>

#include "foundation/user_system/user_provider.h"

namespace Tessary::UserSystem {

class PlayerPrefs_UserProvider : public IUserProvider {
public:
    static constexpr const char* KeyUserId = "UserSystem:UserID";
    static constexpr const char* KeyEmail = "UserSystem:UserProfile:Email";
    static constexpr const char* KeyPassword = "UserSystem:UserProfile:Password";
    static constexpr const char* KeyDisplayName = "UserSystem:UserProfile:DisplayName";
    static constexpr const char* KeyMeta = "UserSystem:UserMeta";
    static constexpr const char* KeyPlatform = "UserSystem:UserMeta:Platform";
    static constexpr const char* KeyLinked = "UserSystem:UserMeta:Linked";
    static constexpr const char* KeyJoinTime = "UserSystem:UserMeta:JoinTime";
    static constexpr const char* KeyLastLogin = "UserSystem:UserMeta:LastLogin";
    static constexpr const char* KeyPingTime = "UserSystem:UserMeta:PingTime";
    static constexpr const char* KeyUserData = "UserSystem:UserData";
    static constexpr const char* KeyLinkToken = "UserSystem:LinkToken";

    bool IsLoggedIn() const override { return loggedIn_; }
    UserProfile CurrentUser() const override { return current_; }
    eng::Task<bool> Init() override;
    eng::Task<void> Logout() override;
    eng::Task<bool> SetRawData(std::string json) override;
    eng::Task<bool> Link(std::string linkKey, std::string linkToken) override;
    eng::Task<bool> LinkLogin(std::string linkKey, std::string linkToken) override;
    eng::Task<UserInfo> GetUserInfo(std::string userId) override;
    eng::Task<UserMeta> GetUserMeta(std::string userId) override;
    eng::Task<bool> SetRawDataFor(std::string userId, std::string json) override;
    eng::Task<void> Refresh() override;

    // Logs the stored user in, if there is one.
    void Login();
    // Creates a new user, replacing any stored one, and logs it in.
    void Register();
    // Deletes the stored user's keys without touching the logged-in state.
    void Delete();

    // The per-provider key: "UserSystem:UserMeta:Linked:<i>".
    static std::string LinkedKey(int index);

private:
    UserMeta LoadMeta() const;
    void SaveMeta(const UserMeta& meta);
    void SaveProfile();
    void SaveUserData();
    void DeleteKeys();

    UserProfile current_;
    bool loggedIn_ = false;
};

} // namespace Tessary::UserSystem
