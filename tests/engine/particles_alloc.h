// Counts heap allocations made through operator new while counting is on (the
// replacement lives in particles_alloc.cpp and is transparent otherwise).
#pragma once

namespace eng::test {
void StartCountingAllocations();
// Stops counting; answers the allocations since StartCountingAllocations.
long StopCountingAllocations();
} // namespace eng::test
