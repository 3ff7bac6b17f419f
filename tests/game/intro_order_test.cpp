// The customer choice and the order over the authored customers and order table: which
// order position the stored progress gives, what the table puts there, bonus customers
// without a gift, and the orders composed for them.
#include <gtest/gtest.h>

#include <set>

#include "game/data/customer_names.h"
#include "game/data/data.h"
#include "tests/game/intro_fixture.h"

namespace intro_testing {

namespace {

using Tessary::HyperCasual::Glacimel::IsBonusCustomer;
using Tessary::HyperCasual::Glacimel::IsSpecialCustomer;
using Tessary::HyperCasual::Glacimel::OrderManager;

// Works through the real customer list and order table. Tests set the stored progress, call Choose
// and compare with At, so they follow the table when customers move.
class IntroOrder : public IntroWorld {
protected:
    void SetUp() override {
        IntroWorld::SetUp();
        om_ = MakeOrderManager();
    }
    // The customer chosen for the stored progress.
    std::string Choose() {
        // The choice is left in a static of the order manager, so its name can be read straight
        // afterwards.
        om_->PrepareCharacter();
        return OrderManager::Prefab.name();
    }
    // The authored customer at an order position.
    std::string At(int position) const {
        // Positions count from 1 and the table from 0, and the table holds indices into the
        // customer list. Position 5 thus reads entry 4, which names the customer. Valid only from
        // 1 to the table's size.
        return om_->_customers[static_cast<size_t>(om_->_order[static_cast<size_t>(position - 1)])].name();
    }
    OrderManager* om_ = nullptr;
};

TEST_F(IntroOrder, TheAuthoredTableHasSpecialAndGiftCustomersAtTheirPlaces) {
    // Asserted first because the lookups below go up to position 28.
    ASSERT_GE(om_->_order.size(), 30u);
    for (int p : {5, 12, 20, 28}) EXPECT_TRUE(IsSpecialCustomer(At(p))) << p;
    for (int p : {8, 16, 25}) EXPECT_TRUE(IsBonusCustomer(At(p))) << p;
    // Every entry has to point into the customer list. A negative one turns into a huge unsigned
    // number and fails as well.
    for (int index : om_->_order) ASSERT_LT(static_cast<size_t>(index), om_->_customers.size());
}

TEST_F(IntroOrder, AFreshInstallationTakesTheFirstPosition) {
    EXPECT_EQ(Choose(), At(1));
    // Index is the place in the customer list, not the position in the order.
    EXPECT_EQ(OrderManager::Index, om_->_order[0]);
    EXPECT_TRUE(OrderManager::Gift.empty());
}

TEST_F(IntroOrder, StoredProgressMovesTheOrderPosition) {
    struct Case {
        const char* what;
        int level, levelsToAdd, bonusHack, skipped, position;
    };
    // The position is the level plus the levels to add minus the bonus count, held at 1 or above,
    // and then the skips are added. Level 9 with one bonus win gives 8. Level 1 with three gives
    // -2, raised to 1, and two skips make it 3. Expected positions have to stay inside the table,
    // because At reads it directly.
    const Case cases[] = {
        {"level 4", 4, 0, 0, 0, 4},
        {"a skipped VIP", 5, 0, 0, 1, 6},
        {"a won special level", 5, 1, 0, 0, 6},
        {"a headless bonus win", 9, 0, 1, 0, 8},
        {"never below position 1", 1, 0, 3, 0, 1},
        {"skips add on top of the floor", 1, 0, 3, 2, 3},
        {"the last authored position", 32, 0, 0, 0, 32},
        {"a negative skip count counts as none", 4, 0, 0, -100, 4},
        {"a negative level reads as the first", -7, 0, 0, 0, 1},
    };
    // All four values are written in each pass, so nothing is left over from the case before.
    for (const Case& c : cases) {
        SetLevel(c.level);
        eng::PlayerPrefs::SetInt("LevelsToAdd", c.levelsToAdd);
        eng::PlayerPrefs::SetInt("BonusLevelHack2", c.bonusHack);
        eng::PlayerPrefs::SetInt("SkippedLevels", c.skipped);
        EXPECT_EQ(Choose(), At(c.position)) << c.what;
    }
}

// Every term of the position is a stored value: at the 32-bit limits it saturates
// instead of wrapping into the order table's negative indices.
TEST_F(IntroOrder, StoredValuesAtTheLimitsStillChooseACustomer) {
    // Each row pushes one or more terms to an end of the range, including a subtraction of the
    // smallest value, whose negation doesn't fit in 32 bits.
    const struct {
        int level, levelsToAdd, bonusHack, skipped;
    } cases[] = {
        {1, 0, 0, INT32_MAX},
        {INT32_MAX, INT32_MAX, 0, INT32_MAX},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MIN},
        {1, 0, INT32_MIN, 0},
    };
    for (const auto& c : cases) {
        SetLevel(c.level);
        eng::PlayerPrefs::SetInt("LevelsToAdd", c.levelsToAdd);
        eng::PlayerPrefs::SetInt("BonusLevelHack2", c.bonusHack);
        eng::PlayerPrefs::SetInt("SkippedLevels", c.skipped);
        const int p = OrderManager::OrderPosition();
        EXPECT_GE(p, 1) << c.level << " " << c.skipped;
        // Such positions lie far outside the table, so this also shows that the choice past its
        // end yields a customer.
        EXPECT_FALSE(Choose().empty());
    }
    SetLevel(1);
    eng::PlayerPrefs::SetInt("LevelsToAdd", 0);
    eng::PlayerPrefs::SetInt("BonusLevelHack2", 0);
    eng::PlayerPrefs::SetInt("SkippedLevels", INT32_MAX);
    // 1 plus the largest value would need 2147483648, one more than fits, so the result stays at
    // the limit.
    EXPECT_EQ(OrderManager::OrderPosition(), INT32_MAX);
}

TEST_F(IntroOrder, WinningASpecialLevelMovesTheNextChoiceOn) {
    SetLevel(5);
    ASSERT_TRUE(IsSpecialCustomer(Choose()));
    // Winning against a special customer raises LevelsToAdd and leaves the level alone. The
    // position still moves, here from 5 to 6.
    om_->MarkLevel();
    EXPECT_EQ(eng::PlayerPrefs::GetInt("LevelsToAdd", 0), 1);
    EXPECT_EQ(Choose(), At(6)); // the stored level did not rise
    om_->MarkLevel();           // a regular win moves nothing
    EXPECT_EQ(eng::PlayerPrefs::GetInt("LevelsToAdd", 0), 1);
}

TEST_F(IntroOrder, PastTheAuthoredOrderRegularCustomersComeUntilPosition102) {
    // Tries the first position after the table, one in the middle and the last before specials may
    // return. With the other stored values unset, the level is the position.
    for (int p : {static_cast<int>(om_->_order.size()) + 1, 60, 102})
        for (uint64_t seed = 1; seed <= 25; ++seed) {
            // Fixed seeds make every draw repeatable, and the seed in the message is enough to run
            // a failing case again.
            eng::Random::InitState(seed);
            SetLevel(p);
            const std::string name = Choose();
            EXPECT_FALSE(IsSpecialCustomer(name)) << "position " << p << " seed " << seed;
            EXPECT_FALSE(IsBonusCustomer(name)) << "position " << p << " seed " << seed;
        }
    // Well past it every draw is due a special customer.
    SetLevel(110);
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        eng::Random::InitState(seed);
        EXPECT_TRUE(IsSpecialCustomer(Choose())) << seed;
    }
}

