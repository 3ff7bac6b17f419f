// The store contract, checked on both stores, and the PlayerPrefs facade.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs/prefs.h"
#include "prefs_test_util.h"

using namespace eng;
using prefs_test::TempDir;

namespace {

// Each case gets a fresh store; the file store keeps its directory alive alongside.
struct StoreKind {
    const char* name;
    // The caller owns the store. The memory factory ignores the directory, while the file factory
    // opens its data inside it.
    std::function<std::unique_ptr<PrefsStore>(const TempDir&)> make;
};

// Each entry runs the whole PrefsContract suite once. The name becomes part of the test name, so
// it must be unique and hold only characters gtest accepts there.
const StoreKind kKinds[] = {
    {"Memory", [](const TempDir&) -> std::unique_ptr<PrefsStore> { return std::make_unique<MemoryPrefsStore>(); }},
    {"Sqlite",
     [](const TempDir& dir) -> std::unique_ptr<PrefsStore> {
         // A lambda that returns a value cannot use ASSERT, so a failed open is only recorded
         // here, with its error text. The null check in SetUp is what ends the case.
         PrefsOpenResult r = SqlitePrefsStore::Open(dir.path());
         EXPECT_TRUE(r) << r.error;
         return std::move(r.store);
     }},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const StoreKind& kind, std::ostream* os) { *os << kind.name; }

class PrefsContract : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        store = GetParam().make(dir);
        ASSERT_NE(store, nullptr);
    }
    // Declared before the store, so it is destroyed after it: the file store closes before its
    // directory is removed. Swapping the two members would delete the files under an open store.
    TempDir dir;
    std::unique_ptr<PrefsStore> store;
};

} // namespace

TEST_P(PrefsContract, ValuesRoundTripAndOverwrite) {
    // The default 12345 is none of these values, so a lost write cannot pass for a stored one.
    // Each round overwrites the last under the same key.
    for (std::int32_t v : {0, 1, -1, 100, INT32_MIN, INT32_MAX}) {
        ASSERT_TRUE(store->SetInt("Currency::Coin", v));
        EXPECT_EQ(store->GetInt("Currency::Coin", 12345), v);
    }
    // Covers empty, multi-byte, embedded-zero and large values. The literal is split after \xA4
    // because the letters c and e are hex digits and would be read into the escape. The three-byte
    // text needs its explicit length, or it would end at the zero.
    const std::string texts[] = {"",
                                 "truck.skin.blue",
                                 "gl\xC3\xA4"
                                 "ce \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC",
                                 std::string("a\0b", 3),
                                 std::string(200000, 'x')};
    for (const std::string& t : texts) {
        ASSERT_TRUE(store->SetString("GameData::Version", t));
        EXPECT_EQ(store->GetString("GameData::Version", "default"), t);
    }
}

TEST_P(PrefsContract, OtherTypeYieldsDefaultAndWriteReplacesType) {
    store->SetInt("n", 5);
    store->SetString("s", "12");
    // The conversion runs one way only: a stored 5 does not read as the text "5", though numeric
    // text does read as a number.
    EXPECT_EQ(store->GetString("n", "dflt"), "dflt");
    EXPECT_EQ(store->GetString("s", ""), "12");
    EXPECT_TRUE(store->HasKey("n"));

    // A key holds one value of one type. Writing text removes the number, and since "now text" is
    // no number, GetInt falls back to -3.
    store->SetString("n", "now text");
    EXPECT_EQ(store->GetInt("n", -3), -3);
    EXPECT_EQ(store->GetString("n", ""), "now text");
    store->SetInt("s", 9);
    EXPECT_EQ(store->GetString("s", "gone"), "gone");
    EXPECT_EQ(store->GetInt("s", 0), 9);
}

// A hand edit with quotes stores a number as text: it still reads as that number, held to
// the 32-bit range. Anything else reads as the default, and no read rewrites the value.
TEST_P(PrefsContract, NumericTextReadsAsItsNumberAndOtherTextAsTheDefault) {
    // The default -1 marks text that is not a number, and no valid row yields it. Fractions are
    // cut, so 12.9 reads 12; too large a value stops at the range's end; 1e-400 is too small to
    // represent and reads 0, not the default. Spaces around the number are allowed, but the rest
    // must parse whole, so "5 5" fails.
    const struct {
        const char* text;
        std::int32_t reads;
    } cases[] = {
        {"57", 57},          {" -3 ", -3},         {"+8", 8},
        {"12.9", 12},        {"1e3", 1000},        {"99999999999", INT32_MAX},
        {"-1e300", INT32_MIN}, {"1e-400", 0},      {"fifty", -1},
        {"0x1A", -1},        {"inf", -1},          {"", -1},
        {"5 5", -1},         {"-", -1},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(store->SetString("GameData::Level", c.text));
        EXPECT_EQ(store->GetInt("GameData::Level", -1), c.reads) << '"' << c.text << '"';
        EXPECT_EQ(store->GetString("GameData::Level", ""), c.text) << "the stored text stays as it was";
    }
}

