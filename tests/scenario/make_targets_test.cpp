// The front door's targets name programs the build really makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/process.h"

namespace fs = std::filesystem;

TEST(MakeTargets, BenchRunsTheBenchmarkProgramOfTheBuild) {
    const fs::path build = fs::path(GLACIMEL_BINARY).parent_path();
    // -n prints the recipes without running them (no build, no dependency set-up).
    testing_support::Child make({"/usr/bin/make", "-n", "-s", "-C", GLACIMEL_SOURCE_DIR, "bench", "BUILD=" + build.string()});
    const auto r = make.Wait();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line, program;
    while (std::getline(lines, line))
        if (line.find("glacimel_bench") != std::string::npos) program = line.substr(0, line.find(' '));
    ASSERT_FALSE(program.empty()) << r.out;
    fs::path path(program);
    if (path.is_relative()) path = fs::path(GLACIMEL_SOURCE_DIR) / path;
    EXPECT_TRUE(fs::exists(path) && (fs::status(path).permissions() & fs::perms::owner_exec) != fs::perms::none)
        << "make bench runs " << program;
}
