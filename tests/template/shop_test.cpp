// The shops: the grid's order, its placeholders, buying, video unlocks, wearing, the truck
// screen's choices, and the selectors that follow them. A small item table of our own
// makes each case visible; the cells are plain objects with the badges the cell shows.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/prefab.h"
#include "game/ui/notice_popup.h"
#include "template/data/content_table.h"
#include "template/data/data_files.h"
#include "template/save/save_data.h"
#include "template/screens/item_selectors.h"
#include "template/screens/screens.h"
#include "template/screens/shop_items.h"
#include "template/ui/item_ui.h"
#include "widgets_fixture.h"

using namespace Tessary::HyperCasual;
using namespace Tessary::HyperCasual::Template;

namespace {

// ---------------------------------------------------------------- order and placeholders

ItemData Item(const std::string& id, RewardType type, int price) { return {.Id = id, .Icon = "", .Name = id, .Type = type, .Price = price}; }

// Keeps the order of the items, so two lists can be compared by id alone.
std::vector<std::string> Ids(const std::vector<ItemData>& items) {
    std::vector<std::string> ids;
    for (const auto& i : items) ids.push_back(i.Id);
    return ids;
}

// The sort depends on which items are owned, and that is read from the saves, so even these tests
// of pure order need a game world.
class ShopOrder : public testing_support::GameWorld {};

TEST_F(ShopOrder, OwnedFirstThenCoinsGemsUnlocksByPriceThenTableOrder) {
    // Gem items between coins and unlocks defeat a comparison that only orders (coins,
    // unlock) pairs; equal keys (the two 50-coin items, the two free owned ones) must keep
    // the table's order whatever the sort does inside.
    const std::vector<ItemData> table = {
        Item("c.unlock", RewardType::Unlock, 0), Item("c.gem5", RewardType::Gems, 5),   Item("c.coin50a", RewardType::Coins, 50),
        Item("c.owned9", RewardType::Gems, 9),   Item("c.gem2", RewardType::Gems, 2),   Item("c.coin50b", RewardType::Coins, 50),
        Item("c.owned0a", RewardType::Coins, 0), Item("c.rv", RewardType::Unlock, -1), Item("c.coin10", RewardType::Coins, 10),
        Item("c.owned0b", RewardType::Unlock, 0),
    };
    // The three owned items have three different types, so the expected list shows that owning an
    // item outranks its type.
    for (const char* owned : {"c.owned9", "c.owned0a", "c.owned0b"}) Items::AddItems(owned, 1, "General");
    // Read in groups: owned at 0, 0 and 9; coins at 10, 50 and 50; gems at 2 and 5; unlocks at -1
    // and 0. The price of -1 is compared as a plain number, which puts the video unlock ahead of
    // the locked one.
    const std::vector<std::string> expected = {"c.owned0a", "c.owned0b", "c.owned9", "c.coin10", "c.coin50a", "c.coin50b",
                                               "c.gem2",    "c.gem5",    "c.rv",     "c.unlock"};
    std::vector<ItemData> sorted = table;
    ShopSort(sorted);
    EXPECT_EQ(Ids(sorted), expected);
    // The same order from any starting order of distinct keys.
    std::vector<ItemData> reversed(table.rbegin(), table.rend());
    ShopSort(reversed);
    // Only ties may depend on the starting order. Once the two tied pairs are swapped back, the
    // list has to match the first one exactly.
    std::vector<std::string> got = Ids(reversed);
    std::swap(got[0], got[1]); // the free owned pair tie: reversed input keeps it reversed
    std::swap(got[4], got[5]); // as does the 50-coin pair
    EXPECT_EQ(got, expected);
}

TEST(ShopFillers, RowsOfThreeAndNineCellsOnTheGridFourCellsOnTheStrip) {
    struct Case {
        int items, customize, truck;
    };
    // The grid is filled up to nine cells, and beyond nine only to the end of the row. With 5
    // items one more would complete a row, but the minimum of nine asks for 4; with 10 the next
    // full row ends at 12, which gives 2. The strip only has its minimum of four, so 2 items get 2
    // placeholders and 5 items get none.
    for (const Case& c : {Case{0, 9, 4}, Case{2, 7, 2}, Case{4, 5, 0}, Case{5, 4, 0}, Case{9, 0, 0}, Case{10, 2, 0}, Case{12, 0, 0}}) {
        EXPECT_EQ(CustomizeFillers(c.items), c.customize) << c.items;
        EXPECT_EQ(TruckFillers(c.items), c.truck) << c.items;
    }
}

TEST(ShopIds, PartsAndCategory) {
    EXPECT_EQ(IdParts("truck.skin.blue"), (std::vector<std::string>{"truck", "skin", "blue"}));
    EXPECT_EQ(IdCategory("customize.hands.paws"), "customize");
    // An id without a dot has no category; the whole id is not taken for one.
    EXPECT_EQ(IdCategory("nodot"), "");
}

// ---------------------------------------------------------------- the screens

const char* kTable = R"([
  {"Id": "candies.bear", "Icon": "", "Name": "Bear", "Type": "Coins", "Price": 0},
  {"Id": "candies.star", "Icon": "", "Name": "Star", "Type": "Coins", "Price": 90},
  {"Id": "candies.cube", "Icon": "", "Name": "Cube", "Type": "Gems", "Price": 8},
  {"Id": "candies.ring", "Icon": "", "Name": "Ring", "Type": "Unlock", "Price": -1},
  {"Id": "candies.swirl", "Icon": "", "Name": "Swirl", "Type": "Unlock", "Price": 0},
  {"Id": "customize.trinket.tips", "Icon": "", "Name": "Tips", "Type": "Coins", "Price": 0},
  {"Id": "customize.trinket.bow", "Icon": "", "Name": "Bow", "Type": "Coins", "Price": 150},
  {"Id": "customize.hands.gloves", "Icon": "", "Name": "Gloves", "Type": "Coins", "Price": 0},
  {"Id": "customize.hands.paws", "Icon": "", "Name": "Paws", "Type": "Coins", "Price": 40},
  {"Id": "truck.skin.blue", "Icon": "", "Name": "Blue", "Type": "Coins", "Price": 0},
  {"Id": "truck.skin.pink", "Icon": "", "Name": "Pink", "Type": "Coins", "Price": 150},
  {"Id": "truck.sign.star", "Icon": "", "Name": "Star", "Type": "Coins", "Price": 10},
  {"Id": "truck.sign.none", "Icon": "", "Name": "None", "Type": "Coins", "Price": 20},
  {"Id": "truck.shape.small", "Icon": "", "Name": "Small", "Type": "Coins", "Price": 0},
  {"Id": "truck.sign.skinny", "Icon": "", "Name": "Skinny", "Type": "Coins", "Price": 0}
])";