TEST_P(PrefsContract, ReadsNeverCreateKeys) {
    EXPECT_EQ(store->GetInt("GameData::Level", 1), 1);
    EXPECT_EQ(store->GetString("GameData::Version", ""), "");
    EXPECT_FALSE(store->HasKey("GameData::Level"));
    // A second, different default exposes a read that saved the first one: it would return 1 here.
    EXPECT_EQ(store->GetInt("GameData::Level", 42), 42) << "the first default must not have been stored";
    EXPECT_TRUE(store->Keys("").empty());
}

TEST_P(PrefsContract, HasKeyDeleteKeyDeleteAll) {
    store->SetInt("a", 1);
    store->SetString("b", "x");
    EXPECT_TRUE(store->HasKey("a"));
    EXPECT_TRUE(store->HasKey("b"));
    EXPECT_TRUE(store->DeleteKey("a"));
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("a", -1), -1);
    // Deleting an absent key counts as success, so callers need not ask HasKey first.
    EXPECT_TRUE(store->DeleteKey("never-there"));
    EXPECT_TRUE(store->HasKey("b"));
    EXPECT_TRUE(store->DeleteAll());
    EXPECT_TRUE(store->Keys("").empty());
    store->SetInt("a", 2);
    EXPECT_EQ(store->GetInt("a", 0), 2) << "the store keeps working after DeleteAll";
}

TEST_P(PrefsContract, KeysByPrefixInByteOrder) {
    // "Items::Owns:" is one colon short of the prefix searched below and must not match. The key
    // ending in \xC3\xA9 sorts after the ASCII ones only if bytes compare as unsigned.
    for (const char* k : {"Items::Owns::candies.b", "Items::Used::Used::truck", "Items::Owns::candies.a",
                          "Items::Owns:", "Currency::Coin", "Items::Owns::\xC3\xA9"}) {
        store->SetInt(k, 1);
    }
    EXPECT_EQ(store->Keys("Items::Owns::"),
              (std::vector<std::string>{"Items::Owns::candies.a", "Items::Owns::candies.b", "Items::Owns::\xC3\xA9"}));
    EXPECT_EQ(store->Keys("").size(), 6u);
    EXPECT_EQ(store->Keys("").front(), "Currency::Coin");
    EXPECT_TRUE(store->Keys("Z").empty());
}

// Keys are data, never SQL: quotes, wildcards and statements round-trip as plain text.
TEST_P(PrefsContract, KeysAreOpaqueText) {
    // The empty string is a valid key. The key with a zero inside passes its length, 10, so that
    // the bytes after the zero belong to it.
    const std::string keys[] = {"", "'", "it's", "%", "_", "a%", "'; DROP TABLE prefs; --", "\"key\"",
                                std::string("nul\0inside", 10), "Items::Owns::x' OR '1'='1"};
    int n = 0;
    // Each key gets its own number, 1 to 10, and reading starts only after the last write. Two
    // keys folded into one would show the later number under both.
    for (const std::string& k : keys) ASSERT_TRUE(store->SetInt(k, ++n)) << k;
    n = 0;
    for (const std::string& k : keys) EXPECT_EQ(store->GetInt(k, 0), ++n) << k;
    EXPECT_EQ(store->Keys("").size(), std::size(keys));
    // As a LIKE pattern "%" would match all ten keys. As a plain prefix it matches one, since "a%"
    // does not start with it.
    EXPECT_EQ(store->Keys("%"), (std::vector<std::string>{"%"})) << "a prefix is not a LIKE pattern";
    EXPECT_EQ(store->Keys("_"), (std::vector<std::string>{"_"}));
    EXPECT_TRUE(store->DeleteKey("%"));
    EXPECT_TRUE(store->HasKey("a%"));
    // This key was never written. Only the longer one with the quote and OR was, so a hit here
    // would mean the key text had been run as a condition.
    EXPECT_EQ(store->GetInt("Items::Owns::x", -1), -1);
}

