// The command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace glacimel {

enum class RunMode { Window, Offscreen, Headless };

struct Options {
    RunMode mode = RunMode::Window;
    std::string dataDir;            // empty: the default data directory
    uint64_t seed = 0;
    bool seedGiven = false;
    int frames = -1;                // quit after this many frames (through the normal quit)
    int autoplay = -1;              // levels the bot plays
    std::string ads = "ready";      // ready | none | decline | instant
    std::string screenshot;         // PNG of the last frame
    std::string record;             // JSON lines of every input event received
    std::string replay;             // input events fed back instead of the platform's
    std::string stopAt;             // the bot plays until this screen or stage shows, then quits
    std::string shotsDir;           // with --autoplay: a PNG of each named screen as it shows
    bool stats = false;
    int windowWidth = 540;
    int windowHeight = 960;
    bool realtime = false;
    bool showVersion = false;
    bool showHelp = false;
};

struct ParseResult {
    Options options;
    std::string error; // empty when the command line was good
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string Usage();

} // namespace glacimel
