/*
 * Turns events from the customer's animation clips into effects. A reaction switches on its effect
 * object, taken from the CharacterTargets on the same object, then plays a sound and a haptic;
 * those two still happen when the targets are missing. Done goes to the squeeze stage instead, and
 * does nothing if there is none.
 */
#include "game/stages/ending/character_events.h"

#include "game/characters/character_targets.h"
#include "game/stages/ending/ending.h"
#include "game/stages/ending/ending_sounds.h"
#include "game/stages/stage_interfaces.h"
#include "services/audio/audio_manager.h"
#include "services/haptics/haptics.h"

namespace Tessary::HyperCasual::Glacimel {

namespace {

void Show(eng::GameObject* go) {
    if (go) go->SetActive(true);
}

} // namespace

void CharacterEvents::Heart() {
    if (auto* targets = GetComponent<CharacterTargets>()) Show(targets->Heart());
    AudioManager::PlaySFX(EndingSounds::Hearts());
    Haptics::Success();
}

void CharacterEvents::Puke() {
    if (auto* targets = GetComponent<CharacterTargets>()) Show(targets->Puke());
    AudioManager::PlaySFX(EndingSounds::Puke());
    Haptics::Failure();
}

void CharacterEvents::Flash() {
    if (auto* targets = GetComponent<CharacterTargets>()) Show(targets->PhoneEffect());
    // The photo has two visuals: the phone's own effect above and the ending's flash here, each
    // shown even if the other is missing.
    if (auto* ending = eng::FindObjectOfType<Ending>()) ending->Flash();
    AudioManager::PlaySFX(EndingSounds::Shutter());
    Haptics::RigidImpact();
}

void CharacterEvents::Done() {
    if (auto* squeeze = eng::FindObjectOfType<SqueezeStage>(true)) squeeze->Done();
}

} // namespace Tessary::HyperCasual::Glacimel
