// User-system records: profile, account facts, platform names, provider names and the
// optional services' records. All are plain values, copied on assignment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/json.h"

namespace Tessary::UserSystem {

// An immutable platform name compared by name (ordinal). An absent name is distinct
// from every real platform; it equals only empty text.
class Platform {
public:
    static constexpr const char* Unknown = "Unknown";
    static constexpr const char* Editor = "Editor";
    static constexpr const char* Windows = "Windows";
    static constexpr const char* Linux = "Linux";
    static constexpr const char* WebGL = "WebGL";
    static constexpr const char* Mac = "Mac";
    static constexpr const char* iOS = "iOS";
    static constexpr const char* Android = "Android";
    static constexpr const char* PS4 = "PS4";
    static constexpr const char* XboxOne = "XboxOne";
    static constexpr const char* tvOS = "tvOS";
    static constexpr const char* Switch = "Switch";
    static constexpr const char* Lumin = "Lumin";
    static constexpr const char* Stadia = "Stadia";

    // The running platform.
    Platform();
    // Keeps `name` when it is one of the known names other than "Unknown"; else "Unknown".
    explicit Platform(const std::string& name);
    // A platform with no name at all (what an unset field holds).
    static Platform Absent();

    const std::optional<std::string>& Value() const { return name_; }
    std::string ToString() const { return name_.value_or(""); }
    size_t Hash() const;

    bool operator==(const Platform& other) const;
    bool operator==(const std::string& text) const;

private:
    struct AbsentTag {};
    explicit Platform(AbsentTag) {}
    std::optional<std::string> name_;
};

struct ProviderData {
    std::string UserId, ProviderName, DisplayName, Email, Icon;
    std::string ToString() const;
};

struct UserMeta {
    static constexpr const char* DATE_FORMAT = "yyyy-MM-dd_HH:mm:ss";

    std::optional<Platform> platform;                // `Platform`; absent when never set
    std::optional<std::vector<std::string>> Providers;
    std::optional<std::vector<ProviderData>> ProvidersData;
    eng::DateTime JoinTime;                          // year below 2000 = not set
    eng::DateTime LastLogin;
    eng::DateTime PingTime;

    void Validate(const std::vector<std::string>& providers);
    bool HasProvider(const std::string& provider) const;
    void MarkLoginTime();
    void Ping();
    std::string ToString() const;
    static bool IsSet(const eng::DateTime& d) { return d.year >= 2000; }
};

class UserInfo {
public:
    std::string UserId;
    std::string DisplayName;

    std::optional<std::string> GetRawData() const { return UserDataJson; }
    template <class T>
    T GetUserData() const {
        return _FromJson<T>(UserDataJson);
    }
    template <class T>
    static T _FromJson(const std::optional<std::string>& json) {
        if (!json || json->empty()) return T{};
        return eng::JsonUtility::FromJson<T>(*json);
    }
    std::string ToString() const;

    std::optional<std::string> UserDataJson; // protected in spirit: set by providers
};

class UserProfile {
public:
    std::string UserId;
    std::string Email;
    std::string Password;
    std::string DisplayName;
    UserMeta userMeta; // `UserMeta`
    std::optional<std::string> UserDataJson;

    std::optional<std::string> GetRawData() const { return UserDataJson; }
    template <class T>
    T GetUserData() const {
        return UserInfo::_FromJson<T>(UserDataJson);
    }
    std::string ToString() const;
};

// Provider names and the separator that joins the parts of a link token.
struct Providers {
    static constexpr const char* Apple = "Apple";
    static constexpr const char* Email = "Email";
    static constexpr const char* Facebook = "Facebook";
    static constexpr const char* Google = "Google";
    static constexpr const char* PlayerPrefs = "PlayerPrefs";
    // Every provider an account can be linked to, so the most a stored list can hold.
    static constexpr const char* All[] = {Apple, Email, Facebook, Google, PlayerPrefs};
    static constexpr const char* Separator = "--**--**--";
    static inline std::string Provider;
};

namespace Inventory {
struct InventoryItem {
    std::string ID;
    int32_t Amount = 0;
    std::string ToString() const;
};
} // namespace Inventory

namespace Alerts {
struct Alert {
    std::string Orgin; // the sending user's id
    std::string Key;
    std::string Data;
    std::string Time;  // "yyyyMMddHHmmssfff" local time
    std::string ToString() const;
    bool operator==(const Alert&) const = default;
};
} // namespace Alerts

namespace Chat {
struct ChatMessage {
    std::string Sender;
    std::string Message;
    bool Read = false;
    std::string Date;
    std::string ToString() const;
};
} // namespace Chat

} // namespace Tessary::UserSystem
