/*
 * Starts the customize screen on the item table and checks what that start grants and selects in
 * the saves.
 */
#include <gtest/gtest.h>

#include "support/game_world.h"
#include "template/data/data_files.h"
#include "template/save/save_data.h"
#include "template/screens/screens.h"

using namespace Tessary::HyperCasual;
using testing_support::GameWorld;

namespace {
class Screens : public GameWorld {};
} // namespace

TEST_F(Screens, TheCustomizeScreenGrantsEveryFreeItemOnceAndTheDefaultAccessories) {
    auto* ui = eng::GameObject::Create("CustomizeUI")->AddComponent<Template::CustomizeUI>();
    ui->Init();
    ui->Init(); // a second start grants nothing more
    int free = 0;
    for (const auto& item : Template::DataFiles::Items()) {
        // The type has to be tested as well as the price: an unlock can have a price of 0 or below
        // and still must be earned.
        const bool isFree = item.Type != Template::RewardType::Unlock && item.Price <= 0;
        EXPECT_EQ(Items::GetItems(item.Id), isFree ? 1 : 0) << item.Id;
        free += isFree;
    }
    // Without enough free items in the table, the loop above would prove little.
    EXPECT_GT(free, 3);
    EXPECT_EQ(Items::GetSelected("customize.trinket", ""), "customize.trinket.tips");
    EXPECT_EQ(Items::GetSelected("customize.hands", ""), "customize.hands.gloves");
    EXPECT_FALSE(ui->IsOpen());
}
