// The audio service: source and voice bookkeeping on the main thread, commands to the mixer.
//
// The main thread is the authority on what plays: Stop, Pause and Play change its view at
// once, and the mixer follows through the command queue. The only news flowing back is
// "voice v, generation g, reached its end" and positions, both through atomics.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <thread>

#include <fmt/format.h>

#include "engine/audio/audio.h"
#include "engine/audio/detail/mixer.h"
#include "engine/core/debug.h"

namespace eng {

namespace {

using detail::Command;
using detail::CommandType;
using detail::kNoSource;

// One playing sound. The generation tells successive sounds in the same slot apart, so a handle or
// an end report from an earlier one no longer matches.
struct VoiceSlot {
    AudioClip clip;             // keeps the samples alive while the mixer may read them
    uint32_t generation = 0;
    uint64_t serial = 0;        // start order, for stealing the oldest one-shot
    uint16_t owner = kNoSource;
    bool inUse = false;
    bool oneShot = false;
    uint64_t startFrame = 0;
};

// One source as the main thread sees it. The generation outlives the slot's reuse and starts at 1,
// since Get rejects 0. A voice index may still be set after the sound has ended, so it has to be
// checked together with voiceGeneration, as MainLive does.
struct SourceSlot {
    AudioClip clip;
    uint32_t generation = 1;
    bool alive = false;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    bool paused = false;        // a source-wide pause is in effect
    int voice = -1;             // the voice playing `clip`, -1 when stopped
    uint32_t voiceGeneration = 0;
    uint64_t startFrame = 0;    // where the next Play starts
};

// A clip no longer wanted here whose samples the mixer may still be reading. With sequence 42 it
// is kept until applied() reports 42 or more.
struct Retired {
    AudioClip clip;
    uint64_t sequence = 0;      // released once the mixer has applied this command
};

struct System {
    std::unique_ptr<AudioDevice> device;
    std::unique_ptr<detail::Mixer> mixer;
    std::array<VoiceSlot, Audio::kMaxVoices> voices{};
    std::array<SourceSlot, Audio::kMaxSources> sources{};
    std::vector<Retired> retired;
    uint32_t nextGeneration = 1;
    uint64_t nextSerial = 1;
    float masterVolume = 1.0f;
    bool paused = false;
    bool warnedSteal = false;
    bool warnedQueue = false;
};

std::unique_ptr<System> g;

// Brings the system up on first use, so a call made before Init, or after Shutdown, starts it with
// Init's default arguments.
System& Sys() {
    if (!g) Audio::Init();
    return *g;
}

// Returns the command's sequence number, or 0 if it could not be queued. The caller may block for
// about 200 ms when a device thread is not making room; the error is logged once per system.
uint64_t Push(const Command& c) {
    System& s = Sys();
    uint64_t seq = s.mixer->Push(c);
    if (seq != 0) return seq;
    if (!s.device->threaded()) {
        // Nobody else consumes: apply what is queued here and retry.
        s.mixer->ApplyCommands();
        return s.mixer->Push(c);
    }
    // The device thread drains the queue every callback; wait a little for room.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (seq == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        seq = s.mixer->Push(c);
    }
    if (seq == 0 && !s.warnedQueue) {
        s.warnedQueue = true;
        Debug::LogError("Audio: the mixer stopped taking commands; audio may go out of step");
    }
    return seq;
}

// Takes over the clip reference when a voice is stopped. UINT64_MAX stands in for a failed push,
// so such a clip is held until the system is shut down.
void Retire(AudioClip clip, uint64_t sequence) {
    if (!clip) return;
    // A command that never reached the mixer leaves the clip possibly in use: keep it.
    Sys().retired.push_back({std::move(clip), sequence == 0 ? UINT64_MAX : sequence});
}

void ReleaseRetired() {
    System& s = Sys();
    const uint64_t applied = s.mixer->applied();
    std::erase_if(s.retired, [applied](const Retired& r) { return r.sequence <= applied; });
}

// Turns a handle into its slot, or null if the index is out of range or the source has been
// destroyed, even when the slot has since been given to a new source.
SourceSlot* Get(SourceHandle h) {
    System& s = Sys();
    if (h.index >= static_cast<uint32_t>(Audio::kMaxSources) || h.generation == 0) return nullptr;
    SourceSlot& slot = s.sources[h.index];
    return slot.alive && slot.generation == h.generation ? &slot : nullptr;
}

// True while this very sound is still playing or queued. The mixer's end report is checked too, so
// a finished voice counts as dead before Reclaim has freed its slot.
bool Live(int v, uint32_t generation) {
    System& s = Sys();
    if (v < 0 || v >= Audio::kMaxVoices) return false;
    const VoiceSlot& slot = s.voices[static_cast<size_t>(v)];
    return slot.inUse && slot.generation == generation && s.mixer->endedGeneration(v) != generation;
}

// Frees a voice slot. `stop`: the mixer is still playing it and must be told.
void FreeVoice(int v, bool stop) {
    System& s = Sys();
    VoiceSlot& slot = s.voices[static_cast<size_t>(v)];
    if (!slot.inUse) return;
    if (!slot.oneShot && slot.owner != kNoSource) {
        SourceSlot& src = s.sources[slot.owner];
        // The owner forgets the voice here, so a source's voice index does not go on pointing at a
        // slot that is handed to another sound.
        if (src.voice == v) src.voice = -1;
    }
    slot.inUse = false;
    if (stop) {
        Command c;
        c.type = CommandType::StopVoice;
        c.voice = static_cast<uint16_t>(v);
        // The stop is pushed first because its sequence number decides how long the clip must be
        // kept.
        Retire(std::move(slot.clip), Push(c));
    }
    slot.clip = AudioClip();
}

// Voices that reached their end on their own: the mixer has dropped them already.
void Reclaim() {
    System& s = Sys();
    for (int v = 0; v < Audio::kMaxVoices; ++v) {
        const VoiceSlot& slot = s.voices[static_cast<size_t>(v)];
        // The generations must match: an end report left from the slot's previous sound must not
        // free the one playing now.
        if (slot.inUse && s.mixer->endedGeneration(v) == slot.generation) FreeVoice(v, false);
    }
}

// Finds a slot in three steps: a free one, then one whose sound has ended, then the one-shot with
// the lowest serial. Voices playing a source's own clip are not taken, so the result is -1 when
// they fill every slot. The slot is not marked as used until StartVoice fills it.
int AllocVoice() {
    System& s = Sys();
    auto findFree = [&] {
        for (int v = 0; v < Audio::kMaxVoices; ++v)
            if (!s.voices[static_cast<size_t>(v)].inUse) return v;
        return -1;
    };
    int v = findFree();
    if (v >= 0) return v;
    Reclaim();
    if ((v = findFree()) >= 0) return v;
    int oldest = -1;
    for (int i = 0; i < Audio::kMaxVoices; ++i) {
        const VoiceSlot& slot = s.voices[static_cast<size_t>(i)];
        if (slot.oneShot && (oldest < 0 || slot.serial < s.voices[static_cast<size_t>(oldest)].serial)) oldest = i;
    }
    if (!s.warnedSteal) {
        s.warnedSteal = true;
        Debug::LogWarning(fmt::format("Audio: all {} voices busy; stealing the oldest one-shot", Audio::kMaxVoices));
    }
    if (oldest >= 0) FreeVoice(oldest, true);
    return oldest;
}

uint32_t StartVoice(int v, const AudioClip& clip, uint16_t owner, bool oneShot, float gain, bool loop, uint64_t frame) {
    System& s = Sys();
    VoiceSlot& slot = s.voices[static_cast<size_t>(v)];
    uint32_t generation = s.nextGeneration++;
    // Skips 0 when the counter wraps, so no started voice carries generation 0.
    if (generation == 0) generation = s.nextGeneration++;
    // The slot takes its own reference to the clip before the raw pointer goes to the mixer, so
    // the samples outlive any change to the source's clip.
    slot = VoiceSlot{clip, generation, s.nextSerial++, owner, true, oneShot, frame};
    Command c;
    c.type = CommandType::Play;
    c.voice = static_cast<uint16_t>(v);
    c.generation = generation;
    c.clip = clip.raw();
    c.source = owner;
    c.gain = gain;
    c.flag = loop;
    c.frame = frame;
    Push(c);
    return generation;
}

// Sends volume, pitch and mute together, whichever of them changed, so the mixer gets the slot's
// full current values each time.
void SendSourceParams(uint32_t index, const SourceSlot& slot) {
    Command c;
    c.type = CommandType::SourceParams;
    c.source = static_cast<uint16_t>(index);
    c.gain = slot.volume;
    c.pitch = slot.pitch;
    c.flag = slot.mute;
    Push(c);
}

void SendSourceCommand(CommandType type, uint32_t index) {
    Command c;
    c.type = type;
    c.source = static_cast<uint16_t>(index);
    Push(c);
}

void SendMaster() {
    Command c;
    c.type = CommandType::Master;
    c.gain = Sys().masterVolume;
    c.flag = Sys().paused;
    Push(c);
}

// Stops every voice of a source (its clip and its one-shots) with one command.
void StopSourceVoices(uint32_t index) {
    System& s = Sys();
    Command c;
    c.type = CommandType::StopSource;
    c.source = static_cast<uint16_t>(index);
    // One command covers all the source's voices, so their clips share its sequence number and
    // become releasable together.
    const uint64_t seq = Push(c);
    for (auto& slot : s.voices) {
        if (!slot.inUse || slot.owner != index) continue;
        slot.inUse = false;
        Retire(std::move(slot.clip), seq);
        slot.clip = AudioClip();
    }
    s.sources[index].voice = -1;
}

bool MainLive(const SourceSlot& slot) { return slot.voice >= 0 && Live(slot.voice, slot.voiceGeneration); }

uint64_t FrameAt(const AudioClip& clip, float seconds) {
    // Written as a negated comparison so that NaN ends up at 0 along with zero and negative times.
    // Otherwise 0.5 s at 44100 Hz gives frame 22050, and a time past the end is capped at the
    // clip's sample count.
    if (!clip || !(seconds > 0.0f)) return 0;
    const double f = std::floor(static_cast<double>(seconds) * clip.frequency());
    return std::min<uint64_t>(static_cast<uint64_t>(f), clip.samples());
}

} // namespace

