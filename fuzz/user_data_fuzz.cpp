// The user system's stored values: the user-data document and the account's dates and
// platform, as hand edits or damage can leave them. Input lines: document, join time,
// last login, ping time, platform.
//   - A document reads as a record or fails with JsonError, nothing else; what it reads
//     writes back to text that reads as the same record.
//   - A date either reads (and then prints back to the text it came from, or to one that
//     reads as the same date) or reads as "not set"; after Validate every date is set.
//   - A platform name is one of the known names or "Unknown".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/user_system/records.h"

namespace US = Tessary::UserSystem;

namespace {

// What a game would keep in the document: numbers, texts, flags and lists.
struct Probe {
    int32_t Coins = 0;
    std::string Name;
    bool Music = true;
    std::vector<std::string> Owned;
    bool operator==(const Probe&) const = default;
};
ENG_SERIALIZABLE(Probe, Coins, Name, Music, Owned)

std::vector<std::string> Lines(std::string_view text, size_t count) {
    std::vector<std::string> out;
    while (out.size() + 1 < count) {
        const size_t nl = text.find('\n');
        if (nl == std::string_view::npos) break;
        out.emplace_back(text.substr(0, nl));
        text.remove_prefix(nl + 1);
    }
    out.emplace_back(text);
    out.resize(count);
    return out;
}

eng::DateTime ReadDate(const std::string& text) {
    const auto d = eng::DateTime::ParseExact(text, US::UserMeta::DATE_FORMAT);
    if (!d) return {};
    // Printed and read again it is the same date.
    const auto again = eng::DateTime::ParseExact(d->Format(US::UserMeta::DATE_FORMAT), US::UserMeta::DATE_FORMAT);
    if (!again || again->ToEpochSeconds() != d->ToEpochSeconds()) std::abort();
    return *d;
}

} // namespace


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> f = Lines(std::string_view(reinterpret_cast<const char*>(data), size), 5);

    US::UserProfile profile;
    profile.UserDataJson = f[0];
    try {
        const Probe read = profile.GetUserData<Probe>();
        if (eng::JsonUtility::FromJson<Probe>(eng::JsonUtility::ToJson(read)) != read) std::abort();
    } catch (const eng::JsonError&) {
        // The only failure a damaged document may give.
    }
    (void)profile.ToString();

    US::UserMeta meta;
    meta.JoinTime = ReadDate(f[1]);
    meta.LastLogin = ReadDate(f[2]);
    meta.PingTime = ReadDate(f[3]);
    meta.platform = US::Platform(f[4]);
    const std::string name = meta.platform->ToString();
    if (name != f[4] && name != US::Platform::Unknown) std::abort();
    meta.Validate({"PlayerPrefs"});
    if (!US::UserMeta::IsSet(meta.JoinTime) || !US::UserMeta::IsSet(meta.LastLogin) || !US::UserMeta::IsSet(meta.PingTime))
        std::abort();
    (void)meta.ToString();
    return 0;
}
