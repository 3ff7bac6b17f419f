/*
 * Checks the user system from connecting to logging out, mostly with the provider that keeps its
 * user in PlayerPrefs. A provider is selected first, Connect starts it, frames run until it is
 * ready, and then a user is registered or a stored one logged in. Many checks read the
 * "UserSystem:" keys directly, so the key names and value formats are fixed here as well as the
 * calls' results. Later tests swap in small providers that refuse to start or that add an
 * inventory. The last two cover the platform and record types without an engine world.
 */
#include <gtest/gtest.h>

#include <regex>

#include "foundation/user_system/player_prefs_user_provider.h"
#include "foundation/user_system/secure.h"
#include "support/game_world.h"

using namespace Tessary::UserSystem;
using eng::PlayerPrefs;
using testing_support::GameWorld;

namespace {

class UserSystemTest : public GameWorld {
protected:
    // Connects with the local provider and runs frames until ready.
    void ConnectLocal() {
        // Selecting the provider has to come before Connect, which otherwise reports that none is
        // set up.
        UserProvider::UsePlayerPrefs();
        Connection::Connect();
        // The limit makes a provider that never gets ready fail the assertion instead of looping
        // forever. A fatal assertion returns from this helper, not from the test that called it.
        ASSERT_TRUE(eng::Engine::RunUntil([] { return Instance::_internalReady; }, 30));
    }
    // Lists what is left in the store under the system's prefix; after a logout the list must be
    // empty.
    std::vector<std::string> UserSystemKeys() { return PlayerPrefs::Current().Keys("UserSystem:"); }
};

} // namespace

TEST_F(UserSystemTest, FirstStartRegistersALocalUserWithEveryKey) {
    UserProvider::UsePlayerPrefs();
    // Starts as true, so finding false later proves both that the handler ran and that nobody was
    // logged in at that point.
    bool loggedInAtReady = true;
    Connection::AddOnReady([&] { loggedInAtReady = User::IsLoggedIn(); });
    int logins = 0;
    Events::AddOnLogin([&] { ++logins; });
    Connection::Connect();
    // Five frames at 60 a second are about 83 ms, short of the provider's 100 ms; three more make
    // about 133 ms.
    eng::Engine::RunFrames(5);
    EXPECT_FALSE(Instance::_internalReady) << "readiness needs the provider's 100 ms";
    eng::Engine::RunFrames(3);
    ASSERT_TRUE(Instance::_internalReady);
    EXPECT_FALSE(loggedInAtReady);

    ASSERT_TRUE(Register::PlayerPrefs());
    EXPECT_EQ(logins, 1);
    const std::string id = PlayerPrefs::GetString("UserSystem:UserID");
    // The id is a random (version 4) UUID in lower case: the third group starts with 4 and the
    // fourth with 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"))) << id;
    EXPECT_EQ(PlayerPrefs::GetString("UserSystem:UserProfile:DisplayName"), id);
    // Linked holds the number of providers, and each name sits under its index, from Linked:0
    // upwards.
    EXPECT_EQ(PlayerPrefs::GetInt("UserSystem:UserMeta:Linked"), 1);
    EXPECT_EQ(PlayerPrefs::GetString("UserSystem:UserMeta:Linked:0"), "PlayerPrefs");
    EXPECT_EQ(PlayerPrefs::GetString("UserSystem:UserData"), "{}");
    EXPECT_EQ(PlayerPrefs::GetString("UserSystem:UserMeta:Platform"), "Linux");
    // HasKey is checked as well because an empty string alone would not tell a stored empty value
    // from a missing key.
    EXPECT_TRUE(PlayerPrefs::HasKey("UserSystem:UserProfile:Password"));
    EXPECT_EQ(PlayerPrefs::GetString("UserSystem:UserProfile:Password"), "");
    for (const char* k : {"JoinTime", "LastLogin", "PingTime"})
        EXPECT_EQ(PlayerPrefs::GetString(std::string("UserSystem:UserMeta:") + k), "2026-06-15_13:05:09");
    EXPECT_EQ(User::CurrentUser().UserId, id);
}