// A running system is shut down first, which invalidates its sources and voices. If the device
// cannot be opened a null device takes its place, so false means no sound, not an unusable
// service.
bool Audio::Init(std::unique_ptr<AudioDevice> device, const AudioDeviceDesc& desc) {
    if (g) Shutdown();
    g = std::make_unique<System>();
    bool ok = true;
    if (!device) device = std::make_unique<NullAudioDevice>();
    if (!device->Open(desc)) {
        Debug::LogWarning(fmt::format("Audio: could not open the {} device; continuing without sound", device->name()));
        ok = false;
        device = std::make_unique<NullAudioDevice>();
        device->Open(desc);
    }
    g->device = std::move(device);
    // The device is opened before this because the mixer needs its sample rate, and started after
    // it because it is handed the mixer.
    g->mixer = std::make_unique<detail::Mixer>(g->device->sampleRate());
    g->retired.reserve(256);
    g->device->Start(g->mixer.get());
    return ok;
}

void Audio::Shutdown() {
    if (!g) return;
    // The device is stopped before the reset, which destroys the mixer it was started with and the
    // clips that mixer reads from.
    g->device->Stop();
    g->device->Close();
    g.reset();
}

bool Audio::initialized() { return g != nullptr; }

// Needs calling regularly, as retired clips are released nowhere else. Pump goes first so that
// ends and applied commands it brings about are picked up in the same call. A delta of 90 s counts
// as 60, a negative or non-finite one as 0.
void Audio::Update(double unscaledDeltaSeconds) {
    System& s = Sys();
    const double dt = std::isfinite(unscaledDeltaSeconds) ? std::clamp(unscaledDeltaSeconds, 0.0, 60.0) : 0.0;
    s.device->Pump(dt);
    Reclaim();
    ReleaseRetired();
}

