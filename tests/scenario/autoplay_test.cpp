// The autoplay bot: whole runs of the real binary (headless with instant ads and with no
// ads, offscreen with a screenshot), what the bot sees on screen, its report line and its
// watchdog.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "bot/bot.h"
#include "engine/ui_fixture.h"
#include "support/process.h"

namespace fs = std::filesystem;
using testing_support::RunGame;

namespace {

class AutoplayRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("glacimel-autoplay-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the game; answers its result and how long it took.
    testing_support::ProcessResult Run(std::vector<std::string> args, double* seconds) {
        args.insert(args.end(), {"--data-dir", dir.string(), "--seed", "1"});
        const auto start = std::chrono::steady_clock::now();
        auto r = RunGame(args);
        *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return r;
    }

    static std::vector<nlohmann::json> Lines(const std::string& out) {
        std::vector<nlohmann::json> lines;
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }

    // Every line has the report's fields; levels rise; the first level of an
    // installation starts headless, the others are ordinary kinds.
    static void CheckReport(const std::vector<nlohmann::json>& lines, size_t count) {
        ASSERT_EQ(lines.size(), count);
        const std::set<std::string> kinds = {"regular", "special", "bonus"};
        int previous = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const auto& j = lines[i];
            SCOPED_TRACE(j.dump());
            for (const char* key : {"level", "customer", "kind", "score", "stars", "coins", "seconds"})
                ASSERT_TRUE(j.contains(key)) << key;
            EXPECT_GT(j["level"].get<int>(), previous);
            previous = j["level"].get<int>();
            // A level started in the gameplay scene (the first one) also needs a customer
            // chosen, by an order manager in that scene.
            EXPECT_FALSE(j["customer"].get<std::string>().empty()) << "level played without a chosen customer";
            if (i == 0) EXPECT_EQ(j["kind"], "headless");
            else EXPECT_TRUE(kinds.count(j["kind"].get<std::string>()));
            EXPECT_GE(j["coins"].get<int>(), 50); // a won level pays at least 50
            EXPECT_GT(j["seconds"].get<double>(), 0.0);
        }
        EXPECT_EQ(lines[0]["level"], 1);
    }

    fs::path dir;
};

} // namespace

TEST_F(AutoplayRun, PlaysLevelsHeadlessWithEveryAdsMode) {
    for (const char* ads : {"instant", "none"}) {
        SCOPED_TRACE(ads);
        fs::remove_all(dir);
        double seconds = 0.0;
        auto r = Run({"--headless", "--autoplay", "3", "--ads", ads}, &seconds);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        CheckReport(Lines(r.out), 3);
        EXPECT_LT(seconds, 30.0);
    }
}

TEST_F(AutoplayRun, PlaysOffscreenAndLeavesAScreenshot) {
    const fs::path shot = dir / "last.png";
    fs::create_directories(dir);
    double seconds = 0.0;
    auto r = Run({"--offscreen", "--autoplay", "2", "--ads", "instant", "--screenshot", shot.string()}, &seconds);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    CheckReport(Lines(r.out), 2);
    EXPECT_GT(fs::file_size(shot), 1000u);
    EXPECT_LT(seconds, 240.0); // software GL on a small machine is slow; the bound only catches a hang
}

// The bot finds its way to every kind of named screen: the menu's screens by their
// buttons, a stage of the second level, the first VIP offer, the screens after a level.
// Headless, so fast; one small offscreen run from the menu checks the picture.
TEST_F(AutoplayRun, StopsAtNamedScreens) {
    for (const char* name : {"quit", "leave", "vip", "squeeze", "reward"}) {
        SCOPED_TRACE(name);
        fs::remove_all(dir);
        double seconds = 0.0;
        auto r = Run({"--headless", "--ads", "instant", "--stop-at", name}, &seconds);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto lines = Lines(r.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), nlohmann::json({{"stopped_at", name}}));
    }
    fs::remove_all(dir);
    double seconds = 0.0;
    ASSERT_EQ(Run({"--headless", "--autoplay", "1"}, &seconds).exitCode, 0);
    const fs::path shot = dir / "settings.png";
    auto r = Run({"--offscreen", "--window", "270x480", "--stop-at", "settings", "--screenshot", shot.string()}, &seconds);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_GT(fs::file_size(shot), 1000u);
}

// ---------------------------------------------------------------- in-process parts

using namespace uitest;
namespace bot = glacimel::bot;

class BotScreen : public UiTest {};

