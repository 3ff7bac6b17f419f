/*
 * Synthesises the game's sounds once and finds them by name. A single Registry holds the finished
 * set, the future of a set still being made, and the names already warned about. BuildInBackground
 * fills the future, Build turns it into the finished set, and Get calls Build before each lookup.
 */
#include "services/audio/audio_clips.h"

#include <future>
#include <optional>
#include <set>
#include <string>

#include "engine/audio/synth/synth.h"
#include "engine/core/between_frames.h"
#include "engine/core/debug.h"

namespace Tessary::HyperCasual {

namespace {

struct Registry {
    std::optional<eng::synth::ClipSet> set;
    std::future<eng::synth::ClipSet> pending;
    std::set<std::string, std::less<>> warned;
};
Registry& R() {
    static Registry r;
    return r;
}

// The audio table's fields and the synthesised clip each stands for.
struct FieldName {
    std::string_view field;
    std::string_view clip;
};
constexpr FieldName kFields[] = {
    {"ButtonPress", "button"}, {"Win", "win"},    {"Win2", "win"},  {"Lose", "lose"},      {"Claim", "claim"},
    {"Next", "next"},          {"Woosh", "next"}, {"Done", "done"}, {"CapPop", "cap_pop"},
};

} // namespace

void AudioClips::Build(int sampleRate) {
    Registry& r = R();
    if (r.set)
        return;
    if (r.pending.valid()) {
        // Waits for the worker and leaves the future invalid, so from here on set alone marks the
        // work as done. The sampleRate of this call is not used, as the rate was fixed when the
        // job started.
        r.set = r.pending.get();
        return;
    }
    r.set = eng::synth::SynthesizeClipSet(sampleRate > 0 ? sampleRate : eng::Audio::sampleRate());
}

void AudioClips::BuildInBackground(int sampleRate) {
    Registry& r = R();
    if (r.set || r.pending.valid())
        return;
    // Read on the calling thread, so the worker needs nothing but this number.
    const int rate = sampleRate > 0 ? sampleRate : eng::Audio::sampleRate();
    // Without threads the set is made when the first sound asks for it.
    constexpr auto policy = eng::kThreads ? std::launch::async : std::launch::deferred;
    r.pending = std::async(policy, [rate] { return eng::synth::SynthesizeClipSet(rate); });
}

bool AudioClips::built() {
    return R().set.has_value();
}

eng::AudioClip AudioClips::Get(std::string_view name) {
    if (name.empty())
        return {};
    Build();
    Registry& r = R();
    // A name outside the table is used as it is: Woosh becomes next, while pour stays pour.
    std::string_view clipName = name;
    for (const FieldName& f : kFields)
        if (f.field == name)
            clipName = f.clip;
    if (eng::AudioClip clip = r.set->Find(clipName))
        return clip;
    if (r.warned.find(name) == r.warned.end()) {
        r.warned.emplace(name);
        eng::Debug::LogWarning("AudioClips: no sound named \"" + std::string(name) + "\"");
    }
    return {};
}

void AudioClips::Reset() {
    if (R().pending.valid())
        R().pending.wait();
    R().pending = {};
    R().set.reset();
    R().warned.clear();
}

} // namespace Tessary::HyperCasual
