// AudioManager: the sound switch, the SDK's pause requests around ads, the singleton, and
// the interface sounds of the audio table.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "services/audio/audio_clips.h"
#include "services/audio/audio_manager.h"
#include "services/sdk/publisher_music.h"
#include "support/game_world.h"
#include "template/data/data_files.h"
#include "template/save/save_data.h"

using namespace Tessary::HyperCasual;

namespace {

// Gives each test a game world plus a running audio engine, with helpers that make a manager and
// move playback forward by hand. The tests drive AudioManager through its static calls or through
// sdk::MusicRequests, then read the outcome from the engine: source volume, play state, play
// position, the number of active voices, or the captured log.
class AudioManagerTest : public testing_support::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        eng::Audio::Init(); // the null device: playback advances with Pump
    }
    // The world comes down while the audio engine is still up, so a manager destroyed with it can
    // still release its sources. The clips are reset last, once nothing plays them.
    void TearDown() override {
        GameWorld::TearDown();
        eng::Audio::Shutdown();
        AudioClips::Reset();
    }
    // The step runs one engine frame, so the manager is settled before a test reads its sources.
    // The game object owns the component: the returned pointer dies with it.
    AudioManager* MakeManager(const char* name = "AudioManager") {
        auto* m = eng::GameObject::Create(name)->AddComponent<AudioManager>();
        eng::Engine::Step();
        return m;
    }
    // Advances playback by seconds of output.
    static void Play(double seconds) { eng::Audio::Update(seconds); }
    // The tests that use this clip only count voices, so which effect it is does not matter to
    // them.
    static eng::AudioClip Blip() { return AudioClips::Get("button"); }
};