TEST_F(BotScreen, SeesOnlyWhatAPressCanReach) {
    Canvas* menu = MakeCanvas("Menu", 0);
    Button* half = MakeButton("Half", menu->transform(), {0.0f, 0.0f}, {400.0f, 200.0f}, nullptr);
    MakeButton("Under", menu->transform(), {0.0f, -600.0f}, {400.0f, 200.0f}, nullptr);
    MakeButton("Off", menu->transform(), {0.0f, 600.0f}, {400.0f, 200.0f}, nullptr)->SetInteractable(false);
    MakeButton("Gone", menu->transform(), {300.0f, 600.0f}, {100.0f, 100.0f}, nullptr)->gameObject()->SetActive(false);
    Canvas* over = MakeCanvas("Over", 10);
    // Covers the left 60 % of Half and all of Under.
    RectTransform* cover = Centered("Cover", over->transform(), {-80.0f, 0.0f}, {240.0f, 200.0f});
    cover->gameObject()->AddComponent<eng::ui::Image>();
    RectTransform* block = Centered("Block", over->transform(), {0.0f, -600.0f}, {500.0f, 300.0f});
    block->gameObject()->AddComponent<eng::ui::Image>();
    Engine::Step();

    bot::ScreenView view;
    view.Observe();
    EXPECT_EQ(view.targets().size(), 2u); // the disabled and the inactive buttons are not targets
    const bot::Target* seen = view.Reachable("Half");
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->root, "Menu");
    EXPECT_EQ(seen->path, "Menu/Half");
    EXPECT_GT(seen->point.x, 270.0f + 20.0f); // pressed where it shows, right of the cover
    EXPECT_EQ(HitAt(seen->point), half->gameObject());
    EXPECT_EQ(view.Reachable("Under"), nullptr);
    const uint64_t covered = view.signature();

    block->gameObject()->SetActive(false);
    Engine::Step();
    view.Observe();
    EXPECT_NE(view.Reachable("Under"), nullptr);
    EXPECT_NE(view.signature(), covered);
}

TEST_F(BotScreen, GesturesReachControlsThroughTheEventSystem) {
    AddEventSystem();
    Canvas* canvas = MakeCanvas("Menu", 0);
    int clicks = 0;
    MakeButton("Play", canvas->transform(), {0.0f, 0.0f}, {400.0f, 200.0f}, &clicks);
    Engine::Step();
    bot::ScreenView view;
    view.Observe();
    const bot::Target* play = view.Reachable("Play");
    ASSERT_NE(play, nullptr);
    bot::Gestures gestures(input, 3);
    gestures.Tap(play->point);
    Engine::RunFrames(2);
    EXPECT_EQ(clicks, 0); // still held
    Engine::RunFrames(3);
    EXPECT_EQ(clicks, 1);
    // A drag that leaves the button is no click.
    gestures.Drag(play->point, play->point + Vector2(0.0f, 300.0f), 6);
    Engine::RunFrames(10);
    EXPECT_EQ(clicks, 1);
}

TEST(BotReport, LineAndKinds) {
    bot::LevelReport r;
    r.level = 7;
    r.customer = "Special_Queen";
    r.kind = "special";
    r.coins = 55;
    r.seconds = 12.3456;
    EXPECT_EQ(bot::ToJson(r),
              R"({"level":7,"customer":"Special_Queen","kind":"special","score":0,"stars":0,"coins":55,"seconds":12.35,"balance":0})");

    struct Case {
        const char* customer;
        bool headless;
        const char* kind;
    };
    for (const Case& c : {Case{"GiftGuy", true, "bonus"}, Case{"giftguy", false, "bonus"},
                          Case{"Special_Queen", false, "special"}, Case{"Granny", true, "headless"},
                          Case{"Granny", false, "regular"}, Case{"special_lower", false, "regular"}})
        EXPECT_EQ(bot::LevelKind(c.customer, c.headless), c.kind) << c.customer;
}

TEST_F(BotScreen, WatchdogReportsTheScreenAndQuitsWithStatus3) {
    Canvas* canvas = MakeCanvas("Menu", 0);
    MakeButton("Nowhere", canvas->transform(), {0.0f, 0.0f}, {400.0f, 200.0f}, nullptr);
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    bot::AutoplayConfig config;
    config.levels = 1;
    config.stuckSeconds = 2.0f;
    config.err = err;
    bot::Autoplay autoplay(config);
    Engine::SetInputSource(autoplay.input());

    // No shell in this world: nothing can progress.
    int frames = 0;
    while (Engine::Step() && autoplay.Tick() && frames < 1000) ++frames;
    EXPECT_EQ(autoplay.exitStatus(), 3);
    EXPECT_NEAR(frames, 120, 5);
    EXPECT_TRUE(Engine::hasQuit());

    std::rewind(err);
    char buffer[4096] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, err);
    std::fclose(err);
    const auto j = nlohmann::json::parse(std::string(buffer, n));
    EXPECT_EQ(j["autoplay"], "stuck");
    EXPECT_EQ(j["levels_done"], 0);
    ASSERT_EQ(j["screen"].size(), 1u);
    EXPECT_EQ(j["screen"][0]["path"], "Menu/Nowhere");
}