std::string_view Audio::deviceName() { return Sys().device->name(); }
int Audio::sampleRate() { return Sys().device->sampleRate(); }
AudioDevice* Audio::device() { return Sys().device.get(); }

SourceHandle Audio::CreateSource(const SourceDesc& desc) {
    System& s = Sys();
    for (uint32_t i = 0; i < static_cast<uint32_t>(kMaxSources); ++i) {
        SourceSlot& slot = s.sources[i];
        if (slot.alive) continue;
        const uint32_t generation = slot.generation;
        slot = SourceSlot{};
        // The generation is carried over the reset, otherwise handles to a former source in this
        // slot could match again.
        slot.generation = generation;
        slot.alive = true;
        slot.clip = desc.clip;
        slot.volume = std::clamp(desc.volume, 0.0f, 1.0f);
        slot.pitch = std::clamp(desc.pitch, 0.05f, 4.0f);
        slot.loop = desc.loop;
        slot.mute = desc.mute;
        // The parameters are sent even when they are defaults, since the same index may have been
        // used with other values before.
        SendSourceParams(i, slot);
        return {i, generation};
    }
    Debug::LogError(fmt::format("Audio: more than {} sources", kMaxSources));
    return {};
}

void Audio::DestroySource(SourceHandle h) {
    SourceSlot* slot = Get(h);
    if (!slot) return;
    // Ends the one-shots started through this source as well as its own clip.
    StopSourceVoices(h.index);
    slot->alive = false;
    slot->clip = AudioClip();
    if (++slot->generation == 0) slot->generation = 1;
}

