// How the process asks the C library for memory.
#pragma once

namespace glacimel {

// Pins glibc's threshold above which a block gets its own mapping (returned to the system
// when freed) at 128 KiB. Left dynamic, the threshold climbs to the largest block freed so
// far: after one multisampled capture target (8 MB) every later picture, read-back and
// texture of a few megabytes came from the main heap, where freed space stays resident
// for the rest of the run. Call first thing in main(); does nothing off glibc.
void UseReturningLargeBlocks();

} // namespace glacimel
