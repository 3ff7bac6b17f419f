// The command line: arguments are NUL-separated in the input. Parsing never crashes, and
// a command line it accepts holds only values the run can use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    args.push_back(current);
    const glacimel::ParseResult r = glacimel::ParseOptions(args);
    if (!r.error.empty()) return 0;
    const glacimel::Options& o = r.options;
    if (o.frames == 0 || o.frames < -1 || o.autoplay == 0 || o.autoplay < -1) std::abort();
    if (o.windowWidth <= 0 || o.windowHeight <= 0) std::abort();
    if (o.ads != "ready" && o.ads != "none" && o.ads != "decline" && o.ads != "instant") std::abort();
    return 0;
}