TEST_F(AudioManagerTest, EveryOperationWithoutAnInstanceLogsTheMissingManager) {
    // No manager is created here, so each static call has to cope with a null instance. The
    // AudioEffects entry is in the list because the interface sounds go through AudioManager as
    // well.
    const std::vector<std::function<void()>> calls = {
        [] { AudioManager::PlaySFX(AudioClips::Get("win")); },
        [] { AudioManager::ChangeMusic(AudioClips::Get("music")); },
        [] { AudioManager::Match(); },
        [] { AudioManager::HandlePauseGameMusic(true); },
        [] { AudioManager::HandlePauseGameMusic(false); },
        [] { AudioEffects::PlayButtonPress(); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        // Without clearing, the message logged by call 0 would also satisfy the checks for every
        // later call.
        log.clear();
        calls[i]();
        EXPECT_TRUE(Logged("Exception: There is no AudioManager in scene")) << "call " << i;
    }
    EXPECT_EQ(eng::Audio::ActiveVoiceCount(), 0);
}

TEST_F(AudioManagerTest, SoundOffPlaysNoEffectAndSetsMusicWithoutStartingIt) {
    // The switch goes off before the manager exists, so the manager never sees it on.
    Settings::ChangeSound(false);
    AudioManager* m = MakeManager();
    AudioManager::Match();

    AudioManager::PlaySFX(Blip());
    EXPECT_EQ(eng::Audio::ActiveVoiceCount(), 0);

    const eng::AudioClip win = AudioClips::Get("win");
    AudioManager::ChangeMusic(win);
    // The new track is assigned even while sound is off. Only starting it is held back, so the
    // source already holds the right clip if sound comes on later.
    EXPECT_EQ(eng::Audio::GetClip(m->_musicSource), win);
    EXPECT_FALSE(eng::Audio::IsPlaying(m->_musicSource));
}

TEST_F(AudioManagerTest, SoundOnOverlapsEffectsAndStartsMusic) {
    AudioManager* m = MakeManager();
    AudioManager::PlaySFX(Blip());
    AudioManager::PlaySFX(Blip());
    // The same clip played twice gives two voices, so a new effect does not cut off the one before
    // it. The count is taken before the music starts, which leaves only effects in it.
    EXPECT_EQ(eng::Audio::ActiveVoiceCount(), 2);

    AudioManager::ChangeMusic(AudioClips::Get("music"));
    EXPECT_TRUE(eng::Audio::IsPlaying(m->_musicSource));
    EXPECT_EQ(eng::Audio::GetVolume(m->_sfxSource), 1.0f);
}

TEST_F(AudioManagerTest, ChangingToTheTrackAlreadyPlayingDoesNotRestartIt) {
    AudioManager* m = MakeManager();
    AudioManager::Match(); // starts the scene's music loop
    // Moves the play position away from zero. A restart would then show up as a time smaller than
    // the one saved in before.
    Play(2.0);
    const float before = eng::Audio::GetTime(m->_musicSource);
    AudioManager::ChangeMusic(eng::Audio::GetClip(m->_musicSource));
    EXPECT_GE(eng::Audio::GetTime(m->_musicSource), before);
}

TEST_F(AudioManagerTest, ResumeAfterAnAdRestoresVolumesAndContinuesTheMusicWhereItWas) {
    AudioManager* m = MakeManager();
    AudioManager::Match();
    Play(3.0);

    // The request goes through the subscription rather than a direct call to the manager, so this
    // also proves that the manager listens.
    sdk::MusicRequests::Raise(true); // the ad starts
    EXPECT_EQ(eng::Audio::GetVolume(m->_musicSource), 0.0f);
    EXPECT_EQ(eng::Audio::GetVolume(m->_sfxSource), 0.0f);
    EXPECT_TRUE(eng::Audio::IsPaused(m->_musicSource));
    const float held = eng::Audio::GetTime(m->_musicSource);
    // Five more seconds of output must leave the position at held. Muting alone would not be
    // enough, as a silent track would still run on.
    Play(5.0);
    EXPECT_FLOAT_EQ(eng::Audio::GetTime(m->_musicSource), held);

    sdk::MusicRequests::Raise(false); // the ad ends
    EXPECT_EQ(eng::Audio::GetVolume(m->_musicSource), 1.0f);
    EXPECT_EQ(eng::Audio::GetVolume(m->_sfxSource), 1.0f);
    EXPECT_TRUE(eng::Audio::IsPlaying(m->_musicSource));
    // The small margin lets the resume step back a little. A restart would land near 0, far below
    // the roughly 3 seconds played before the ad.
    EXPECT_GE(eng::Audio::GetTime(m->_musicSource), held - 0.05f) << "music restarted from the top";
}

TEST_F(AudioManagerTest, ResumeAfterAnAdKeepsMusicOffWhenTheSwitchIsOff) {
    Settings::ChangeSound(false);
    AudioManager* m = MakeManager();
    AudioManager::Match();
    sdk::MusicRequests::Raise(true);
    // The end of an ad must consult the sound switch instead of blindly setting volumes back to 1,
    // or a player who muted the game would hear it after the first ad.
    sdk::MusicRequests::Raise(false);
    EXPECT_EQ(eng::Audio::GetVolume(m->_musicSource), 0.0f);
    EXPECT_EQ(eng::Audio::GetVolume(m->_sfxSource), 0.0f);
    EXPECT_FALSE(eng::Audio::IsPlaying(m->_musicSource));
}

TEST_F(AudioManagerTest, MatchFollowsTheSwitchBothWays) {
    AudioManager* m = MakeManager();
    AudioManager::Match();
    EXPECT_TRUE(eng::Audio::IsPlaying(m->_musicSource));

    Settings::ChangeSound(false);
    // The setting is changed first and Match then applies it to the sources. Nothing is asserted
    // between the two calls, so the test does not rely on the change taking effect by itself.
    AudioManager::Match();
    EXPECT_FALSE(eng::Audio::IsPlaying(m->_musicSource));
    EXPECT_EQ(eng::Audio::GetVolume(m->_musicSource), 0.0f);

    Settings::ChangeSound(true);
    AudioManager::Match();
    EXPECT_TRUE(eng::Audio::IsPlaying(m->_musicSource));
    EXPECT_EQ(eng::Audio::GetVolume(m->_musicSource), 1.0f);
}

TEST_F(AudioManagerTest, SecondManagerDestroysItsObjectAndTheFirstStays) {
    AudioManager* first = MakeManager("First");
    // An eng::Ref compares equal to nullptr once its object is destroyed, which a raw pointer
    // could not show.
    eng::Ref<eng::GameObject> second = eng::GameObject::Create("Second");
    second->AddComponent<AudioManager>();
    eng::Engine::Step();
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(AudioManager::Instance(), first);
    // One subscriber means the rejected manager left no handler behind. A leftover would react to
    // ad requests on behalf of a destroyed object.
    EXPECT_EQ(sdk::MusicRequests::SubscriberCount(), 1);
}

TEST_F(AudioManagerTest, DestroyedManagerUnsubscribesAndFreesItsChannels) {
    AudioManager* m = MakeManager();
    // The handle is copied out first because m must not be read after the step below has destroyed
    // its object.
    const eng::SourceHandle music = m->_musicSource;
    eng::Object::Destroy(m->gameObject());
    eng::Engine::Step();
    EXPECT_EQ(AudioManager::Instance(), nullptr);
    EXPECT_EQ(sdk::MusicRequests::SubscriberCount(), 0);
    EXPECT_FALSE(eng::Audio::IsValid(music));
}

TEST_F(AudioManagerTest, ChannelsSetWithTheSceneAreUsedAndKept) {
    // This source is made by the test, not by the manager, and that ownership decides who frees it
    // at the end.
    const eng::SourceHandle sfx = eng::Audio::CreateSource({});
    eng::GameObject* go = nullptr;
    AudioManager* m = nullptr;
    {
        eng::ActivationBatch scene; // as a scene build: fields first, then Awake
        go = eng::GameObject::Create("AudioManager");
        m = go->AddComponent<AudioManager>();
        m->_sfxSource = sfx;
    }
    eng::Engine::Step();
    EXPECT_EQ(m->_sfxSource, sfx);
    EXPECT_TRUE(eng::Audio::IsValid(m->_musicSource)) << "the missing one is made";
    // Both sources are now in place but differ in owner: sfx came from outside, music was made by
    // the manager. Destroying the manager has to free only the second.
    const eng::SourceHandle music = m->_musicSource;
    eng::Object::Destroy(go);
    eng::Engine::Step();
    EXPECT_TRUE(eng::Audio::IsValid(sfx)) << "a channel the scene owns is not the manager's to free";
    EXPECT_FALSE(eng::Audio::IsValid(music));
}

TEST_F(AudioManagerTest, TableFieldsPlayTheClipsTheTableNames) {
    const Template::AudioData& a = Template::DataFiles::AudioData();
    const std::pair<const char*, std::string> fields[] = {{"ButtonPress", a.ButtonPress},
                                                          {"Win", a.Win},
                                                          {"Win2", a.Win2},
                                                          {"Lose", a.Lose},
                                                          {"Claim", a.Claim},
                                                          {"Next", a.Next},
                                                          {"Woosh", a.Woosh},
                                                          {"Done", a.Done},
                                                          {"CapPop", a.CapPop}};
    for (const auto& [field, named] : fields) {
        // Checked separately because two failed lookups could compare equal on the next line and
        // hide a missing sound.
        EXPECT_TRUE(AudioEffects::TableClip(field)) << field;
        // Where the table leaves an entry empty, the clip is expected under the field's own name.
        // Otherwise the name in the table decides.
        EXPECT_EQ(AudioEffects::TableClip(field), AudioClips::Get(named.empty() ? field : named)) << field;
    }
}

TEST_F(AudioManagerTest, WithoutATableEachFieldFallsBackToItsStandardClip) {
    const std::filesystem::path empty = std::filesystem::path(testing::TempDir()) / "glacimel-no-tables";
    std::filesystem::create_directories(empty);
    // An existing but empty folder as the content root leaves no audio table to read, which forces
    // the fallbacks.
    Template::ContentPaths::SetRoot(empty);
    struct Case {
        const char* field;
        const char* clip;
    };
    // The fallbacks are not one to one: Win2 shares the clip of Win, and Woosh shares the clip of
    // Next.
    const Case cases[] = {{"ButtonPress", "button"}, {"Win", "win"},     {"Win2", "win"},
                          {"Lose", "lose"},          {"Claim", "claim"}, {"Next", "next"},
                          {"Woosh", "next"},         {"Done", "done"},   {"CapPop", "cap_pop"}};
    for (const Case& c : cases) {
        EXPECT_TRUE(AudioEffects::TableClip(c.field)) << c.field;
        EXPECT_EQ(AudioEffects::TableClip(c.field), AudioClips::Get(c.clip)) << c.field;
    }
    // The root is process-wide, so it is put back for the tests that follow. The loop above uses
    // EXPECT rather than ASSERT, so this line is reached even when a case fails.
    Template::ContentPaths::Reset();
    EXPECT_FALSE(AudioClips::Get("no_such_sound"));
    EXPECT_TRUE(Logged("no sound named \"no_such_sound\""));
}

TEST_F(AudioManagerTest, InterfaceSoundsPlayThroughTheEffectChannel) {
    MakeManager();
    AudioEffects::PlayButtonPress();
    AudioEffects::PlayResult(true);
    AudioEffects::PlayClaim();
    // Playback is not advanced in this test, so none of the three effects can have ended.
    EXPECT_EQ(eng::Audio::ActiveVoiceCount(), 3);
    Settings::ChangeSound(false);
    AudioEffects::PlayResult(false);
    // Still 3 shows two things: the lose sound added no voice, and turning the switch off does not
    // by itself cut off effects already playing.
    EXPECT_EQ(eng::Audio::ActiveVoiceCount(), 3);
}

TEST_F(AudioManagerTest, AnimationEventPlaysItsClipAsAnEffect) {
    MakeManager();
    // The component sits on an object other than the manager's and holds no link to it, so the
    // sound has to find its way through the singleton.
    auto* events = eng::GameObject::Create("Customer")->AddComponent<AudioAnimationEvents>();
    events->PlaySound(Blip());
    EXPECT_EQ(eng::Audio::ActiveVoiceCount(), 1);
}

} // namespace
