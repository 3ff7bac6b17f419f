// Links open through xdg-open as a child process, which is reaped when it ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "engine/core/application.h"
#include "prefs_test_util.h"

namespace {

// Children of this process that have ended but were never waited for.
int Zombies() {
    int count = 0;
    const std::string parent = std::to_string(::getpid());
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        // A process can vanish between the listing and the read, and many /proc entries have no
        // stat file. Either way the extraction fails and the entry is skipped.
        std::ifstream in(e.path() / "stat");
        std::string pid, name, state, ppid;
        if (!(in >> pid >> name >> state >> ppid)) continue;
        if (ppid == parent && state == "Z") ++count;
    }
    return count;
}

} // namespace

TEST(OpenURL, EveryOpenedLinkIsReapedAndOtherSchemesAreRefused) {
    prefs_test::TempDir bin;
    {
        // The inner scope closes the stream, so the script is fully written and no longer open for
        // writing when it is executed.
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nexit 0\n";
    }
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    ::setenv("PATH", bin.path().c_str(), 1);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(eng::Application::OpenURL("https://example.org/terms"));
    EXPECT_FALSE(eng::Application::OpenURL("file:///etc/passwd"));
    EXPECT_FALSE(eng::Application::OpenURL("https://example.org/\nx"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The children end in their own time, so the count is polled for up to five seconds instead of
    // being checked once.
    while (Zombies() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Zombies(), 0);
}
