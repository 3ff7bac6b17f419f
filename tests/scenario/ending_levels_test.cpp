// Five levels in a row in the whole game, played by the bot from Play through every stage
// and the ending to the result screen: each ends in exactly one reaction, the one its
// score calls for; each pays the coins of its score; the level goes up each time; nothing
// goes wrong in the log.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>

#include <nlohmann/json.hpp>

#include "bot/bot.h"
#include "engine/core/application.h"
#include "engine/prefs/prefs.h"
#include "game/stages/ending/ending.h"
#include "game/stages/squeeze/squeeze.h"
#include "gameplay/progress_bar.h"
#include "support/data_dir_world.h"
#include "template/save/save_data.h"

namespace {

class EndingLevels : public testing_support::DataDirShellWorld {
protected:
    EndingLevels() : DataDirShellWorld("ending-levels") {}
};

// Reads a tmpfile back whole.
std::string Contents(std::FILE* f) {
    std::string text;
    std::rewind(f);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    return text;
}

TEST_F(EndingLevels, FiveLevelsThroughTheEndingEachWithTheReactionItsScoreCallsFor) {
    eng::PlayerPrefs::SetInt("FirstRunFlag", 0);
    eng::PlayerPrefs::SetInt("GameData::Level", 2);
    for (const char* k : {"FirstTimeEverRateUs", "FirstTimeEverTruck", "FirstTimeEver"}) eng::PlayerPrefs::SetInt(k, 1);

    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    glacimel::bot::AutoplayConfig config;
    config.levels = 5;
    config.out = out;
    config.err = err;
    glacimel::bot::Autoplay bot(config);
    eng::Engine::SetInputSource(bot.input());
    Launch(0);
    // Over each ending: the level's progress bar is gone (the squeeze's fill is the
    // gauge), and the pull's hint is up before the pull opens, while she takes the bottle.
    int endingFrames = 0, barFrames = 0, hintedBeforeThePull = 0;
    bool hinted = false;
    for (int frame = 0; frame < 60 * 60 * 5 && !eng::Engine::hasQuit(); ++frame) {
        if (!eng::Engine::Step() || !bot.Tick()) break;
        using Tessary::HyperCasual::Glacimel::Ending;
        using Tessary::HyperCasual::Glacimel::Squeeze;
        const Ending* ending = eng::FindObjectOfType<Ending>();
        const Squeeze* squeeze = ending ? ending->gameObject()->GetComponentInChildren<Squeeze>() : nullptr;
        if (!squeeze || !squeeze->HasEnding()) {
            hinted = false;
            continue;
        }
        ++endingFrames;
        barFrames += flow->GetProgressBarRef()->gameObject()->activeInHierarchy() ? 1 : 0;
        if (!ending->allowed() && !hinted && squeeze->_swipeTutorial->activeInHierarchy()) {
            hinted = true;
            ++hintedBeforeThePull;
        }
    }
    EXPECT_GT(endingFrames, 0);
    EXPECT_EQ(barFrames, 0) << "the level's progress bar shows over the ending";
    EXPECT_EQ(hintedBeforeThePull, 5) << "endings whose pull was hinted before it opened";
    EXPECT_EQ(bot.exitStatus(), 0) << Contents(err);
    ASSERT_EQ(bot.levelsDone(), 5);

    // The level lines, the scores the ending was entered with and the reactions played.
    std::vector<nlohmann::json> lines;
    {
        const std::string text = Contents(out);
        size_t at = 0;
        for (size_t nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
            if (nl > at) lines.push_back(nlohmann::json::parse(text.substr(at, nl - at)));
    }
    std::vector<int> scores, extras;
    std::vector<std::string> reactions;
    const std::regex ending(R"(Squeeze:: ending: score (\d+), extra candies (\d+))");
    for (const std::string& l : log) {
        std::smatch m;
        if (std::regex_search(l, m, ending)) {
            scores.push_back(std::stoi(m[1]));
            extras.push_back(std::stoi(m[2]));
        }
        if (l.find("Ending:: Release: ") != std::string::npos) reactions.push_back(l.substr(l.rfind(' ') + 1));
        EXPECT_EQ(l.rfind("Error", 0), std::string::npos) << l;
        EXPECT_EQ(l.rfind("Exception", 0), std::string::npos) << l;
    }
    ASSERT_EQ(lines.size(), 5u);
    ASSERT_EQ(scores.size(), 5u) << "every level goes through the ending";
    ASSERT_EQ(reactions.size(), 5u) << "one reaction per level";
    int level = 2;
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(lines[i].dump());
        const bool special = lines[i]["customer"].get<std::string>().find("Special_") != std::string::npos;
        // The level goes up after each won level; a special order's level is an extra one.
        EXPECT_EQ(lines[i]["level"].get<int>(), level);
        if (!special) ++level;
        EXPECT_EQ(reactions[i], scores[i] < 50 ? "PukeShot" : "TakeShot");
        // Coins as scored: ceil(score / 2), +200 for a special order, +5 per extra candy,
        // at least 50 — doubled by the result screen's video, which the bot watches.
        const int scored = static_cast<int>(std::ceil(scores[i] / 100.0 * 50.0)) + (special ? 200 : 0) + 5 * extras[i];
        const int paid = lines[i]["coins"].get<int>();
        EXPECT_TRUE(paid == std::max(50, scored) || paid == 2 * std::max(50, scored)) << paid << " for score " << scores[i];
    }
    EXPECT_EQ(Tessary::HyperCasual::GameData::Level(), level);
    std::fclose(out);
    std::fclose(err);
}

} // namespace
