#include "app/options.h"

#include <charconv>

namespace glacimel {

namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out, T min) {
    if (text.empty()) return false;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end && out >= min;
}

bool ParseSize(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    return ParseNumber(text.substr(0, x), w, 64) && ParseNumber(text.substr(x + 1), h, 64) && w <= 16384 && h <= 16384;
}

} // namespace

std::string Usage() {
    return "usage: glacimel [--headless|--offscreen] [--data-dir DIR] [--seed N] [--frames N]\n"
           "                [--autoplay N] [--ads ready|none|decline|instant] [--screenshot FILE]\n"
           "                [--record FILE] [--replay FILE] [--stats] [--window WxH] [--realtime]\n"
           "                [--version] [--help]\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    bool modeGiven = false;
    auto fail = [&r](std::string message) {
        r.error = std::move(message);
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Options that take a value read the next argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless" || a == "--offscreen") {
            if (modeGiven) return fail("--headless and --offscreen exclude each other");
            o.mode = a == "--headless" ? RunMode::Headless : RunMode::Offscreen;
            modeGiven = true;
        } else if (a == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a directory");
            o.dataDir = v;
        } else if (a == "--seed") {
            if (!value(v) || !ParseNumber<uint64_t>(v, o.seed, 0)) return fail("--seed needs a non-negative integer");
            o.seedGiven = true;
        } else if (a == "--frames") {
            if (!value(v) || !ParseNumber(v, o.frames, 1)) return fail("--frames needs a positive integer");
        } else if (a == "--autoplay") {
            if (!value(v) || !ParseNumber(v, o.autoplay, 1)) return fail("--autoplay needs a positive integer");
        } else if (a == "--ads") {
            if (!value(v) || (v != "ready" && v != "none" && v != "decline" && v != "instant"))
                return fail("--ads needs one of ready, none, decline, instant");
            o.ads = v;
        } else if (a == "--screenshot") {
            if (!value(v) || v.empty()) return fail("--screenshot needs a file name");
            o.screenshot = v;
        } else if (a == "--record" || a == "--replay") {
            if (!value(v) || v.empty()) return fail(a + " needs a file name");
            (a == "--record" ? o.record : o.replay) = v;
        } else if (a == "--window") {
            if (!value(v) || !ParseSize(v, o.windowWidth, o.windowHeight)) return fail("--window needs WxH, e.g. 540x960");
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--realtime") {
            o.realtime = true;
        } else if (a == "--version") {
            o.showVersion = true;
        } else if (a == "--help" || a == "-h") {
            o.showHelp = true;
        } else {
            return fail("unknown option: " + a);
        }
    }
    if (!o.replay.empty() && o.autoplay > 0) return fail("--replay and --autoplay both play the game: give one");
    return r;
}

} // namespace glacimel