TEST_F(UserSystemTest, SecondStartLogsTheStoredUserInBeforeReadiness) {
    ConnectLocal();
    Register::PlayerPrefs();
    const std::string id = User::CurrentUser().UserId;
    // Imitates a restart: engine and statics go, while the stored preferences remain. The clock
    // moves on by 3600 s, so the second login is stamped 14:05:09 and can be told apart from the
    // join time of 13:05:09.
    eng::Engine::Shutdown();
    testing_support::ResetGameStatics();
    eng::Clock::Advance(3600.0);
    eng::Engine::Init({});

    UserProvider::UsePlayerPrefs();
    // Starts as false, the reverse of the first-start test: the stored user must be logged in
    // before the ready handlers run.
    bool loggedInAtReady = false;
    Connection::AddOnReady([&] { loggedInAtReady = User::IsLoggedIn(); });
    Connection::Connect();
    ASSERT_TRUE(eng::Engine::RunUntil([] { return Instance::_internalReady; }, 30));
    EXPECT_TRUE(loggedInAtReady);
    EXPECT_EQ(User::CurrentUser().UserId, id);
    EXPECT_EQ(PlayerPrefs::GetString("UserSystem:UserMeta:JoinTime"), "2026-06-15_13:05:09");
    EXPECT_EQ(PlayerPrefs::GetString("UserSystem:UserMeta:LastLogin"), "2026-06-15_14:05:09");
    EXPECT_EQ(PlayerPrefs::GetString("UserSystem:UserMeta:PingTime"), "2026-06-15_14:05:09");
}

TEST_F(UserSystemTest, AJoinTimeBefore2000OrUnparsableRebuildsTheMeta) {
    // One date that parses but lies before 2000, and one text that is no date; both must lead to
    // the same rebuild.
    for (const char* join : {"1999-12-31_23:59:59", "garbage"}) {
        PlayerPrefs::SetString("UserSystem:UserID", "someone");
        PlayerPrefs::SetString("UserSystem:UserMeta:JoinTime", join);
        PlayerPrefs::SetInt("UserSystem:UserMeta:Linked", 2);
        PlayerPrefs::SetString("UserSystem:UserMeta:Linked:0", "Email");
        PlayerPrefs::SetString("UserSystem:UserMeta:Linked:1", "Google");
        // The provider is driven directly, without Connection, so Login can be checked at once
        // with no frames in between.
        PlayerPrefs_UserProvider p;
        p.Login();
        ASSERT_TRUE(p.IsLoggedIn());
        EXPECT_EQ(PlayerPrefs::GetString("UserSystem:UserMeta:JoinTime"), "2026-06-15_13:05:09") << join;
        // The rebuild drops the stored count of 2 and starts again with the local provider as the
        // single entry.
        EXPECT_EQ(PlayerPrefs::GetInt("UserSystem:UserMeta:Linked"), 1);
        EXPECT_EQ(p.CurrentUser().userMeta.Providers, std::vector<std::string>{"PlayerPrefs"});
        // Entries beyond the new count stay in the store.
        EXPECT_EQ(PlayerPrefs::GetString("UserSystem:UserMeta:Linked:1"), "Google");
    }
}

// A damaged provider count is read no further than the providers that exist, logged with
// its value, and never written back inflated.
TEST_F(UserSystemTest, ALinkedCountBeyondTheProvidersIsBoundedAndNotWrittenBack) {
    // Both oversized counts must give the two distinct names stored below, and the negative one an
    // empty list.
    const struct {
        int stored;
        std::vector<std::string> read;
    } cases[] = {
        {5000000, {"PlayerPrefs", "Email"}},
        {INT32_MAX, {"PlayerPrefs", "Email"}},
        {-4, {}},
    };
    for (const auto& c : cases) {
        // Login writes to the store, so every case begins with an empty one.
        PlayerPrefs::DeleteAll();
        log.clear();
        PlayerPrefs::SetString("UserSystem:UserID", "someone");
        // A valid join time after 2000 keeps the meta from being rebuilt, so the damaged count is
        // really read.
        PlayerPrefs::SetString("UserSystem:UserMeta:JoinTime", "2026-01-01_10:00:00");
        PlayerPrefs::SetInt("UserSystem:UserMeta:Linked", c.stored);
        PlayerPrefs::SetString("UserSystem:UserMeta:Linked:0", "PlayerPrefs");
        PlayerPrefs::SetString("UserSystem:UserMeta:Linked:1", "Email");
        PlayerPrefs::SetString("UserSystem:UserMeta:Linked:2", "Email"); // a duplicate, read once
        PlayerPrefs_UserProvider p;
        p.Login();
        ASSERT_TRUE(p.IsLoggedIn());
        EXPECT_EQ(p.CurrentUser().userMeta.Providers, c.read) << c.stored;
        // The count is written back as the length of the list that was read: 2 for the oversized
        // values, 0 for -4.
        EXPECT_EQ(PlayerPrefs::GetInt("UserSystem:UserMeta:Linked"), static_cast<int>(c.read.size())) << c.stored;
        EXPECT_TRUE(Logged(std::to_string(c.stored))) << c.stored;
    }
}

