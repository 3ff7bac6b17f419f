/*
 * Parses the command line and hands the options to Run, whose result becomes the exit status; help
 * and version return 0 before the game starts.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/memory_policy.h"
#include "app/options.h"
#include "app/run.h"
#include "engine/core/application.h"

int main(int argc, char** argv) {
    glacimel::UseReturningLargeBlocks();
    std::vector<std::string> args(argv + 1, argv + argc);
    glacimel::ParseResult parsed = glacimel::ParseOptions(args);
    // Errors are checked before help and version, so --help beside an unknown option still exits
    // with 2.
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "glacimel: %s\n%s", parsed.error.c_str(), glacimel::Usage().c_str());
        return 2;
    }
    if (parsed.options.showHelp) {
        std::fputs(glacimel::Usage().c_str(), stdout);
        return 0;
    }
    if (parsed.options.showVersion) {
        std::printf("%s\n", eng::Application::version().c_str());
        return 0;
    }
    return glacimel::Run(parsed.options);
}
