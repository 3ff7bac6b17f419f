/*
 * Plays music and sound effects through two audio sources held by one AudioManager. The static
 * calls reach it through Require, which logs and answers null when there is none. Match brings
 * both sources in line with the sound setting, and the publisher SDK's pause requests end there
 * too. AudioEffects finds clips through the audio table and AudioClips, and AudioAnimationEvents
 * plays clips from animations.
 */
#include "services/audio/audio_manager.h"

#include <exception>
#include <string>

#include "engine/anim/animator.h"
#include "services/audio/audio_clips.h"
#include "services/sdk/publisher_music.h"
#include "template/data/data_files.h"
#include "template/save/save_data.h"

namespace Tessary::HyperCasual {

AudioManager* AudioManager::Require() {
    if (AudioManager* m = _instance.get())
        return m;
    eng::Debug::LogException("There is no AudioManager in scene");
    return nullptr;
}

void AudioManager::Awake() {
    // Another manager already holds the slot, so this one removes itself. It returns before
    // primary_ is set, and OnDestroy relies on that to leave the first manager's subscription and
    // sources alone.
    if (_instance && _instance.get() != this) {
        SetEnabled(false);
        eng::Object::Destroy(gameObject());
        return;
    }
    _instance = this;
    primary_ = true;
    musicRequests_ = sdk::MusicRequests::Subscribe([](bool pause) { HandlePauseGameMusic(pause); });

    // Waits for a background synthesis that is still running, so that later sounds find the set
    // ready.
    AudioClips::Build();
    // A source that is already valid is kept. Only one created here is also stored in ownMusic_,
    // so OnDestroy destroys no source that came from elsewhere.
    if (!eng::Audio::IsValid(_musicSource)) {
        _musicSource = ownMusic_ = eng::Audio::CreateSource({.clip = AudioClips::Get("music"), .loop = true});
    }
    if (!eng::Audio::IsValid(_sfxSource)) {
        _sfxSource = ownSfx_ = eng::Audio::CreateSource({});
    }
}

void AudioManager::OnDestroy() {
    if (!primary_)
        return;
    sdk::MusicRequests::Unsubscribe(musicRequests_);
    eng::Audio::DestroySource(ownMusic_); // an invalid handle is ignored
    eng::Audio::DestroySource(ownSfx_);
    if (_instance.get() == this)
        _instance.reset();
}

void AudioManager::PlaySFX(const eng::AudioClip& clip, float volumeScale) {
    AudioManager* m = Require();
    // A null clip, which AudioClips::Get gives for an unknown name, ends here without a sound.
    if (!m || !Settings::Sound() || !clip)
        return;
    eng::Audio::PlayOneShot(m->_sfxSource, clip, volumeScale);
}

void AudioManager::ChangeMusic(const eng::AudioClip& clip) {
    AudioManager* m = Require();
    if (!m)
        return;
    // Compared before SetClip, because afterwards the two would match in every case.
    const bool same = eng::Audio::GetClip(m->_musicSource) == clip;
    eng::Audio::SetClip(m->_musicSource, clip);
    if (!Settings::Sound())
        return;
    // Asking again for the current track does not restart it. A paused one stays paused, so a call
    // during an ad does not bring the music back early.
    if (same && (eng::Audio::IsPlaying(m->_musicSource) || eng::Audio::IsPaused(m->_musicSource)))
        return;
    eng::Audio::Play(m->_musicSource);
}

void AudioManager::Match() {
    AudioManager* m = Require();
    if (!m)
        return;
    const bool on = Settings::Sound();
    const float volume = on ? 1.0f : 0.0f;
    eng::Audio::SetVolume(m->_musicSource, volume);
    eng::Audio::SetVolume(m->_sfxSource, volume);
    // Only the music is paused; the effects source is just muted.
    if (!on) {
        eng::Audio::Pause(m->_musicSource);
        return;
    }
    // Resume where the music was held; start it only when it is not running at all, so
    // an ad or a switch toggle never restarts the track from the top.
    if (eng::Audio::IsPaused(m->_musicSource))
        eng::Audio::UnPause(m->_musicSource);
    else if (!eng::Audio::IsPlaying(m->_musicSource))
        eng::Audio::Play(m->_musicSource);
}

void AudioManager::HandlePauseGameMusic(bool shouldPauseMusic) {
    // The end of a pause goes through Match instead of simply restoring the volume, so music stays
    // off for a player who has switched sound off. With sound on, Match resumes the track paused
    // below.
    if (!shouldPauseMusic) {
        Match();
        return;
    }
    AudioManager* m = Require();
    if (!m)
        return;
    eng::Audio::SetVolume(m->_musicSource, 0.0f);
    eng::Audio::SetVolume(m->_sfxSource, 0.0f);
    eng::Audio::Pause(m->_musicSource);
}

// Looks up the clip name the table gives for field. If the table cannot be read, the entry is
// empty or the field is not listed, name stays empty and field itself goes to AudioClips::Get,
// which knows the same fields: Lose then gives the clip lose.
eng::AudioClip AudioEffects::TableClip(std::string_view field) {
    using Template::DataFiles;
    std::string name;
    try {
        const Template::AudioData& a = DataFiles::AudioData();
        if (field == "ButtonPress")
            name = a.ButtonPress;
        else if (field == "Win")
            name = a.Win;
        else if (field == "Win2")
            name = a.Win2;
        else if (field == "Lose")
            name = a.Lose;
        else if (field == "Claim")
            name = a.Claim;
        else if (field == "Next")
            name = a.Next;
        else if (field == "Woosh")
            name = a.Woosh;
        else if (field == "Done")
            name = a.Done;
        else if (field == "CapPop")
            name = a.CapPop;
    } catch (const std::exception& e) {
        // The start-up validation reports a broken table; a sound must never stop a tap.
        static bool logged = false;
        // The flag is static, so a table that keeps failing is logged once per run and not on each
        // sound.
        if (!logged)
            eng::Debug::LogError(std::string("AudioEffects: ") + e.what());
        logged = true;
    }
    return AudioClips::Get(name.empty() ? field : std::string_view(name));
}

void AudioEffects::PlayButtonPress() {
    AudioManager::PlaySFX(TableClip("ButtonPress"));
}
void AudioEffects::PlayResult(bool won) {
    AudioManager::PlaySFX(TableClip(won ? "Win" : "Lose"));
}
void AudioEffects::PlayClaim() {
    AudioManager::PlaySFX(TableClip("Claim"));
}

void AudioAnimationEvents::PlaySound(const eng::AudioClip& clip) {
    AudioManager::PlaySFX(clip);
}

std::function<void(eng::Animator&)> AudioAnimationEvents::SoundEvent(eng::AudioClip clip) {
    // The function keeps its own clip, so it can be stored and called later. An animator without
    // an AudioAnimationEvents component plays nothing.
    return [clip = std::move(clip)](eng::Animator& animator) {
        if (auto* events = animator.GetComponent<AudioAnimationEvents>())
            events->PlaySound(clip);
    };
}

} // namespace Tessary::HyperCasual