TEST_F(IntroOrder, PastTheAuthoredOrderSpecialsComeEveryFewLevelsCycleAndLetTheLevelRise) {
    // The number of special customers, which is the length of one full round.
    size_t pool = 0;
    for (const auto& c : om_->_customers) pool += IsSpecialCustomer(c.name());
    ASSERT_GE(pool, 2u);
    // Play 120 won levels from level 100: a special win moves the order on, a regular one
    // raises the level.
    SetLevel(100);
    std::vector<int> specialAt;
    std::vector<std::string> specials;
    for (int played = 0; played < 120; ++played) {
        // Read before the choice. Both branches below move the position by exactly one, through
        // LevelsToAdd or through the level, so differences between positions count the levels
        // played.
        const int position = OrderManager::OrderPosition();
        const std::string name = Choose();
        if (IsSpecialCustomer(name)) {
            // Choosing twice without a win in between has to give the same customer. Otherwise
            // coming back to the menu would use up specials.
            EXPECT_EQ(Choose(), name) << "the menu showing again keeps the special, position " << position;
            specialAt.push_back(position);
            specials.push_back(name);
            om_->MarkLevel();
        } else {
            SetLevel(eng::PlayerPrefs::GetInt("GameData::Level", 1) + 1);
        }
    }
    // The level starts at 100 and rises only with regular wins, so a value above 180 needs at
    // least 81 of the 120 levels.
    EXPECT_GT(eng::PlayerPrefs::GetInt("GameData::Level", 1), 180) << "most levels raise the level";
    // More specials than the pool holds are needed, so that the first round taken below is
    // complete.
    ASSERT_GT(specialAt.size(), pool);
    for (size_t i = 1; i < specialAt.size(); ++i) {
        // A gap of 3, say from 105 to 108, leaves two regular customers between the specials.
        const int gap = specialAt[i] - specialAt[i - 1];
        EXPECT_TRUE(gap >= 3 && gap <= 5) << "gap " << gap << " before position " << specialAt[i];
    }
    // A set drops repeats, so it reaches the pool's size only if the first round names each
    // special once.
    const std::set<std::string> firstRound(specials.begin(), specials.begin() + static_cast<long>(pool));
    EXPECT_EQ(firstRound.size(), pool) << "specials cycle through the pool before one comes again";
}

