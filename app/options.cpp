/*
 * Turns the argument list into Options, or into one message saying what is wrong with it.
 * ParseOptions walks the arguments once, each branch checking its own value through the number and
 * size helpers, and stops at the first fault. Rules that involve several options are checked after
 * the walk, so the order on the command line does not matter to them. The screen names in the
 * usage text and in the --stop-at message come from the bot's own list, the one its values are
 * checked against.
 */
#include "app/options.h"

#include "bot/shot_names.h"

#include <charconv>
#include <limits>
#include <type_traits>

namespace glacimel {

namespace {

// True only when the whole text is a number of at least min: from_chars stops at the first foreign
// character, so "960x2" leaves ptr short of end. A number below min has already been written to
// out when this returns false.
template <class T>
bool ParseNumber(const std::string& text, T& out, T min) {
    if (text.empty()) return false;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end && out >= min;
}

// What is wrong with the number given to an option, "" when nothing: the message names the
// option and the text, and says whether it is no whole number, too small or too large.
template <class T>
std::string NumberProblem(const std::string& option, const std::string& text, T& out, T min) {
    const std::string given = option + " " + (text.empty() ? "\"\"" : text);
    const char* end = text.data() + text.size();
    const bool negative = !text.empty() && text[0] == '-';
    if constexpr (std::is_unsigned_v<T>) {
        // from_chars takes no minus for unsigned types; "-4" is a number, just too small.
        if (negative && text.size() > 1 && text.find_first_not_of("0123456789", 1) == std::string::npos)
            return given + " is too small (at least " + std::to_string(min) + ")";
    }
    // With an out-of-range number from_chars still moves ptr past all the digits but leaves out
    // unchanged. So "99999999999x" is reported as no whole number, while "99999999999" for an int
    // goes on to the range checks.
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    if (ptr != end || text.empty() || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return given + " is not a whole number";
    if (ec == std::errc::result_out_of_range && !negative)
        return given + " is too large (at most " + std::to_string(std::numeric_limits<T>::max()) + ")";
    // An out-of-range number that gets here is negative, so it is too small. That test comes first
    // because out does not hold the parsed value then.
    if (ec == std::errc::result_out_of_range || out < min)
        return given + " is too small (at least " + std::to_string(min) + ")";
    return {};
}

// Splits at the first x and takes 64 to 16384 for each side: "540x960" gives 540 and 960, "540x"
// fails on its empty height.
bool ParseSize(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    return ParseNumber(text.substr(0, x), w, 64) && ParseNumber(text.substr(x + 1), h, 64) && w <= 16384 && h <= 16384;
}

// The named screens and stages of --stop-at and --shots, in contact-sheet order.
std::string ShotNamesLine() {
    std::string line = "names:";
    for (std::string_view n : bot::ShotNames()) line += " " + std::string(n);
    return line;
}

} // namespace

std::string Usage() {
    return std::string("usage: glacimel [--headless|--offscreen] [--data-dir DIR] [--seed N] [--frames N]\n"
           "                [--autoplay N] [--ads ready|none|decline|instant] [--screenshot FILE]\n"
           "                [--record FILE] [--replay FILE] [--stats] [--window WxH] [--realtime]\n"
           "                [--stop-at NAME] [--shots DIR] [--version] [--help]\n") +
           ShotNamesLine() + "\n";
}

ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    bool modeGiven = false;
    // Returns a copy of the result with the message set; options read before the fault stay filled
    // in, so callers must look at error first.
    auto fail = [&r](std::string message) {
        r.error = std::move(message);
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Options that take a value read the next argument.
        auto value = [&](std::string& out) {
            // The next argument is taken whatever it looks like, so "--data-dir --stats" names a
            // directory "--stats". Moving i keeps the loop from reading the value as an option; a
            // still refers to the option itself, for the messages.
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        std::string problem;
        if (a == "--headless" || a == "--offscreen") {
            const RunMode mode = a == "--headless" ? RunMode::Headless : RunMode::Offscreen;
            // The mode is the one option that may not be repeated; for the others that take a
            // value, the last one given wins.
            if (modeGiven && o.mode == mode) return fail(a + " is given twice");
            if (modeGiven) return fail("--headless and --offscreen exclude each other");
            o.mode = mode;
            modeGiven = true;
        } else if (a == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a directory");
            o.dataDir = v;
        } else if (a == "--seed") {
            if (!value(v)) return fail("--seed needs a non-negative integer");
            // The type is spelled out because the seed's uint64_t and the literal 0 would deduce
            // different types for T.
            if (problem = NumberProblem<uint64_t>(a, v, o.seed, 0); !problem.empty()) return fail(problem);
            // Zero is a valid seed, so a separate flag tells a typed 0 from the default.
            o.seedGiven = true;
        } else if (a == "--frames") {
            if (!value(v)) return fail("--frames needs a positive integer");
            // The minimum of 1 keeps the default -1 free to mean that no limit was given.
            if (problem = NumberProblem(a, v, o.frames, 1); !problem.empty()) return fail(problem);
        } else if (a == "--autoplay") {
            if (!value(v)) return fail("--autoplay needs a positive integer");
            if (problem = NumberProblem(a, v, o.autoplay, 1); !problem.empty()) return fail(problem);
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
        } else if (a == "--stop-at") {
            if (!value(v) || !bot::IsShotName(v)) return fail("--stop-at needs one of the " + ShotNamesLine());
            o.stopAt = v;
        } else if (a == "--shots") {
            if (!value(v) || v.empty()) return fail("--shots needs a directory");
            o.shotsDir = v;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--realtime") {
            o.realtime = true;
        } else if (a == "--version") {
            o.showVersion = true;
        } else if (a == "--help" || a == "-h") {
            // Reading goes on after --help, so a fault in a later argument is still reported.
            o.showHelp = true;
        } else {
            return fail("unknown option: " + a);
        }
    }
    // With --replay, --autoplay and --stop-at all given, the message names --autoplay.
    if (!o.replay.empty() && (o.autoplay > 0 || !o.stopAt.empty()))
        return fail(std::string(o.autoplay > 0 ? "--replay and --autoplay" : "--replay and --stop-at") +
                    " both play the game: give one");
    // --autoplay is -1 unless given, and a given one is at least 1, so this test means it is
    // absent. It runs before the next check, so --shots with only --stop-at gets this message.
    if (!o.shotsDir.empty() && o.autoplay <= 0) return fail("--shots needs --autoplay N: the bot takes the pictures");
    if (!o.shotsDir.empty() && !o.stopAt.empty()) return fail("--shots and --stop-at exclude each other");
    return r;
}

} // namespace glacimel
