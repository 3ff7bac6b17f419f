// The game's sound: one music channel and one effect channel, owned by the shell's
// AudioManager and obeying the player's sound switch (Settings.Sound).
//
// Index
//   AudioManager          the singleton: PlaySFX, ChangeMusic, Match, HandlePauseGameMusic
//   AudioEffects          the interface sounds of the audio table (button, result, claim)
//   AudioAnimationEvents  animation-event target that plays a clip as an effect
//   SfxTag                the landing sound a candy object carries
//
// The volumes of both channels always follow the last of: the sound switch applied by
// Match, or the publisher SDK's pause request around its full-screen ads. Every static
// operation of AudioManager needs a live instance; without one it logs the exception
// "There is no AudioManager in scene" and does nothing.
#pragma once

#include <functional>
#include <string_view>

#include "engine/audio/audio.h"
#include "engine/core/core.h"

namespace eng {
class Animator;
}

namespace Tessary::HyperCasual {

class AudioManager : public eng::Behaviour {
public:
    // The two channels, set with the scene. Awake makes any left unset (the music one a
    // loop of the synthesised "music" clip) and destroys what it made in OnDestroy.
    eng::SourceHandle _musicSource;
    eng::SourceHandle _sfxSource;

    // With sound on, plays clip once on the effect channel over whatever plays there, at
    // the channel's volume times volumeScale.
    static void PlaySFX(const eng::AudioClip& clip, float volumeScale = 1.0f);
    // Sets the music clip and starts it when sound is on. The clip already playing is
    // left running rather than restarted.
    static void ChangeMusic(const eng::AudioClip& clip);
    // Applies the sound switch: volumes 1 (on) or 0 (off); music paused when off,
    // resumed (or started) when on.
    static void Match();
    // The SDK's request: true silences both channels and pauses the music; false is Match.
    static void HandlePauseGameMusic(bool shouldPauseMusic);

    // The live instance; nullptr when none.
    static AudioManager* Instance() { return _instance.get(); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    // The instance, or nullptr after logging the missing-instance exception.
    static AudioManager* Require();

    static inline eng::Ref<AudioManager> _instance;
    int musicRequests_ = 0;
    bool primary_ = false;
    // The channels Awake made; only these are destroyed, whatever the fields hold later.
    eng::SourceHandle ownMusic_;
    eng::SourceHandle ownSfx_;
};

// Interface sounds from the audio table (DataFiles.AudioData), through AudioManager.PlaySFX.
class AudioEffects {
public:
    static void PlayButtonPress();
    // Win when won, Lose otherwise.
    static void PlayResult(bool won);
    static void PlayClaim();
    // The clip of one audio-table field ("ButtonPress", "Win2", "Next", "Done", "CapPop"…):
    // the clip the table names, or the field's standard clip when the table leaves it empty.
    static eng::AudioClip TableClip(std::string_view field);
};

// A target for animation events: plays a clip as an effect.
class AudioAnimationEvents : public eng::Behaviour {
public:
    void PlaySound(const eng::AudioClip& clip);
    // An animation-event callback that plays clip through the AudioAnimationEvents on the
    // animator's object (nothing when it has none).
    static std::function<void(eng::Animator&)> SoundEvent(eng::AudioClip clip);
};

// Marks a candy object and carries its landing sound. Display copies remove the tag so
// they stay silent.
class SfxTag : public eng::Behaviour {
public:
    eng::AudioClip _audio;
    const eng::AudioClip& Audio() const { return _audio; }
};

} // namespace Tessary::HyperCasual