TEST_F(IntroOrder, AGiftCustomerPrefersTheSkullThenTheCowThenAnyOther) {
    SetLevel(8);
    ASSERT_TRUE(IsBonusCustomer(Choose()));
    EXPECT_NE(OrderManager::Gift.find("skull"), std::string::npos);
    // Owning a gift takes it off the list, and the next choice at the same position moves to the
    // following preference.
    Own("bottles.bonus.skull");
    Choose();
    EXPECT_NE(OrderManager::Gift.find("cow"), std::string::npos);
    Own("bottles.bonus.cow");
    Choose();
    // With the skull and the cow both owned, the remaining choice is compared by its full id.
    EXPECT_EQ(OrderManager::Gift, "bottles.bonus.puke");
}

TEST_F(IntroOrder, AGiftCustomerWithEveryGiftOwnedGivesWayToTheNextPosition) {
    // Marks every bonus bottle as owned, so the gift customer at position 8 has nothing left to
    // give.
    for (const auto& b : Tessary::HyperCasual::Glacimel::Data::Bottles())
        if (b.Id.find("bonus.") != std::string::npos) Own(b.Id);
    SetLevel(8);
    EXPECT_EQ(Choose(), At(9));
    // The choice itself stores the step, so the position stays at 8 + 1 = 9 when the customer is
    // chosen again.
    EXPECT_EQ(eng::PlayerPrefs::GetInt("LevelsToAdd", 0), 1);
    EXPECT_TRUE(OrderManager::Gift.empty());
}

// Gives the player four candies and three syrups, so that orders have something to pick from.
// Tests that need a smaller stock delete keys again.
class IntroOrderComposition : public IntroOrder {
protected:
    void SetUp() override {
        IntroOrder::SetUp();
        for (const char* id : {"candies.bear", "candies.bean", "candies.star", "candies.heart"}) Own(id);
        for (const char* id : {"syrup.strawberry", "syrup.blueberry", "syrup.lemon"}) Own(id);
    }
};

TEST_F(IntroOrderComposition, TheFirstTwoLevelsOrderSyrupsOnly) {
    // Candies are owned here, so their absence from the order comes from the level and not from an
    // empty stock.
    for (int level : {1, 2})
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            eng::Random::InitState(seed);
            SetLevel(level);
            Choose();
            om_->PrepareOrder();
            EXPECT_TRUE(OrderManager::Order.Candies.empty()) << "level " << level << " seed " << seed;
            EXPECT_FALSE(OrderManager::Order.Syrups.empty()) << "level " << level << " seed " << seed;
        }
}

