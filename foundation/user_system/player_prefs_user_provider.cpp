/*
 * Keeps a single local user in PlayerPrefs, with current_ as the copy in memory and loggedIn_
 * telling whether it is in use. Init tries Login, which restores a stored user or leaves
 * everything as it was; Register makes a new user and writes all of its parts. SaveProfile,
 * SaveMeta and SaveUserData each write their own group of keys, and DeleteKeys has to know them
 * all, so a key added to one belongs there too. Login and logout events fire last, once the state
 * they announce is in place.
 */
#include "foundation/user_system/player_prefs_user_provider.h"

#include <algorithm>
#include <iterator>
#include <sstream>

#include "engine/core/debug.h"
#include "engine/prefs/prefs.h"
#include "foundation/user_system/secure.h"
#include "foundation/user_system/user_system.h"

namespace Tessary::UserSystem {

using eng::PlayerPrefs;

namespace {

// Missing and unreadable text both give a default DateTime instead of an error; Login uses that on
// JoinTime to tell whether the stored meta is usable.
eng::DateTime ParseDate(const std::string& text) {
    if (text.empty()) return {};
    auto d = eng::DateTime::ParseExact(text, UserMeta::DATE_FORMAT);
    return d ? *d : eng::DateTime{};
}

// Dates are written one by one so that one bad value never stops the others.
void SaveDate(const char* key, const eng::DateTime& date, const char* label) {
    try {
        // A refused write is turned into an exception so that it ends in the same warning as a
        // formatting error.
        if (!PlayerPrefs::SetString(key, date.Format(UserMeta::DATE_FORMAT))) throw std::runtime_error("write failed");
    } catch (const std::exception&) {
        eng::Debug::LogWarning(std::string("Failed to save meta: ") + label);
    }
}

// The stored number of linked providers, held to the providers that exist. A larger (or
// negative) count is damage, such as a hand edit: read whole it would cost minutes and
// gigabytes on every launch, and the next meta save would write the inflated list back.
int StoredLinkedCount() {
    // Taken from the provider table itself, so the limit grows when a provider is added.
    constexpr int kMax = static_cast<int>(std::size(Providers::All));
    const int count = PlayerPrefs::GetInt(PlayerPrefs_UserProvider::KeyLinked, 0);
    if (count >= 0 && count <= kMax) return count;
    eng::Debug::LogError(std::string("UserSystem:: ") + PlayerPrefs_UserProvider::KeyLinked + " holds " +
                         std::to_string(count) + ", more than the " + std::to_string(kMax) +
                         " providers there are; reading at most " + std::to_string(kMax));
    // Reached only for values out of range: -3 gives 0, and anything above kMax gives kMax.
    return count < 0 ? 0 : kMax;
}

// Empty text gives no parts, "a,b" gives two, and "a,,b" keeps the blank in the middle.
std::vector<std::string> Split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::stringstream ss(text);
    std::string part;
    while (std::getline(ss, part, sep)) parts.push_back(part);
    return parts;
}

} // namespace

// LoadMeta, SaveMeta and DeleteKeys all build their keys here; index 2 ends in ":Linked:2".
// Changing the pattern would cut off lists that are already stored.
std::string PlayerPrefs_UserProvider::LinkedKey(int index) {
    return std::string(KeyMeta) + ":Linked:" + std::to_string(index);
}

// The result is true even when no user is stored, so it does not mean that someone is logged in. A
// login event fires before the delay.
eng::Task<bool> PlayerPrefs_UserProvider::Init() {
    // Only the Gregorian calendar is used for the stored dates; the pattern is fixed.
    Login();
    co_await eng::Delay{100};
    co_return true;
}

UserMeta PlayerPrefs_UserProvider::LoadMeta() const {
    UserMeta meta;
    const std::string platform = PlayerPrefs::GetString(KeyPlatform, "");
    meta.platform = Platform(platform);
    const int count = StoredLinkedCount();
    std::vector<std::string> providers;
    for (int i = 0; i < count; ++i) {
        // The list holds no duplicates and no blanks; damage can leave either.
        std::string name = PlayerPrefs::GetString(LinkedKey(i), "");
        // Keeps the first of each name in stored order: A, blank, A, B becomes A, B. A linear
        // search will do, since the count is capped at the number of providers.
        if (!name.empty() && std::find(providers.begin(), providers.end(), name) == providers.end())
            providers.push_back(std::move(name));
    }
    meta.Providers = providers;
    meta.JoinTime = ParseDate(PlayerPrefs::GetString(KeyJoinTime, ""));
    meta.LastLogin = ParseDate(PlayerPrefs::GetString(KeyLastLogin, ""));
    meta.PingTime = ParseDate(PlayerPrefs::GetString(KeyPingTime, ""));
    return meta;
}

