// The physics soak: candies dropped through the real candy stage into every bottle of the
// table, fill after fill, aimed a little off the axis each time. No counted candy may
// end outside the glass or as NaN, and none may count twice. `make test` drops one
// fill per bottle; `make soak-physics` sets GLACIMEL_SOAK_CANDIES=10000.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "candy_fixture.h"

using namespace candy_testing;
using namespace eng;

namespace {

int SoakCandies() {
    const char* v = std::getenv("GLACIMEL_SOAK_CANDIES");
    return v ? std::max(1, std::atoi(v)) : 0;
}

class PhysicsSoak : public CandyWorld {};

} // namespace

TEST_F(PhysicsSoak, EveryBottleHoldsItsCandiesAndCountsEachOnce) {
    const std::vector<std::string> bottles = [] {
        std::vector<std::string> ids;
        for (const auto& b : Glacimel::Data::Bottles()) ids.push_back(b.Id);
        return ids;
    }();
    const std::vector<std::string>& kinds = Tessary::Content::CandyPrefabNames();
    const int target = SoakCandies();
    int dropped = 0, fills = 0, escaped = 0, broken = 0;
    Random::InitState(99);
    for (size_t round = 0; round == 0 || dropped < target; ++round) {
        for (const std::string& id : bottles) {
            TearDown();
            SetUp();
            for (const std::string& k : kinds) Own(k);
            BuildStage(id);
            ASSERT_TRUE(stage->Show()) << id;
            Engine::RunFrames(30);
            const std::string& kind = kinds[(round + static_cast<size_t>(fills)) % kinds.size()];
            stage->Select(kind);
            ASSERT_NE(stage->Preview(), nullptr) << kind;
            input.Down(PreviewPoint());
            // Hold until full, re-aiming between drops (as a wandering finger would).
            const bool full = Engine::RunUntil(
                [&] {
                    if (Time::frameCount() % 18 == 0 && stage->Preview())
                        stage->Preview()->SetPosition(
                            {Random::Range(-0.05f, 0.05f), Random::Range(1.68f, 1.85f), stage->Preview()->position().z});
                    return stage->CountedCount() >= 35;
                },
                60 * 60);
            input.Up(PreviewPoint());
            dropped += stage->DroppedCount();
            ++fills;
            ASSERT_TRUE(full) << id << " with " << kind << ": " << stage->CountedCount() << " of " << stage->DroppedCount();
            Engine::RunFrames(120); // settle
            auto* walls = bottleItem->GetComponent<Glacimel::BottleColliders>();
            std::set<const GameObject*> seen;
            for (const Ref<GameObject>& c : stage->GetCandies()) {
                EXPECT_TRUE(seen.insert(c.get()).second) << "counted twice";
                const Vector3 p = c->transform()->position();
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                    ++broken;
                } else if (!walls->Holds(p, 0.03f)) {
                    ++escaped;
                    ADD_FAILURE() << id << ": a " << kind << " ended at " << p.x << ", " << p.y << ", " << p.z;
                }
            }
            EXPECT_EQ(stage->CountedCount(), 35);
            if (target == 0) continue;
        }
        if (target == 0) break;
    }
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(escaped, 0);
    std::printf("soak: %d candies dropped in %d fills over %zu bottles\n", dropped, fills, bottles.size());
}