TEST_F(UserSystemTest, HandlersAddedLateRunAtOnce) {
    ConnectLocal();
    int ready = 0;
    // Once the system is ready, the handler runs inside this call and the result is 0.
    EXPECT_EQ(Connection::AddOnReady([&] { ++ready; }), 0);
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(Instance::_onReady.Empty()) << "a late ready handler is not kept";

    Register::PlayerPrefs();
    int logins = 0;
    // Unlike a ready handler, a login handler is kept after its immediate run, because logins can
    // happen again.
    Events::AddOnLogin([&] { ++logins; });
    EXPECT_EQ(logins, 1) << "logged in: runs at once";
    Register::PlayerPrefs();
    EXPECT_EQ(logins, 2) << "and again at the next login";
}

TEST_F(UserSystemTest, LinkingTwiceAndLogoutLeavesNoUserSystemKey) {
    ConnectLocal();
    Register::PlayerPrefs();
    auto first = Link::Email("a@b.c", "hunter2");
    // The first link needs a frame to complete. The second, refused because Email is already
    // linked, has its result straight away.
    eng::Engine::Step();
    ASSERT_TRUE(first.IsCompleted());
    EXPECT_TRUE(first.Result());
    auto second = Link::Email("a@b.c", "hunter2");
    EXPECT_FALSE(second.Result());

    EXPECT_EQ(PlayerPrefs::GetString("UserSystem:LinkToken"), "PlayerPrefs,Email");
    const std::string stored = PlayerPrefs::GetString("UserSystem:LinkToken:Email");
    EXPECT_EQ(stored.find("hunter2"), std::string::npos) << "never the token itself";
    // The verified text is the address and the password joined by Providers::Separator, so
    // changing the separator would stop stored tokens from matching.
    EXPECT_TRUE(Secure::VerifyToken(stored, std::string("a@b.c") + Providers::Separator + "hunter2"));

    int logouts = 0;
    Events::AddOnLogout([&] { ++logouts; });
    // The meta save writes the linked providers too, so they must be cleaned up as well.
    PlayerPrefs::SetInt("UserSystem:UserMeta:Linked", 2);
    PlayerPrefs::SetString("UserSystem:UserMeta:Linked:1", "Email");
    (void)User::Logout();
    EXPECT_EQ(logouts, 1);
    EXPECT_FALSE(User::IsLoggedIn());
    EXPECT_TRUE(UserSystemKeys().empty()) << ::testing::PrintToString(UserSystemKeys());
    // With no user, linking returns false through its result instead of throwing.
    EXPECT_FALSE(Link::Email("a@b.c", "x").Result()) << "nobody logged in";
}

TEST_F(UserSystemTest, ProviderErrorsAreReportedAndReadinessNeverComes) {
    Connection::Connect(); // no provider selected
    EXPECT_TRUE(Logged("User Provider is not setup"));
    EXPECT_FALSE(Instance::WasInitialized());

    testing_support::ResetGameStatics();
    eng::Engine::Shutdown();
    eng::Engine::Init({});
    UserProvider::UsePlayerPrefs();
    // The provider can be replaced up to Connect; after that, the same call throws.
    UserProvider::UsePlayerPrefs(); // replacing before set-up is allowed
    Connection::Connect();
    try {
        UserProvider::UsePlayerPrefs();
        // Without this line the test would pass if no exception came.
        FAIL() << "expected an error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "User Provider is already defined");
    }
}

namespace {
// Everything but the start is inherited, so the false from Init is the one reason readiness fails.
class RefusingProvider : public PlayerPrefs_UserProvider {
public:
    eng::Task<bool> Init() override { co_return false; }
};

// Adds an inventory held in memory to the local provider. Both methods ignore the user id, and
// tests can look at items directly.
class InventoryProvider : public PlayerPrefs_UserProvider, public Inventory::IInventory {
public:
    std::vector<Inventory::InventoryItem> items;
    // Hands out a copy of the list, so a caller's changes reach items only through SaveInventory,
    // which replaces the whole list.
    eng::Task<std::optional<std::vector<Inventory::InventoryItem>>> GetInventory(std::string) override { co_return items; }
    eng::Task<bool> SaveInventory(std::string, std::vector<Inventory::InventoryItem> v) override {
        items = std::move(v);
        co_return true;
    }
};
} // namespace

