/*
 * Builds, compares and prints the user-system records. Platform turns the running platform or a
 * stored name into one of a fixed set of names, and UserMeta::Validate uses it to fill gaps in
 * account facts without overwriting what is already set. The ToString methods pass their labelled
 * fields to one shared formatter.
 */
#include "foundation/user_system/records.h"

#include <algorithm>
#include <array>
#include <functional>

#include "engine/core/application.h"

namespace Tessary::UserSystem {

namespace {
// Unknown is left out because the name constructor falls back to it anyway. The array size must
// match the list: a shorter list would leave null pointers that the string comparison there cannot
// take.
constexpr std::array<const char*, 13> kKnown = {Platform::Editor,  Platform::Windows, Platform::Linux, Platform::WebGL,
                                                 Platform::Mac,     Platform::iOS,     Platform::Android, Platform::PS4,
                                                 Platform::XboxOne, Platform::tvOS,    Platform::Switch, Platform::Lumin,
                                                 Platform::Stadia};

// Joins label and value pairs for display, so {"ID", "a"} and {"Amount", "3"} give "ID: a, Amount:
// 3". Values are not escaped, so the text cannot be parsed back reliably.
std::string Pairs(std::initializer_list<std::pair<const char*, std::string>> pairs) {
    std::string out;
    for (const auto& [label, value] : pairs) {
        if (!out.empty()) out += ", ";
        out += label;
        out += ": ";
        out += value;
    }
    return out;
}
} // namespace

Platform::Platform() {
    switch (eng::Application::platform()) {
    case eng::RuntimePlatform::LinuxEditor: name_ = Editor; break;
    case eng::RuntimePlatform::LinuxPlayer: name_ = Linux; break;
    default: name_ = Unknown; break;
    }
}

Platform::Platform(const std::string& name) : name_(Unknown) {
    for (const char* k : kKnown)
        if (name == k) name_ = name;
}

Platform Platform::Absent() { return Platform(AbsentTag{}); }

// An absent name hashes to 0; equal names hash equally, in step with operator==.
size_t Platform::Hash() const { return name_ ? std::hash<std::string>{}(*name_) : 0; }

bool Platform::operator==(const Platform& other) const {
    // Identity comes first, so an absent platform equals itself, while two separate absent objects
    // compare unequal on the next line.
    if (this == &other) return true;
    if (!name_ || !other.name_) return false;
    return *name_ == *other.name_;
}

bool Platform::operator==(const std::string& text) const {
    if (!name_) return text.empty();
    if (text.empty()) return false;
    return *name_ == text;
}

std::string ProviderData::ToString() const {
    return Pairs({{"UserId", UserId}, {"ProviderName", ProviderName}, {"DisplayName", DisplayName}, {"Email", Email}, {"Icon", Icon}});
}

// Fills only what is missing, so repeated calls keep stored values.
void UserMeta::Validate(const std::vector<std::string>& providers) {
    // The last test is needed because an absent name does not equal "Unknown".
    if (!platform || *platform == std::string(Platform::Unknown) || !platform->Value()) platform = Platform();
    std::vector<std::string> list = Providers.value_or(std::vector<std::string>{});
    if (!ProvidersData) ProvidersData = std::vector<ProviderData>{};
    // Stored providers keep their order and new ones go at the end without duplicates: {Email}
    // plus {Email, PlayerPrefs} gives {Email, PlayerPrefs}.
    for (const auto& p : providers)
        if (std::find(list.begin(), list.end(), p) == list.end()) list.push_back(p);
    Providers = list;
    // One clock reading is shared, so times filled in together are identical.
    const eng::DateTime now = eng::Clock::Now();
    if (!IsSet(JoinTime)) JoinTime = now;
    if (!IsSet(LastLogin)) LastLogin = now;
    if (!IsSet(PingTime)) PingTime = now;
}

bool UserMeta::HasProvider(const std::string& provider) const {
    if (!Providers) return false;
    return std::find(Providers->begin(), Providers->end(), provider) != Providers->end();
}

// A login also counts as a ping, so callers need not call Ping() as well.
void UserMeta::MarkLoginTime() {
    LastLogin = eng::Clock::Now();
    Ping();
}

void UserMeta::Ping() { PingTime = eng::Clock::Now(); }

std::string UserMeta::ToString() const {
    std::string providers;
    if (Providers)
        for (const auto& p : *Providers) providers += (providers.empty() ? "" : ", ") + p;
    return Pairs({{"Platform", platform ? platform->ToString() : std::string()},
                  {"Providers", providers},
                  {"JoinTime", JoinTime.Format(DATE_FORMAT)},
                  {"LastLogin", LastLogin.Format(DATE_FORMAT)},
                  {"PingTime", PingTime.Format(DATE_FORMAT)}});
}

std::string UserInfo::ToString() const {
    // A missing document prints the same as an empty one.
    return Pairs({{"UserId", UserId}, {"DisplayName", DisplayName}, {"UserDataJson", UserDataJson.value_or("")}});
}

std::string UserProfile::ToString() const {
    // The password's value is never written out.
    return Pairs({{"UserId", UserId},
                  {"Email", Email},
                  {"Password", ""},
                  {"DisplayName", DisplayName},
                  {"UserMeta", userMeta.ToString()},
                  {"UserDataJson", UserDataJson.value_or("")}});
}

namespace Inventory {
std::string InventoryItem::ToString() const { return Pairs({{"ID", ID}, {"Amount", std::to_string(Amount)}}); }
} // namespace Inventory
namespace Alerts {
std::string Alert::ToString() const { return Pairs({{"Orgin", Orgin}, {"Key", Key}, {"Data", Data}, {"Time", Time}}); }
} // namespace Alerts
namespace Chat {
std::string ChatMessage::ToString() const {
    return Pairs({{"Sender", Sender}, {"Message", Message}, {"Read", Read ? "True" : "False"}, {"Date", Date}});
}
} // namespace Chat

} // namespace Tessary::UserSystem
