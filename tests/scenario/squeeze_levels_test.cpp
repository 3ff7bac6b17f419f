// A headless level (the first run's) and a bonus level in the whole game, played by the bot
// from the start through every stage to the result screen, squeezing in the gameplay
// scene: each pays the coins of its score and raises the level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>

#include <nlohmann/json.hpp>

#include "bot/bot.h"
#include "engine/core/application.h"
#include "engine/prefs/prefs.h"
#include "support/data_dir_world.h"
#include "template/screens/level_pictures.h"
#include "template/save/save_data.h"

namespace {

class SqueezeLevels : public testing_support::DataDirShellWorld {
protected:
    SqueezeLevels() : DataDirShellWorld("squeeze-levels") {}
    void SetUp() override {
        DataDirShellWorld::SetUp();
        for (const char* k : {"FirstTimeEverRateUs", "FirstTimeEverTruck", "FirstTimeEver"}) eng::PlayerPrefs::SetInt(k, 1);
    }

    struct Played {
        nlohmann::json line;
        int score = -1, extras = -1;
    };
    // Plays one level with the bot.
    Played PlayOne() {
        std::FILE* out = std::tmpfile();
        glacimel::bot::AutoplayConfig config;
        config.levels = 1;
        config.out = out;
        glacimel::bot::Autoplay bot(config);
        eng::Engine::SetInputSource(bot.input());
        Launch(0);
        for (int frame = 0; frame < 60 * 120 && !eng::Engine::hasQuit(); ++frame)
            if (!eng::Engine::Step() || !bot.Tick()) break;
        EXPECT_EQ(bot.exitStatus(), 0);
        EXPECT_EQ(bot.levelsDone(), 1);
        Played p;
        std::rewind(out);
        char buf[1024] = {};
        if (std::fgets(buf, sizeof buf, out)) p.line = nlohmann::json::parse(buf);
        std::fclose(out);
        const std::regex inScene(R"(Squeeze:: in scene: score (\d+), extra candies (\d+))");
        for (const std::string& l : log) {
            std::smatch m;
            if (std::regex_search(l, m, inScene)) {
                p.score = std::stoi(m[1]);
                p.extras = std::stoi(m[2]);
            }
            EXPECT_EQ(l.rfind("Exception", 0), std::string::npos) << l;
        }
        return p;
    }
    // Coins as scored: ceil(score / 2), +5 per extra candy, at least 50 — or twice that
    // when the bot watched the result screen's video.
    static bool PaidAsScored(int paid, int score, int extras) {
        const int scored = std::max(50, static_cast<int>(std::ceil(score / 100.0 * 50.0)) + 5 * extras);
        return paid == scored || paid == 2 * scored;
    }
};

TEST_F(SqueezeLevels, TheFirstRunsHeadlessLevelSqueezesInPlaceAndPaysItsScore) {
    const Played p = PlayOne();
    ASSERT_FALSE(p.line.is_null());
    EXPECT_EQ(p.line["kind"], "headless");
    ASSERT_GE(p.score, 10) << "the squeeze stayed in the gameplay scene";
    EXPECT_EQ(p.score, 100) << "level 1 always scores 100";
    EXPECT_EQ(p.line["score"], 100) << "the bot reports the score paid";
    EXPECT_TRUE(PaidAsScored(p.line["coins"].get<int>(), p.score, p.extras)) << p.line.dump();
    EXPECT_EQ(Tessary::HyperCasual::GameData::Level(), 2);
}

TEST_F(SqueezeLevels, ABonusLevelFreezesInTheFreezerAndPaysAFullScore) {
    eng::PlayerPrefs::SetInt("FirstRunFlag", 0);
    eng::PlayerPrefs::SetInt("GameData::Level", 8); // the order table's first gift customer
    const Played p = PlayOne();
    ASSERT_FALSE(p.line.is_null());
    EXPECT_EQ(p.line["kind"], "bonus");
    EXPECT_EQ(p.score, 100) << "bonus levels always score 100";
    EXPECT_EQ(p.line["score"], 100);
    EXPECT_TRUE(PaidAsScored(p.line["coins"].get<int>(), p.score, p.extras)) << p.line.dump();
    EXPECT_EQ(Tessary::HyperCasual::GameData::Level(), 9);
}

} // namespace
