// The bot plays levels in-process through the real bottle, candy, syrup and stencil stages;
// when the freezer takes over, the bottle shows what those stages left: the ordered candies
// and syrups, full, in bands of the poured colours, and the chosen stencil on the glass.
#include <gtest/gtest.h>

#include <cmath>

#include "bot/bot.h"
#include "engine/prefs/prefs.h"
#include "game/bottle/bottle_item.h"
#include "game/data/data.h"
#include "game/game_manager.h"
#include "game/order_manager.h"
#include "game/stages/bottle/bottle_select.h"
#include "game/stages/candy/candy_select.h"
#include "game/stages/stencil/stencil_select.h"
#include "game/stages/stencil/stencil_textures.h"
#include "game/stages/syrup/syrup_drop.h"
#include "support/data_dir_world.h"

namespace {

using namespace Tessary::HyperCasual::Glacimel;

class MakingStagesBot : public testing_support::DataDirShellWorld {
protected:
    MakingStagesBot() : DataDirShellWorld("making-stages-bot") {}
};

float Distance(eng::Color a, eng::Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

TEST_F(MakingStagesBot, TheBottleLeavesTheStagesFilledBandedAndDecorated) {
    eng::PlayerPrefs::SetInt("FirstRunFlag", 0);
    eng::PlayerPrefs::SetInt("GameData::Level", 2); // syrups are ordered on level 2, candies from 3 on
    for (const char* k : {"FirstTimeEverRateUs", "FirstTimeEverTruck", "FirstTimeEver"}) eng::PlayerPrefs::SetInt(k, 1);
    glacimel::bot::AutoplayConfig config;
    config.levels = 3;
    config.out = std::tmpfile();
    config.err = std::tmpfile();
    glacimel::bot::Autoplay bot(config);
    eng::Engine::SetInputSource(bot.input());
    Launch(60);

    int checked = 0;
    size_t orders = 0;
    GameManager::Stage last = GameManager::Stage::None;
    for (int frame = 0; frame < 60 * 600 && checked < 3 && bot.Tick(); ++frame) {
        eng::Engine::Step();
        auto* gm = eng::FindObjectOfType<GameManager>();
        if (!gm) continue;
        const GameManager::Stage now = gm->running();
        if (now == last) continue;
        last = now;
        if (now != GameManager::Stage::Freeze) continue;
        SCOPED_TRACE("level " + std::to_string(checked + 1));
        BottleItem* bottle = eng::FindObjectOfType<BottleSelect>()->GetSelected();
        auto* syrup = eng::FindObjectOfType<SyrupDrop>();
        auto* stencil = eng::FindObjectOfType<StencilSelect>();
        ASSERT_NE(bottle, nullptr);
        ASSERT_TRUE(syrup && stencil);
        // Full: by count or let go at 90 % or more.
        EXPECT_GE(bottle->GetLiquidLevel(), 0.9f - 1e-4f);
        // Every band below the level is one of the poured syrups' colours.
        const auto stats = syrup->GetStats();
        ASSERT_FALSE(stats.empty());
        const int rows = bottle->GetBandRows();
        for (int y = 0; y < static_cast<int>(static_cast<float>(rows) * 0.9f); ++y) {
            float best = 10.0f;
            for (const auto& [id, count] : stats) best = std::min(best, Distance(bottle->GetBandColor(y), Data::FindSyrup(id)->Color));
            EXPECT_LT(best, 0.02f) << "row " << y;
        }
        // What was made is what the order showed: every ordered candy dropped, every
        // ordered syrup poured, the first one at the bottom.
        const OrderData& order = OrderManager::Order;
        SCOPED_TRACE(order.ToString());
        orders += order.Candies.size() + order.Syrups.size();
        const auto candies = eng::FindObjectOfType<CandySelect>()->GetStats();
        for (const CandyOrderData& c : order.Candies) EXPECT_TRUE(candies.contains(c.Candy.Id)) << c.Candy.Id;
        for (const SyrupOrderData& o : order.Syrups) EXPECT_TRUE(stats.contains(o.Syrup.Id)) << o.Syrup.Id;
        if (!order.Syrups.empty()) EXPECT_LT(Distance(bottle->GetBandColor(0), order.Syrups.front().Syrup.Color), 0.02f);
        // The bot took a picture: it is on the glass.
        ASSERT_NE(stencil->GetSelected(), nullptr);
        const eng::TextureHandle picture = StencilSelect::PictureOf(*stencil->GetSelected());
        EXPECT_TRUE(static_cast<bool>(picture)) << stencil->GetSelected()->Id;
        EXPECT_EQ(bottle->GetBottleStencil(), picture);
        ++checked;
    }
    EXPECT_EQ(checked, 3) << "levels that reached the freezer";
    EXPECT_GT(orders, 0u) << "the levels ordered something to follow";
    EXPECT_EQ(bot.exitStatus(), 0);
}

} // namespace