bool Audio::IsValid(SourceHandle h) { return Get(h) != nullptr; }

void Audio::SetClip(SourceHandle h, const AudioClip& clip) {
    SourceSlot* slot = Get(h);
    // Setting the same clip again leaves it playing. A different clip stops the source's own
    // voice, but its one-shots play on, and the start position returns to 0 because it was meant
    // for the old clip.
    if (!slot || slot->clip == clip) return;
    if (slot->voice >= 0) FreeVoice(slot->voice, true);
    slot->clip = clip;
    slot->startFrame = 0;
}

AudioClip Audio::GetClip(SourceHandle h) {
    SourceSlot* slot = Get(h);
    return slot ? slot->clip : AudioClip();
}

void Audio::SetVolume(SourceHandle h, float volume) {
    if (SourceSlot* slot = Get(h)) {
        slot->volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
        SendSourceParams(h.index, *slot);
    }
}
float Audio::GetVolume(SourceHandle h) {
    SourceSlot* slot = Get(h);
    return slot ? slot->volume : 0.0f;
}

void Audio::SetPitch(SourceHandle h, float pitch) {
    if (SourceSlot* slot = Get(h)) {
        slot->pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.05f, 4.0f) : 1.0f;
        SendSourceParams(h.index, *slot);
    }
}
float Audio::GetPitch(SourceHandle h) {
    SourceSlot* slot = Get(h);
    return slot ? slot->pitch : 1.0f;
}

void Audio::SetLoop(SourceHandle h, bool loop) {
    SourceSlot* slot = Get(h);
    if (!slot) return;
    slot->loop = loop;
    // The stored flag serves the next Play; a voice already playing was started with the old value
    // and has to be told.
    if (MainLive(*slot)) {
        Command c;
        c.type = CommandType::SetVoiceLoop;
        c.voice = static_cast<uint16_t>(slot->voice);
        c.flag = loop;
        Push(c);
    }
}
bool Audio::GetLoop(SourceHandle h) {
    SourceSlot* slot = Get(h);
    return slot && slot->loop;
}

void Audio::SetMute(SourceHandle h, bool mute) {
    if (SourceSlot* slot = Get(h)) {
        slot->mute = mute;
        SendSourceParams(h.index, *slot);
    }
}
bool Audio::GetMute(SourceHandle h) {
    SourceSlot* slot = Get(h);
    return slot && slot->mute;
}

// Restarts the source's clip and lifts a pause, leaving its one-shots playing. If there is no clip
// or no voice can be had, the source simply stays stopped.
void Audio::Play(SourceHandle h) {
    SourceSlot* slot = Get(h);
    if (!slot) return;
    if (slot->voice >= 0) FreeVoice(slot->voice, true);
    if (slot->paused) {
        slot->paused = false;
        SendSourceCommand(CommandType::ResumeSource, h.index);
    }
    const uint64_t start = slot->startFrame;
    // The start position is used up by one Play: after SetTime(2) and Play the clip starts at 2 s,
    // and a second Play starts at 0.
    slot->startFrame = 0;
    if (!slot->clip) return;
    const int v = AllocVoice();
    if (v < 0) return;
    slot->voice = v;
    slot->voiceGeneration = StartVoice(v, slot->clip, static_cast<uint16_t>(h.index), false, 1.0f, slot->loop, start);
}

// The pause belongs to the source, not to a voice, so it can be set while nothing plays; IsPaused
// still answers false then, because it also asks for a live voice.
void Audio::Pause(SourceHandle h) {
    SourceSlot* slot = Get(h);
    if (!slot || slot->paused) return;
    slot->paused = true;
    SendSourceCommand(CommandType::PauseSource, h.index);
}

void Audio::UnPause(SourceHandle h) {
    SourceSlot* slot = Get(h);
    if (!slot || !slot->paused) return;
    slot->paused = false;
    SendSourceCommand(CommandType::ResumeSource, h.index);
}

void Audio::Stop(SourceHandle h) {
    SourceSlot* slot = Get(h);
    if (!slot) return;
    StopSourceVoices(h.index);
    slot->paused = false;
    slot->startFrame = 0;
}

