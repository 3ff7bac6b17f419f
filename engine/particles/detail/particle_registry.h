// The enabled particle systems, and the frame hooks that simulate and draw them.
#pragma once

#include <vector>

namespace eng {
class ParticleSystem;

// What the registry may call on a system beyond its public face.
struct ParticleSystemAccess {
    // One frame's step with the frame's delta time.
    static void SimulateFrame(ParticleSystem& ps);
};
} // namespace eng

namespace eng::detail {

// Adds an enabled system; the first one installs the frame hooks.
void RegisterParticleSystem(ParticleSystem* ps);
// Removes it; safe during a walk (the slot empties and the list compacts afterwards).
void UnregisterParticleSystem(ParticleSystem* ps);
// The registered systems; entries may be null while a walk is under way.
const std::vector<ParticleSystem*>& RegisteredParticleSystems();

// Brackets a walk over RegisteredParticleSystems so removals during it only empty slots.
struct ParticleRegistryWalk {
    ParticleRegistryWalk();
    ~ParticleRegistryWalk();
    ParticleRegistryWalk(const ParticleRegistryWalk&) = delete;
    ParticleRegistryWalk& operator=(const ParticleRegistryWalk&) = delete;
};

} // namespace eng::detail