// A cell like the authored one: every badge an object of its own, the price text inside its pill.
eng::GameObject* CellFactory(eng::Transform* parent) {
    eng::GameObject* go = eng::GameObject::Create<eng::ui::RectTransform>("Cell", parent);
    auto* cell = go->AddComponent<ItemUI>();
    // Captures go by value, so each badge becomes a child of this cell.
    auto child = [go](const char* name) { return eng::GameObject::Create<eng::ui::RectTransform>(name, go->transform()); };
    cell->_owned = child("Owned");
    cell->_locked = child("Locked");
    cell->_selected = child("Selected");
    cell->_soon = child("Soon");
    cell->_rv = child("Video");
    // The amount sits inside the pill, so a test that asks whether a price is visible has to look
    // at the parent of the amount, not at the text.
    eng::GameObject* pill = child("Price");
    cell->_amount = eng::GameObject::Create<eng::ui::RectTransform>("Amount", pill->transform())->AddComponent<eng::ui::Text>();
    cell->_icon = child("Icon")->AddComponent<eng::ui::Image>();
    cell->_syrupIcon = child("Syrup")->AddComponent<eng::ui::Image>();
    // All badges start switched off. One that is active later was therefore turned on by the
    // cell's own code, not left on by this factory.
    for (auto* badge : {cell->_owned.get(), cell->_locked.get(), cell->_selected.get(), cell->_soon.get(), cell->_rv.get()})
        badge->SetActive(false);
    return go;
}