TEST_F(IntroOrderComposition, OrdersNameOnlyCandiesThePlayerOwns) {
    // One candy owned among many in the table: every regular order with candies names it.
    for (const char* id : {"candies.bean", "candies.star", "candies.heart"})
        eng::PlayerPrefs::DeleteKey(Tessary::HyperCasual::Items::OwnsKey(id));
    // Level 4 is past the first two, which order syrups only, so candy orders can occur.
    SetLevel(4); // a regular customer
    int candyOrders = 0;
    for (uint64_t seed = 1; seed <= 150; ++seed) {
        eng::Random::InitState(seed);
        ASSERT_FALSE(IsSpecialCustomer(Choose()));
        om_->PrepareOrder();
        for (const auto& c : OrderManager::Order.Candies) {
            ++candyOrders;
            EXPECT_EQ(c.Candy.Id, "candies.bear") << "seed " << seed;
        }
    }
    // The check on the id sits inside a loop over candies and would pass if none were ever
    // ordered. This count shows that it ran.
    EXPECT_GT(candyOrders, 20) << "the case is exercised";
}

TEST_F(IntroOrderComposition, ASingleOwnedSyrupIsTheWholeOrder) {
    // Leaves strawberry as the only syrup. The level is unset and counts as the first, so no candy
    // can take the place of the syrup.
    eng::PlayerPrefs::DeleteKey(Tessary::HyperCasual::Items::OwnsKey("syrup.blueberry"));
    eng::PlayerPrefs::DeleteKey(Tessary::HyperCasual::Items::OwnsKey("syrup.lemon"));
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        eng::Random::InitState(seed);
        Choose();
        om_->PrepareOrder();
        ASSERT_EQ(OrderManager::Order.Syrups.size(), 1u) << seed;
        EXPECT_EQ(OrderManager::Order.Syrups[0].Syrup.Id, "syrup.strawberry");
    }
}

TEST_F(IntroOrderComposition, CandyAmountsSplitTheTotalByKinds) {
    SetLevel(4); // a regular customer
    std::set<size_t> kinds;
    int candyOrders = 0;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        eng::Random::InitState(seed);
        ASSERT_FALSE(IsSpecialCustomer(Choose()));
        om_->PrepareOrder();
        const auto& candies = OrderManager::Order.Candies;
        // Syrup orders are passed over, since only candy amounts are checked here.
        if (candies.empty()) continue;
        ++candyOrders;
        EXPECT_TRUE(OrderManager::Order.Syrups.empty()) << "never both";
        kinds.insert(candies.size());
        // Asserted because the branches below treat anything other than one kind as two.
        ASSERT_LE(candies.size(), 2u);
        for (const auto& c : candies) {
            EXPECT_EQ(c.Candy.Id.find("special."), std::string::npos);
            if (candies.size() == 1) {
                EXPECT_GE(c.Amount, 5) << seed;
                EXPECT_LE(c.Amount, 34) << seed;
            } else {
                // The total of 5 to 34 is halved for two kinds and rounded down: 5 gives 2 each
                // and 34 gives 17. Both kinds get the same amount.
                EXPECT_GE(c.Amount, 2) << seed;
                EXPECT_LE(c.Amount, 17) << seed;
                EXPECT_EQ(c.Amount, candies[0].Amount);
            }
        }
        if (candies.size() == 2) {
            EXPECT_NE(candies[0].Candy.Id, candies[1].Candy.Id);
        }
    }
    // About 60 % of regular orders from level 3 on are candy orders.
    EXPECT_GT(candyOrders, 140);
    // 60 % of 300 seeds are 180 orders. The bounds of 140 and 220 leave 40 either way for the
    // spread of the draws.
    EXPECT_LT(candyOrders, 220);
    // Both one-kind and two-kind orders have to turn up, or one of the branches above was never
    // tested.
    EXPECT_EQ(kinds, (std::set<size_t>{1, 2}));
}

TEST_F(IntroOrderComposition, ASpecialCustomerAlwaysOrdersItsOwnCandy) {
    // Position 12 in the authored table belongs to a special customer, and the level alone gives
    // the position here.
    SetLevel(12); // Special_Dragon
    for (uint64_t seed = 1; seed <= 30; ++seed) {
        eng::Random::InitState(seed);
        ASSERT_EQ(Choose(), "Special_Dragon");
        om_->PrepareOrder();
        // Exactly one candy over all 30 seeds: the special order replaces the random mix. The size
        // is asserted before the first entry is read.
        ASSERT_EQ(OrderManager::Order.Candies.size(), 1u) << seed;
        EXPECT_EQ(OrderManager::Order.Candies[0].Candy.Id, "candies.special.dragon.flame");
    }
}

} // namespace

} // namespace intro_testing
