// A plain Bullet world holding given objects, stepped by Bullet's own fixed sub-steps and
// nothing else: no component sync, no pair lists, no callbacks. The benchmarks measure
// the engine's world against it, built from the same objects (SnapshotObjects).
#pragma once

#include <memory>
#include <vector>

#include "engine/physics/detail/backend.h"

namespace eng::detail {

// The world's objects as they stand now, in creation order: shapes, kinds, materials,
// body parameters and poses.
std::vector<ObjectDesc> SnapshotObjects();

class BareBulletWorld {
public:
    BareBulletWorld(const std::vector<ObjectDesc>& objects, float internalScale, float subStep);
    ~BareBulletWorld();
    // stepSimulation(seconds) with as many fixed sub-steps as the engine takes.
    void Step(float seconds);
    // Wakes every body (the benchmarks keep piles awake).
    void WakeAll();
    int bodies() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace eng::detail