// Runs the screens on kTable instead of the game's items: the table is written to a temporary
// directory and ContentPaths is pointed at it. MakeScreen builds a screen with its grid and sample
// cell, and CellOf and GridIds read back what the screen laid out.
class ShopScreens : public widgets_test::WidgetWorld {
protected:
    void SetUp() override {
        WidgetWorld::SetUp();
        // Named after the running test, so two tests running at the same time do not share an
        // items.json. It is deleted first because a run that broke off may have left one behind.
        dir_ = std::filesystem::path(testing::TempDir()) / ("glacimel-shop-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before anything can load it.
        std::ofstream(dir_ / "items.json") << kTable;
        ContentPaths::SetRoot(dir_);
        // The notice banner, so a refused purchase can be seen.
        eng::GameObject* banner = Rect("Notice");
        notice = banner->AddComponent<Glacimel::NoticePopup>();
        notice->_canvas = banner->AddComponent<eng::ui::CanvasGroup>();
        notice->_content = TextOn(Rect("Text", banner->transform()));
        // Lets the banner start before a test builds a screen that may need it.
        eng::Engine::Step();
    }
    void TearDown() override {
        // The path is reset before the directory goes, so the root does not point at a deleted
        // directory.
        ContentPaths::Reset();
        std::filesystem::remove_all(dir_);
        WidgetWorld::TearDown();
    }
    // Builds the least a screen needs: a root, a grid under it and a sample cell in _item. It does
    // not start the screen; each test calls Init itself, because what Init grants and selects is
    // part of what is tested.
    template <class TScreen>
    TScreen* MakeScreen(const char* name) {
        eng::GameObject* root = Rect(name);
        auto* screen = root->AddComponent<TScreen>();
        eng::GameObject* grid = Rect("Grid", root->transform());
        screen->_item = eng::Instantiate(eng::GameObject::Factory(CellFactory), grid->transform())->template GetComponent<ItemUI>();
        // The sample cell is switched off and is no item itself; the lists expected from Cells()
        // do not contain it.
        screen->_item->gameObject()->SetActive(false);
        return screen;
    }
    // Returns null when the id is not among the cells. Callers use the result at once, so they
    // must ask for an id of the category that is open. Buying re-sorts the grid, so look the cell
    // up again afterwards instead of keeping the pointer.
    template <class TScreen>
    ItemUI* CellOf(TScreen* screen, const std::string& id) {
        for (ItemUI* c : screen->Cells())
            if (c->Id == id) return c;
        return nullptr;
    }
    // Turns the grid into one list that shows order and placeholders together. A cell with its
    // _soon badge on reads as "?", whatever its Id holds.
    template <class TScreen>
    std::vector<std::string> GridIds(TScreen* screen) {
        std::vector<std::string> ids;
        for (ItemUI* c : screen->Cells()) ids.push_back(c->_soon->activeSelf() ? "?" : c->Id);
        return ids;
    }
    // A missing badge counts as off, so a check for false also passes on a reference that was
    // never set.
    static bool On(const eng::Ref<eng::GameObject>& go) { return go && go->activeSelf(); }

    std::filesystem::path dir_;
    Glacimel::NoticePopup* notice = nullptr;
};

TEST_F(ShopScreens, FirstStartGrantsTheFreeItemsOnceAndChoosesTheDefaults) {
    auto* customize = MakeScreen<CustomizeUI>("CustomizeUI");
    auto* truck = MakeScreen<TruckCustomizeScreen>("TruckUI");
    customize->Init();
    truck->Init();
    // Repeats the start after both screens have run. A grant that did not look at what is already
    // owned would raise the counts below to 2.
    customize->Init();
    for (const char* id : {"candies.bear", "customize.trinket.tips", "customize.hands.gloves", "truck.skin.blue", "truck.shape.small",
                           "truck.sign.skinny"})
        EXPECT_EQ(Items::GetItems(id), 1) << id << ": granted once, on the first start only";
    // star costs 90. swirl and ring have prices of 0 and -1 but are unlocks, so a test of the
    // price alone would wrongly grant them.
    for (const char* id : {"candies.star", "candies.swirl", "candies.ring"}) EXPECT_EQ(Items::GetItems(id), 0) << id;
    const auto crumbs = Crumbs();
    // One line for each of the six free items across all three starts; a repeated grant would show
    // up here as a seventh.
    EXPECT_EQ(std::count(crumbs.begin(), crumbs.end(), "AnalyticsManager:: ChangeItem / GainItem"), 6);
    EXPECT_EQ(customize->_trinketSelected, "customize.trinket.tips");
    EXPECT_EQ(customize->_handsSelected, "customize.hands.gloves");
    EXPECT_EQ(Items::GetSelected("truck.shape", ""), "truck.shape.small");
    EXPECT_EQ(Items::GetSelected("truck.skin", ""), "truck.skin.blue");
    // The default sign is not a free item: none costs 20 and is not granted above, yet it is
    // selected. The free skinny sign is granted but not chosen.
    EXPECT_EQ(Items::GetSelected("truck.sign", ""), "truck.sign.none");
    EXPECT_FALSE(customize->IsOpen());
    EXPECT_FALSE(truck->IsOpen());
}

TEST_F(ShopScreens, OpeningShowsCandiesSortedWithBadgesAndPlaceholders) {
    auto* screen = MakeScreen<CustomizeUI>("CustomizeUI");
    screen->Init();
    screen->Open();
    // Leaves the screen on another category before closing it, so the check after reopening shows
    // that Open goes back to candies and does not remember the last one.
    screen->ChangeCategory("customize");
    screen->Close();
    screen->Open();
    EXPECT_EQ(screen->_category, "candies");
    // Five candies and four placeholders make nine cells. bear leads because its free grant made
    // it owned; then come coins, gems and the unlocks at -1 and 0.
    EXPECT_EQ(GridIds(screen), (std::vector<std::string>{"candies.bear", "candies.star", "candies.cube", "candies.ring", "candies.swirl",
                                                         "?", "?", "?", "?"}));
    ItemUI* bear = CellOf(screen, "candies.bear");
    EXPECT_TRUE(On(bear->_owned));
    // The parent of the amount is the pill, so this covers the whole price display.
    EXPECT_FALSE(bear->_amount->transform()->parent()->gameObject()->activeSelf()) << "an owned item shows no price";
    ItemUI* star = CellOf(screen, "candies.star");
    EXPECT_EQ(star->_amount->text(), "90");
    EXPECT_FALSE(On(star->_owned) || On(star->_locked) || On(star->_rv));
    EXPECT_TRUE(On(CellOf(screen, "candies.ring")->_rv)) << "an unlock at price -1 offers a video";
    EXPECT_TRUE(On(CellOf(screen, "candies.swirl")->_locked));
}

TEST_F(ShopScreens, BuyingWithExactlyEnoughCoinsAndWithOneTooFew) {
    auto* screen = MakeScreen<CustomizeUI>("CustomizeUI");
    screen->Init();
    // ChangeCoin takes a change, not a target. Subtracting the present balance first gives 89
    // whatever the player started with, one less than star costs.
    Currency::ChangeCoin(-Currency::Coins() + 89);
    screen->Open();
    CellOf(screen, "candies.star")->Select();
    EXPECT_EQ(Items::GetItems("candies.star"), 0);
    EXPECT_EQ(Currency::Coins(), 89);
    EXPECT_EQ(notice->_content->text(), "EARN MORE MONEY TO BUY");
    // A refused purchase must leave no trace: no item, no coins taken and no first purchase
    // counted.
    EXPECT_EQ(Challenges::GetDataValue("FirstBuy"), 0);

    // 89 + 1 = 90, exactly the price. The purchase has to go through at equality and leave 0.
    Currency::ChangeCoin(1);
    CellOf(screen, "candies.star")->Select();
    EXPECT_EQ(Items::GetItems("candies.star"), 1);
    EXPECT_EQ(Currency::Coins(), 0);
    EXPECT_EQ(Challenges::GetDataValue("FirstBuy"), 1);
    EXPECT_EQ(GridIds(screen)[1], "candies.star") << "re-sorted into the owned group";
    EXPECT_TRUE(On(CellOf(screen, "candies.star")->_owned));
}

TEST_F(ShopScreens, GemsShortSaysNothingAndAStaleCellIsSkipped) {
    auto* screen = MakeScreen<CustomizeUI>("CustomizeUI");
    screen->Init();
    // 7 gems, one short of the 8 that cube costs.
    Currency::ChangeGem(-Currency::Gems() + 7);
    screen->Open();
    CellOf(screen, "candies.cube")->Select();
    EXPECT_EQ(Items::GetItems("candies.cube"), 0);
    // A refused coin purchase puts its message in this text. A refused gem purchase leaves the
    // text alone.
    EXPECT_EQ(notice->_content->text(), "");

    ItemUI* stale = CellOf(screen, "candies.star");
    // Gives the cell an id the table does not hold, as if its item had gone while the grid was
    // still on screen.
    stale->Id = "candies.gone";
    stale->Select(); // no throw out of a button handler
    EXPECT_TRUE(Logged("Item candies.gone was not found"));
    EXPECT_EQ(Items::GetItems("candies.gone"), 0);
}

TEST_F(ShopScreens, VideoUnlocksFollowThePriceAndTheSkippedList) {
    auto* screen = MakeScreen<CustomizeUI>("CustomizeUI");
    screen->Init();
    // The list holds each id between commas, at its ends as well. It is written before Open
    // because the badges are read after that. swirl is an unlock at price 0, which normally shows
    // as locked; being on the list turns it into a video offer.
    eng::PlayerPrefs::SetString("SkippedRewards", ",candies.swirl,");
    screen->Open();
    ItemUI* swirl = CellOf(screen, "candies.swirl");
    EXPECT_TRUE(On(swirl->_rv));
    EXPECT_FALSE(On(swirl->_locked));
    // Called directly in place of a finished video. The argument says whether it was watched to
    // the end, and only true may unlock the item.
    swirl->_RvOK(false);
    EXPECT_EQ(Items::GetItems("candies.swirl"), 0) << "a video not watched changes nothing";
    swirl->_RvOK(true);
    EXPECT_EQ(Items::GetItems("candies.swirl"), 1);
    EXPECT_TRUE(On(CellOf(screen, "candies.swirl")->_owned));
}

TEST_F(ShopScreens, WearingChangesOnlyItsOwnGroupAndTellsTheSelectors) {
    auto* screen = MakeScreen<CustomizeUI>("CustomizeUI");
    screen->Init();
    std::vector<std::string> told;
    const int id = screen->AddSkinChanged([&told](const std::string& s) { told.push_back(s); });
    // A new listener is told the current choices at once, one call per group. A selector added
    // late therefore starts out right without waiting for a change.
    EXPECT_EQ(told, (std::vector<std::string>{"customize.trinket.tips", "customize.hands.gloves"}));
    screen->Open();
    screen->ChangeCategory("customize");
    CellOf(screen, "customize.hands.paws")->Select(); // 40 coins, bought and worn
    EXPECT_EQ(Items::GetSelected("customize.hands", ""), "customize.hands.paws");
    EXPECT_EQ(Items::GetSelected("customize.trinket", ""), "customize.trinket.tips");
    EXPECT_EQ(told.back(), "customize.hands.paws");
    // Each group keeps a choice of its own, so two cells of this one category are marked at the
    // same time. Within hands, the mark has moved from gloves to paws.
    EXPECT_TRUE(On(CellOf(screen, "customize.hands.paws")->_selected));
    EXPECT_TRUE(On(CellOf(screen, "customize.trinket.tips")->_selected));
    EXPECT_FALSE(On(CellOf(screen, "customize.hands.gloves")->_selected));

    // A candy is only owned, never worn.
    screen->RemoveSkinChanged(id);
    const size_t before = told.size();
    screen->ChangeCategory("candies");
    CellOf(screen, "candies.bear")->Select();
    EXPECT_EQ(told.size(), before);

    // Selectors answer to their own group only.
    eng::GameObject* hands = eng::GameObject::Create("Hands");
    auto* selector = hands->AddComponent<SkinSelector>();
    // The group is the middle part of an id: "hands" in customize.hands.paws.
    selector->_group = "hands";
    eng::GameObject* gloves = eng::GameObject::Create("Gloves");
    eng::GameObject* paws = eng::GameObject::Create("Paws");
    selector->_options = {{"customize.hands.gloves", gloves}, {"customize.hands.paws", paws}};
    selector->_Refresh("customize.hands.paws");
    // bow belongs to the trinket group. If the selector took every id for its own, it would find
    // no match among its options and could switch paws off.
    selector->_Refresh("customize.trinket.bow");
    EXPECT_FALSE(gloves->activeSelf());
    EXPECT_TRUE(paws->activeSelf());
}

TEST_F(ShopScreens, TruckScreenNoneFirstPlaceholdersAndOneCategoryPerId) {
    auto* screen = MakeScreen<TruckCustomizeScreen>("TruckUI");
    screen->Init();
    // Coins for the sign bought further down, so that a refusal cannot get in the way.
    Currency::ChangeCoin(1000);
    std::vector<std::string> told;
    screen->AddSkinChanged([&told](const std::string& s) { told.push_back(s); });
    // The truck has three groups, so the listener hears three choices as soon as it is added.
    EXPECT_EQ(told, (std::vector<std::string>{"truck.skin.blue", "truck.shape.small", "truck.sign.none"}));
    screen->Open();
    EXPECT_EQ(GridIds(screen), (std::vector<std::string>{"truck.skin.blue", "truck.skin.pink", "?", "?"})) << "2 items, 2 placeholders";
    screen->ChangeCategory("sign");
    // "none" leads though it costs more than the star.
    EXPECT_EQ(GridIds(screen), (std::vector<std::string>{"truck.sign.none", "truck.sign.skinny", "truck.sign.star", "?"}));

    // "truck.sign.skinny" contains the word "skin". Looking for the group name anywhere in the id
    // would also change the paint; comparing the middle part does not.
    CellOf(screen, "truck.sign.skinny")->Select(); // owned (free): chosen as a sign, never as a skin
    EXPECT_EQ(Items::GetSelected("truck.sign", ""), "truck.sign.skinny");
    EXPECT_EQ(Items::GetSelected("truck.skin", ""), "truck.skin.blue");
    // star is not owned yet, so this one click both buys it for 10 coins and puts it on.
    CellOf(screen, "truck.sign.star")->Select();
    EXPECT_EQ(Items::GetItems("truck.sign.star"), 1);
    EXPECT_EQ(Challenges::GetDataValue("FirstBuy"), 1);
    EXPECT_EQ(told.back(), "truck.sign.star");
}

TEST_F(ShopScreens, TheTruckPaintFollowsOnlyAKnownPaintOfItsGroup) {
    eng::GameObject* truck = eng::GameObject::Create("Truck");
    auto* paint = truck->AddComponent<TruckSkinSelector>();
    paint->_group = "skin";
    eng::GameObject* body = eng::GameObject::Create("Body");
    auto* renderer = body->AddComponent<eng::MeshRenderer>();
    // The two handles only have to differ, so that the checks can tell which one was applied.
    eng::MaterialHandle blue{1, 1}, pink{2, 1};
    paint->_renderers = {renderer};
    paint->_options = {{"truck.skin.blue", blue}, {"truck.skin.pink", pink}};
    paint->_Refresh("truck.skin.pink");
    // Checked before the element is read, and it also shows that the paint is the renderer's only
    // material.
    ASSERT_EQ(renderer->materials.size(), 1u);
    EXPECT_EQ(renderer->materials[0], pink);
    paint->_Refresh("truck.skin.gold"); // no such paint: unchanged
    // The gold paint above had the right group but no entry; this id has the wrong group. In both
    // cases the renderer has to keep pink, not lose its material.
    paint->_Refresh("truck.sign.star");
    EXPECT_EQ(renderer->materials[0], pink);
}

} // namespace
