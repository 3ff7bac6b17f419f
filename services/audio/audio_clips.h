// AudioClips: the game's sounds by name, synthesised once at start.
//
// Names are those of the synthesised set ("button", "claim", "win", "lose", "next",
// "done", "cap_pop", "pour", "shake", "freezer", "music") or the audio table's field
// names, which stand for the clip the shipped table gives them ("ButtonPress", "Win",
// "Win2", "Lose", "Claim", "Next", "Woosh", "Done", "CapPop"), so callers work the same
// whether the table is loaded or not. Main thread only (the background synthesis touches
// nothing but its own result).
#pragma once

#include <string_view>

#include "engine/audio/audio.h"

namespace Tessary::HyperCasual {

class AudioClips {
public:
    // Synthesises the set at sampleRate (0: the audio service's rate). Later calls do
    // nothing until Reset.
    static void Build(int sampleRate = 0);
    // Starts the synthesis on a worker thread (tens of milliseconds at start-up); the first
    // Build or Get waits for it. Does nothing when the set is built or being built.
    static void BuildInBackground(int sampleRate = 0);
    static bool built();
    // The clip of a name (building the set first when needed); a null clip, with one
    // warning per name, when the name is unknown. Empty names give a null clip silently.
    static eng::AudioClip Get(std::string_view name);
    // Forgets the set (for tests that change the output rate).
    static void Reset();
};

} // namespace Tessary::HyperCasual