TEST_F(UserSystemTest, AProviderThatCannotStartNeverCallsReadyHandlers) {
    Instance::SetUserProvider(std::make_shared<RefusingProvider>());
    int ready = 0;
    Connection::AddOnReady([&] { ++ready; });
    Connection::Connect();
    // Half a second, well beyond the 100 ms after which the local provider would have been ready.
    eng::Engine::RunFrames(30);
    EXPECT_EQ(ready, 0);
    EXPECT_TRUE(Logged("User Provider could not be initialized"));
}

TEST_F(UserSystemTest, OptionalServicesNeedAUserAndAProviderThatOffersThem) {
    ConnectLocal();
    // With nobody logged in, the calls give an empty result or false, although this provider has
    // no inventory either: the user is checked before the provider.
    auto none = Inventory::Inventory::GetItems();
    ASSERT_TRUE(none.IsCompleted());
    EXPECT_FALSE(none.Result().has_value());
    EXPECT_FALSE(Inventory::Inventory::AddItem({"candy", 1}).Result());

    Register::PlayerPrefs();
    try {
        (void)Inventory::Inventory::GetItems();
        // GetItems throws from the call itself, so no task is ever returned; AddItem below returns
        // a task that carries the error.
        FAIL() << "expected an error";
    } catch (const NotImplementedError& e) {
        EXPECT_STREQ(e.what(), "Inventory is not supported by the UserProvider");
    }
    auto add = Inventory::Inventory::AddItem({"candy", 1});
    EXPECT_TRUE(add.IsFaulted()) << "add and remove report it through their result";
    EXPECT_THROW((void)Friends::Friends::GetFriends(), NotImplementedError);
    EXPECT_THROW((void)Alerts::Alerts::GetAlerts(), NotImplementedError);
}

TEST_F(UserSystemTest, InventoryMergesAmountsAndRemovesEmptiedItems) {
    auto provider = std::make_shared<InventoryProvider>();
    Instance::SetUserProvider(provider);
    Connection::Connect();
    // Ten frames are about 167 ms, enough for the inherited 100 ms start.
    eng::Engine::RunFrames(10);
    Register::PlayerPrefs();
    using Inventory::Inventory;
    EXPECT_TRUE(Inventory::AddItem({"candy", 2}).Result());
    EXPECT_TRUE(Inventory::AddItem({"candy", 3}).Result());
    // An amount of zero is refused and changes nothing: the entry still holds 2 + 3 = 5.
    EXPECT_FALSE(Inventory::AddItem({"candy", 0}).Result());
    ASSERT_EQ(provider->items.size(), 1u);
    EXPECT_EQ(provider->items[0].Amount, 5);
    EXPECT_FALSE(Inventory::RemoveItem({"candy", 6}).Result()) << "would go negative";
    EXPECT_FALSE(Inventory::RemoveItem({"gum", 1}).Result());
    // Taking 5 from 5 leaves zero, and the entry is removed rather than kept with an amount of 0.
    EXPECT_TRUE(Inventory::RemoveItem({"candy", 5}).Result());
    EXPECT_TRUE(provider->items.empty());
}

TEST(PlatformTest, ComparesByNameAndKnowsOnlyKnownNames) {
    EXPECT_EQ(Platform("Android").ToString(), "Android");
    EXPECT_EQ(Platform("Unknown").ToString(), "Unknown");
    // A name that is not in the known list turns into "Unknown" instead of being kept.
    EXPECT_EQ(Platform("Amiga").ToString(), "Unknown");
    EXPECT_TRUE(Platform("iOS") == Platform("iOS"));
    EXPECT_FALSE(Platform("iOS") == Platform::Absent());
    // An absent platform equals an empty string and no named platform, in either direction; its
    // hash is fixed at 0.
    EXPECT_TRUE(Platform::Absent() == std::string());
    EXPECT_FALSE(Platform::Absent() == std::string("Linux"));
    EXPECT_FALSE(Platform("Linux") == std::string());
    EXPECT_EQ(Platform::Absent().Hash(), 0u);
    // Without a name, the platform is the one the program runs on, here the same "Linux" that
    // registration stores.
    EXPECT_EQ(Platform().ToString(), "Linux");
}

TEST(UserRecordsTest, TextFormsNeverShowThePassword) {
    UserProfile p;
    p.UserId = "u";
    p.Password = "secret";
    p.UserDataJson = "{}";
    const std::string text = p.ToString();
    EXPECT_EQ(text.find("secret"), std::string::npos);
    // The label stays in the text with nothing after it, so the format keeps its shape while the
    // value is left out.
    EXPECT_NE(text.find("Password: , DisplayName: "), std::string::npos) << text;
    Chat::ChatMessage m{"a", "hi", true, "d"};
    EXPECT_EQ(m.ToString(), "Sender: a, Message: hi, Read: True, Date: d");
}