void PlayerPrefs_UserProvider::SaveMeta(const UserMeta& meta) {
    PlayerPrefs::SetString(KeyPlatform, meta.platform ? meta.platform->ToString() : std::string());
    // An unset list is stored as a count of 0, just like an empty one, and LoadMeta returns an
    // empty list for both.
    const std::vector<std::string> providers = meta.Providers.value_or(std::vector<std::string>{});
    PlayerPrefs::SetInt(KeyLinked, static_cast<int>(providers.size()));
    for (size_t i = 0; i < providers.size(); ++i) PlayerPrefs::SetString(LinkedKey(static_cast<int>(i)), providers[i]);
    SaveDate(KeyJoinTime, meta.JoinTime, "JoinTime");
    SaveDate(KeyPingTime, meta.PingTime, "PingTime");
    SaveDate(KeyLastLogin, meta.LastLogin, "LastLogin");
}

void PlayerPrefs_UserProvider::SaveProfile() {
    PlayerPrefs::SetString(KeyUserId, current_.UserId);
    PlayerPrefs::SetString(KeyEmail, current_.Email);
    // The local provider keeps no password: the key holds empty text.
    PlayerPrefs::SetString(KeyPassword, "");
    PlayerPrefs::SetString(KeyDisplayName, current_.DisplayName);
}

void PlayerPrefs_UserProvider::SaveUserData() {
    // Pinged before the write so that the time stored below is the fresh one. A failure there only
    // logs a warning, and the user data is still written.
    current_.userMeta.Ping();
    try {
        if (!PlayerPrefs::SetString(KeyPingTime, current_.userMeta.PingTime.Format(UserMeta::DATE_FORMAT)))
            throw std::runtime_error("write failed");
    } catch (const std::exception&) {
        eng::Debug::LogWarning("Failed to save ping time");
    }
    PlayerPrefs::SetString(KeyUserData, current_.UserDataJson.value_or("{}"));
}

void PlayerPrefs_UserProvider::Login() {
    // Makes repeated calls harmless: LinkLogin can call this without a second login event or a new
    // login time.
    if (loggedIn_) return;
    UserProfile profile;
    profile.UserId = PlayerPrefs::GetString(KeyUserId, "");
    profile.Email = PlayerPrefs::GetString(KeyEmail, "");
    profile.Password = PlayerPrefs::GetString(KeyPassword, "");
    profile.DisplayName = PlayerPrefs::GetString(KeyDisplayName, "");
    // An empty id means no user has been registered; current_ and loggedIn_ stay as they are and
    // no event fires.
    if (profile.UserId.empty()) return;

    UserMeta meta = LoadMeta();
    // JoinTime stands for the whole meta. Without it the platform and providers just read are
    // dropped too, and a fresh meta with only the local provider replaces them.
    if (!UserMeta::IsSet(meta.JoinTime)) {
        meta = UserMeta{};
        meta.Validate({Providers::PlayerPrefs});
    } else {
        meta.MarkLoginTime();
    }
    profile.userMeta = meta;
    profile.UserDataJson = PlayerPrefs::GetString(KeyUserData, "{}");
    current_ = profile;
    // Writes back the new login time, or the fresh meta, so the next launch finds it.
    SaveMeta(current_.userMeta);
    // Set before the event so that handlers already see the user as logged in.
    loggedIn_ = true;
    Instance::TriggerLoginEvent();
}

// Does not look at loggedIn_: the new user replaces current_ and the stored profile. The display
// name starts out equal to the generated id.
void PlayerPrefs_UserProvider::Register() {
    UserMeta meta;
    meta.Validate({Providers::PlayerPrefs});
    UserProfile profile;
    profile.UserId = Secure::NewUserId();
    profile.DisplayName = profile.UserId;
    profile.userMeta = meta;
    profile.UserDataJson = "{}";
    current_ = profile;
    SaveProfile();
    SaveMeta(current_.userMeta);
    SaveUserData();
    loggedIn_ = true;
    Instance::TriggerLoginEvent();
}