bool Audio::IsPlaying(SourceHandle h) {
    SourceSlot* slot = Get(h);
    // The global pause is not looked at, so a source still counts as playing while SetPaused(true)
    // is in effect.
    return slot && !slot->paused && MainLive(*slot);
}

bool Audio::IsPaused(SourceHandle h) {
    SourceSlot* slot = Get(h);
    return slot && slot->paused && MainLive(*slot);
}

float Audio::GetTime(SourceHandle h) {
    SourceSlot* slot = Get(h);
    if (!slot || !slot->clip) return 0.0f;
    uint64_t frame = slot->startFrame;
    if (MainLive(*slot)) {
        const VoiceSlot& v = Sys().voices[static_cast<size_t>(slot->voice)];
        // Holds the generation in the upper bits and the frame in the lower ones. Just 24 bits of
        // the generation are compared, so 0x01000002 is matched as 2.
        const uint64_t status = Sys().mixer->status(slot->voice);
        // Until the mixer has started this instance, it is where it was told to start.
        frame = (status >> detail::kStatusFrameBits) == (slot->voiceGeneration & 0xFFFFFFu)
                    ? (status & detail::kStatusFrameMask)
                    : v.startFrame;
    }
    return static_cast<float>(static_cast<double>(frame) / slot->clip.frequency());
}

void Audio::SetTime(SourceHandle h, float seconds) {
    SourceSlot* slot = Get(h);
    if (!slot || !slot->clip) return;
    const uint64_t frame = FrameAt(slot->clip, seconds);
    if (MainLive(*slot)) {
        Command c;
        c.type = CommandType::SeekVoice;
        c.voice = static_cast<uint16_t>(slot->voice);
        c.frame = frame;
        Push(c);
        // GetTime falls back on this value until the mixer has started the voice, so it has to
        // follow the seek.
        Sys().voices[static_cast<size_t>(slot->voice)].startFrame = frame;
    } else {
        slot->startFrame = frame;
    }
}

// Plays over whatever the source is doing, without touching its own voice. A handle that is not
// valid still gives a sound, just one without an owner that stopping a source will not reach. The
// scale may boost up to 4 times.
VoiceHandle Audio::PlayOneShot(SourceHandle h, const AudioClip& clip, float volumeScale) {
    if (!clip) return {};
    const SourceSlot* slot = Get(h);
    const int v = AllocVoice();
    if (v < 0) return {};
    const float gain = std::isfinite(volumeScale) ? std::clamp(volumeScale, 0.0f, 4.0f) : 0.0f;
    const uint16_t owner = slot ? static_cast<uint16_t>(h.index) : kNoSource;
    return {static_cast<uint32_t>(v), StartVoice(v, clip, owner, true, gain, false, 0)};
}

VoiceHandle Audio::PlayClip(const AudioClip& clip, float volume) { return PlayOneShot({}, clip, volume); }

bool Audio::IsPlaying(VoiceHandle voice) { return Live(static_cast<int>(voice.index), voice.generation); }

void Audio::Stop(VoiceHandle voice) {
    // A handle whose sound has ended does nothing here, even if its slot now plays another sound.
    if (Live(static_cast<int>(voice.index), voice.generation)) FreeVoice(static_cast<int>(voice.index), true);
}

void Audio::SetMasterVolume(float volume) {
    Sys().masterVolume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    SendMaster();
}
float Audio::GetMasterVolume() { return Sys().masterVolume; }

void Audio::SetPaused(bool paused) {
    Sys().paused = paused;
    SendMaster();
}
bool Audio::GetPaused() { return Sys().paused; }

void Audio::StopAll() {
    System& s = Sys();
    Command c;
    c.type = CommandType::StopAll;
    // As with a single source, one sequence number covers all the clips stopped here. Start
    // positions set with SetTime are kept, unlike in Stop for a source.
    const uint64_t seq = Push(c);
    for (auto& slot : s.voices) {
        if (!slot.inUse) continue;
        slot.inUse = false;
        Retire(std::move(slot.clip), seq);
        slot.clip = AudioClip();
    }
    for (auto& src : s.sources) {
        src.voice = -1;
        src.paused = false;
    }
}

int Audio::ActiveVoiceCount() {
    // Finished voices are freed first, as they would otherwise be counted until the next Update.
    Reclaim();
    int n = 0;
    for (const auto& slot : Sys().voices) n += slot.inUse ? 1 : 0;
    return n;
}

} // namespace eng