TEST_P(PrefsContract, WritesFromSeveralThreadsAllLand) {
    constexpr int kThreads = 4;
    constexpr int kEach = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop changes t while earlier threads
        // run. Threads share no key except "shared", which they all overwrite.
        threads.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i) {
                const std::string key = "t" + std::to_string(t) + "/" + std::to_string(i);
                store->SetInt(key, i);
                store->GetInt(key, 0);
                store->SetString("shared", key);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    // "shared" does not start with t, so the count is exactly 4 × 100 keys.
    EXPECT_EQ(store->Keys("t").size(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_EQ(store->GetInt("t3/99", 0), 99);
    // Whichever thread wins, the final write to "shared" is that thread's own last one, such as
    // "t2/99", so it ends in 9.
    EXPECT_EQ(store->GetString("shared", "").back(), '9');
}

INSTANTIATE_TEST_SUITE_P(Stores, PrefsContract, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<StoreKind>& info) { return std::string(info.param.name); });

namespace {

class PlayerPrefsTest : public ::testing::Test {
protected:
    // The facade's store is global to the process. Installing a fresh memory store keeps one
    // test's keys from reaching the next.
    void TearDown() override { PlayerPrefs::Use(nullptr); }
};

} // namespace

TEST_F(PlayerPrefsTest, DefaultsToMemoryStoreWithFacadeDefaults) {
    EXPECT_NE(dynamic_cast<MemoryPrefsStore*>(&PlayerPrefs::Current()), nullptr);
    EXPECT_EQ(PlayerPrefs::GetInt("missing"), 0);
    EXPECT_EQ(PlayerPrefs::GetString("missing"), "");
    EXPECT_TRUE(PlayerPrefs::SetInt("Settings::Sound", 0));
    // A stored 0 must differ from a missing key, hence the default of 1.
    EXPECT_EQ(PlayerPrefs::GetInt("Settings::Sound", 1), 0);
    EXPECT_TRUE(PlayerPrefs::SetString("GameData::Version", "0.1.0"));
    EXPECT_EQ(PlayerPrefs::GetString("GameData::Version"), "0.1.0");
    // "0.1.0" starts like a number but does not parse whole, so the default comes back instead of
    // 0.
    EXPECT_EQ(PlayerPrefs::GetInt("GameData::Version", 3), 3);
    EXPECT_TRUE(PlayerPrefs::HasKey("Settings::Sound"));
    EXPECT_TRUE(PlayerPrefs::DeleteKey("Settings::Sound"));
    EXPECT_FALSE(PlayerPrefs::HasKey("Settings::Sound"));
    EXPECT_TRUE(PlayerPrefs::DeleteAll());
    EXPECT_FALSE(PlayerPrefs::HasKey("GameData::Version"));
}

TEST_F(PlayerPrefsTest, UseSwitchesStoresAndNullInstallsAFreshMemoryStore) {
    auto mem = std::make_unique<MemoryPrefsStore>();
    mem->SetInt("Currency::Coin", 250);
    // Use takes ownership, so the address is noted first. It stays valid only until the next Use.
    PrefsStore* raw = mem.get();
    PlayerPrefs::Use(std::move(mem));
    EXPECT_EQ(&PlayerPrefs::Current(), raw);
    EXPECT_EQ(PlayerPrefs::GetInt("Currency::Coin"), 250);

    PlayerPrefs::Use(nullptr);
    EXPECT_NE(&PlayerPrefs::Current(), nullptr);
    EXPECT_FALSE(PlayerPrefs::HasKey("Currency::Coin"));
}

TEST_F(PlayerPrefsTest, FileStoreBehindFacadePersists) {
    TempDir dir;
    {
        PrefsOpenResult r = SqlitePrefsStore::Open(dir.path());
        ASSERT_TRUE(r) << r.error;
        PlayerPrefs::Use(std::move(r.store));
        PlayerPrefs::SetInt("GameData::Level", 7);
        PlayerPrefs::SetString("Items::Used::Used::truck.skin", "truck.skin.blue");
        PlayerPrefs::Checkpoint();
        PlayerPrefs::Use(nullptr); // closes the file store
    }
    // The memory store now in place knows nothing of the level. The 7 read further down can
    // therefore come only from the reopened file.
    EXPECT_EQ(PlayerPrefs::GetInt("GameData::Level", 1), 1);
    PrefsOpenResult again = SqlitePrefsStore::Open(dir.path());
    ASSERT_TRUE(again) << again.error;
    PlayerPrefs::Use(std::move(again.store));
    EXPECT_EQ(PlayerPrefs::GetInt("GameData::Level", 1), 7);
    EXPECT_EQ(PlayerPrefs::GetString("Items::Used::Used::truck.skin"), "truck.skin.blue");
}