// The text is stored as given, without being parsed, and replaces the earlier data as a whole.
eng::Task<bool> PlayerPrefs_UserProvider::SetRawData(std::string json) {
    current_.UserDataJson = std::move(json);
    SaveUserData();
    co_return true;
}

eng::Task<bool> PlayerPrefs_UserProvider::Link(std::string linkKey, std::string linkToken) {
    if (!loggedIn_) co_return false;
    // A provider that is already linked is refused, so its stored token hash is not replaced.
    if (current_.userMeta.HasProvider(linkKey)) co_return false;
    std::vector<std::string> providers = current_.userMeta.Providers.value_or(std::vector<std::string>{});
    providers.push_back(linkKey);
    std::string joined;
    // Gives "A,B" for A and B. DeleteKeys splits this list to find the token keys, so a provider
    // name must not contain a comma.
    for (const auto& p : providers) joined += (joined.empty() ? "" : ",") + p;
    PlayerPrefs::SetString(KeyLinkToken, joined);
    // Only the result of HashToken is stored, under a key of its own for each provider.
    PlayerPrefs::SetString(std::string(KeyLinkToken) + ":" + linkKey, Secure::HashToken(linkToken));
    current_.userMeta.Providers = providers;
    co_return true;
}

// Login only restores a stored user and does not register one, so without a stored user Link
// answers false. The strings are taken by value because a coroutine can outlive its caller's
// arguments.
eng::Task<bool> PlayerPrefs_UserProvider::LinkLogin(std::string linkKey, std::string linkToken) {
    Login();
    bool linked = co_await Link(std::move(linkKey), std::move(linkToken));
    co_return linked;
}

void PlayerPrefs_UserProvider::DeleteKeys() {
    PlayerPrefs::DeleteKey(KeyUserId);
    PlayerPrefs::DeleteKey(KeyEmail);
    PlayerPrefs::DeleteKey(KeyPassword);
    PlayerPrefs::DeleteKey(KeyDisplayName);

    PlayerPrefs::DeleteKey(KeyPlatform);
    // Read before KeyLinked is deleted; afterwards the count would be 0 and the entries would stay
    // behind.
    const int count = StoredLinkedCount();
    for (int i = 0; i < count; ++i) PlayerPrefs::DeleteKey(LinkedKey(i));
    PlayerPrefs::DeleteKey(KeyLinked);
    PlayerPrefs::DeleteKey(KeyJoinTime);
    PlayerPrefs::DeleteKey(KeyLastLogin);
    PlayerPrefs::DeleteKey(KeyPingTime);

    // The same order matters here: the list names the token keys, so it goes last.
    for (const auto& name : Split(PlayerPrefs::GetString(KeyLinkToken, ""), ','))
        PlayerPrefs::DeleteKey(std::string(KeyLinkToken) + ":" + name);
    PlayerPrefs::DeleteKey(KeyLinkToken);
    PlayerPrefs::DeleteKey(KeyUserData);
}

void PlayerPrefs_UserProvider::Delete() { DeleteKeys(); }

// Clears the keys and the memory before the event, so handlers find no user.
eng::Task<void> PlayerPrefs_UserProvider::Logout() {
    DeleteKeys();
    current_ = UserProfile{};
    loggedIn_ = false;
    Instance::TriggerLogoutEvent();
    co_return;
}

// Nothing is looked up: the id comes back as both id and display name.
eng::Task<UserInfo> PlayerPrefs_UserProvider::GetUserInfo(std::string userId) {
    UserInfo info;
    info.UserId = userId;
    info.DisplayName = userId;
    co_return info;
}

// Only one user is stored, so the id is ignored; the answer is read from the prefs, not from
// current_.
eng::Task<UserMeta> PlayerPrefs_UserProvider::GetUserMeta(std::string /*userId*/) { co_return LoadMeta(); }

eng::Task<bool> PlayerPrefs_UserProvider::SetRawDataFor(std::string /*userId*/, std::string /*json*/) { co_return false; }

// Replaces only the user data in memory with the stored text; profile and meta stay as they are.
eng::Task<void> PlayerPrefs_UserProvider::Refresh() {
    current_.UserDataJson = PlayerPrefs::GetString(KeyUserData, "{}");
    co_return;
}

} // namespace Tessary::UserSystem
