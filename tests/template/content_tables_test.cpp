// Loading, ordering, caching and validation of the content tables, on fixture folders.
#include <gtest/gtest.h>

#include <functional>

#include "content_fixture.h"
#include "game/data/data.h"
#include "template/data/data_files.h"

using namespace Tessary::HyperCasual;
using Glacimel::Data;
using Template::ContentError;
using Template::ContentProblem;
using Template::DataFiles;
using Template::RewardType;

namespace {

// Tables come from a folder that starts without content files, and a table is read on first use,
// so a test writes its files and then asks for the data. Once a table is loaded, changing its file
// has no effect until Reload; a test that rewrites a file it has already read must call it.
class ContentTables : public content_testing::ContentFolder {
protected:
    // The smallest set of tables that passes every check.
    void WriteValidSet() {
        // Each id used by the other files below must be listed here. The bottle meets a further
        // rule: some free bottle must have a "1" in its id, which "bottles.basic1" at price 0
        // does. "truck.sign.none" is a default item, so it must exist, exactly once, and cost
        // nothing.
        Write("items.json", R"([
          {"Id": "bottles.basic1", "Icon": "i", "Name": "Basic", "Type": "Coins", "Price": 0},
          {"Id": "candies.bear", "Icon": "i", "Name": "Bear", "Type": "Coins", "Price": 0},
          {"Id": "syrup.red", "Icon": "i", "Name": "Red", "Type": "Coins", "Price": 0},
          {"Id": "stencil.clear", "Icon": "i", "Name": "Clear", "Type": "Coins", "Price": 0},
          {"Id": "customize.trinket.tips", "Icon": "i", "Name": "Tips", "Type": "Coins", "Price": 0},
          {"Id": "customize.hands.gloves", "Icon": "i", "Name": "Gloves", "Type": "Coins", "Price": 0},
          {"Id": "truck.shape.small", "Icon": "i", "Name": "Small", "Type": "Coins", "Price": 0},
          {"Id": "truck.skin.blue", "Icon": "i", "Name": "Blue", "Type": "Coins", "Price": 0},
          {"Id": "truck.sign.none", "Icon": "i", "Name": "None", "Type": "Coins", "Price": 0},
          {"Id": "tools.nitrogen", "Icon": "i", "Name": "Nitrogen", "Type": "Unlock", "Price": -1}])");
        Write("bottles.json", R"([{"Id": "bottles.basic1", "Icon": "i", "Prefab": "p"}])");
        Write("candies.json", R"([{"Id": "candies.bear", "Icon": "i", "Prefab": "p"}])");
        Write("syrup.json", R"([{"Id": "syrup.red", "Color": "#FF0000"}])");
        Write("stencils.json", R"([{"Id": "stencil.clear", "Icon": "i", "Object": "t"}])");
        // The reward id has to be one from items.json, hence "tools.nitrogen", the last item
        // above.
        Write("level_rewards.json", R"([{"Level": 2, "Icon": "i", "Type": "Unlock", "RewardId": "tools.nitrogen", "RewardAmount": 1}])");
        // Validation complains about a missing day when the week is short, so all of days 1 to 7
        // are generated. The comma goes before each record but the first, which keeps the array
        // valid JSON: d = 1 adds no comma, d = 2 adds ",{...}".
        std::string days = "[";
        for (int d = 1; d <= 7; ++d)
            days += std::string(d > 1 ? "," : "") + R"({"Day": )" + std::to_string(d) + R"(, "Icon": "i", "Type": "Coins", "Amount": 10})";
        Write("daily_rewards.json", days + "]");
        Write("challenges.json", R"([{"Id": "daily.games.1", "Text": "Play", "DataKey": "Games", "Target": 1, "RewardType": "Coins", "RewardAmount": 5}])");
        Write("notifications.json", R"([{"Title": "T", "Message": "M", "Num": 1, "Type": "Days"}])");
        // This table is a single object and not an array of records. Its sounds are required
        // fields: a record holding only "ButtonPress" is refused for lacking "Win".
        Write("audio_data.json", R"({"ButtonPress": "button", "Win": "win", "Win2": "done", "Lose": "lose", "Claim": "claim",
                                     "Next": "next", "Woosh": "next", "Done": "done", "CapPop": "cap_pop"})");
        // Tables loaded before this call would otherwise stay in use, and the files just written
        // would go unseen.
        Reload();
    }

    // Puts one problem on each line. It serves as the message of a failed check and also as a text
    // to search for a fault.
    static std::string Joined(const std::vector<ContentProblem>& problems) {
        std::string s;
        for (const auto& p : problems) s += p.ToString() + "\n";
        return s;
    }
};

} // namespace

// Each table is written out of its expected order, so a loader that merely kept the file order
// would fail where sorting is promised, and one that sorted needlessly would fail for the
// challenges and candies.
TEST_F(ContentTables, TablesAreSortedAsTheirCataloguesPromise) {
    // The dearer entry stands before the cheaper one for both coins (300 before 0) and gems (5
    // before 1). The two unlocks share the price -1, so only their place in the file can decide
    // between them.
    Write("items.json", R"([
      {"Id": "a.unlock", "Icon": "", "Name": "A", "Type": "Unlock", "Price": -1},
      {"Id": "a.gems", "Icon": "", "Name": "B", "Type": "Gems", "Price": 5},
      {"Id": "a.coins300", "Icon": "", "Name": "C", "Type": "Coins", "Price": 300},
      {"Id": "a.unlock.first", "Icon": "", "Name": "D", "Type": "Unlock", "Price": -1},
      {"Id": "a.coins0", "Icon": "", "Name": "E", "Type": "Coins", "Price": 0},
      {"Id": "a.gems1", "Icon": "", "Name": "F", "Type": "Gems", "Price": 1}])");
    // The two rewards of level 5 stand with the video one first, so the tie-break has to swap
    // them. Leaving "RV" out is allowed and counts as a non-video reward.
    Write("level_rewards.json", R"([
      {"Level": 8, "Icon": "", "Type": "Coins", "RewardAmount": 10},
      {"Level": 5, "Icon": "", "Type": "Unlock", "RewardId": "x.video", "RewardAmount": 1, "RV": true},
      {"Level": 5, "Icon": "", "Type": "Unlock", "RewardId": "x.plain", "RewardAmount": 1},
      {"Level": 3, "Icon": "", "Type": "Gems", "RewardAmount": 2}])");
    Write("daily_rewards.json", R"([{"Day": 3, "Icon": "", "Type": "Coins", "Amount": 3},
      {"Day": 1, "Icon": "", "Type": "Coins", "Amount": 1}, {"Day": 2, "Icon": "", "Type": "Gems", "Amount": 2}])");
    // The order goes by the real delay and not by "Num": 30 seconds, then 90 minutes (5400 s), 2
    // hours (7200 s) and 1 day (86400 s). Sorting by the bare number would put the day first and
    // the 90 minutes last.
    Write("notifications.json", R"([
      {"Title": "day", "Message": "m", "Num": 1, "Type": "Days"},
      {"Title": "90min", "Message": "m", "Num": 90, "Type": "Minutes"},
      {"Title": "2h", "Message": "m", "Num": 2, "Type": "Hours"},
      {"Title": "30s", "Message": "m", "Num": 30, "Type": "Seconds"}])");
    Write("challenges.json", R"([
      {"Id": "weekly.b", "Text": "b", "DataKey": "Wins", "Target": 9, "RewardType": "Gems", "RewardAmount": 1},
      {"Id": "daily.a", "Text": "a", "DataKey": "Games", "Target": 1, "RewardType": "Unlock", "RewardId": "x.y", "RewardAmount": 1}])");
    // The second candy sets its own particle size and the first leaves it out, which shows the
    // default and the authored value side by side. The ids run from z to a so that any sorting
    // would show.
    Write("candies.json", R"([{"Id": "candies.z", "Icon": "iz", "Prefab": "pz"},
      {"Id": "candies.a", "Icon": "ia", "Prefab": "pa", "EndParticleSize": 0.25}])");
    // A colour may have six or eight hex digits. The last pair of eight is the alpha: 0x80 is 128,
    // so the second colour's alpha is 128 / 255, about 0.502.
    Write("syrup.json", R"([{"Id": "syrup.z", "Color": "#FF4D6D"}, {"Id": "syrup.a", "Color": "#5B6CFF80"}])");

    std::vector<std::string> items;
    for (const auto& i : DataFiles::Items()) items.push_back(i.Id);
    // Coins, then gems, then unlocks; cheaper first; equal keys keep their file order.
    EXPECT_EQ(items, (std::vector<std::string>{"a.coins0", "a.coins300", "a.gems1", "a.gems", "a.unlock", "a.unlock.first"}));

    const auto& rewards = DataFiles::LevelRewards();
    // The size is asserted and not merely expected, because the lines below index into the table
    // and would read past its end if records were lost.
    ASSERT_EQ(rewards.size(), 4u);
    EXPECT_EQ(rewards[0].Level, 3);
    EXPECT_EQ(rewards[1].RewardId, "x.plain"); // at equal level the non-video reward comes first
    EXPECT_EQ(rewards[2].RewardId, "x.video");
    EXPECT_TRUE(rewards[2].RV);
    EXPECT_EQ(rewards[3].Level, 8);

    const auto& days = DataFiles::DailyRewards();
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[0].Day, 1);
    EXPECT_EQ(days[2].Day, 3);

    std::vector<std::string> titles;
    for (const auto& n : DataFiles::Notifications()) titles.push_back(n.Title);
    EXPECT_EQ(titles, (std::vector<std::string>{"30s", "90min", "2h", "day"}));

    // Challenges and the stage tables keep the file order.
    ASSERT_EQ(DataFiles::Challenges().size(), 2u);
    EXPECT_EQ(DataFiles::Challenges()[0].Id, "weekly.b");
    EXPECT_EQ(DataFiles::Challenges()[1].RewardType, RewardType::Unlock);
    ASSERT_EQ(Data::Candies().size(), 2u);
    EXPECT_EQ(Data::Candies()[0].Id, "candies.z");
    EXPECT_FLOAT_EQ(Data::Candies()[0].EndParticleSize, 0.5f); // default when not authored
    EXPECT_FLOAT_EQ(Data::Candies()[1].EndParticleSize, 0.25f);
    EXPECT_EQ(Data::Candies()[1].Prefab.name(), "pa");
    EXPECT_EQ(Data::Syrup()[0].Color, eng::Color::FromHex("#FF4D6D"));
    EXPECT_NEAR(Data::Syrup()[1].Color.a, 128.0f / 255.0f, 1e-3f);
    // The lookup hands out a pointer into the loaded table and not a copy, so comparing addresses
    // is meant. An unknown id gives null, which callers have to test for.
    EXPECT_EQ(Data::FindSyrup("syrup.a"), &Data::Syrup()[1]);
    EXPECT_EQ(Data::FindSyrup("syrup.none"), nullptr);
}

// Callers may keep a reference to a table, so a changed file must not replace the table under
// them. The address of the vector is compared as well as its size: a reload into a new vector
// would change the first, a reload in place the second.
TEST_F(ContentTables, ATableIsLoadedOnceAndReloadedOnlyWhenTheRootChanges) {
    Write("bottles.json", R"([{"Id": "bottles.one1", "Icon": "", "Prefab": "p"}])");
    const auto* first = &Data::Bottles();
    ASSERT_EQ(first->size(), 1u);

    Write("bottles.json", R"([{"Id": "bottles.one1", "Icon": "", "Prefab": "p"}, {"Id": "bottles.two", "Icon": "", "Prefab": "p"}])");
    EXPECT_EQ(&Data::Bottles(), first);
    EXPECT_EQ(Data::Bottles().size(), 1u); // never reloaded behind the caller's back

    // Only after this call is the second bottle seen. The old pointer is not used again from here
    // on, as it belongs to the earlier load.
    Reload();
    EXPECT_EQ(Data::Bottles().size(), 2u);
}

// Loading and validating treat a missing file differently: the accessors return an empty table
// without throwing, while Problems lists the file and ValidateAll throws.
TEST_F(ContentTables, MissingFilesGiveEmptyTablesButAreProblemsOfTheShippedSet) {
    EXPECT_TRUE(DataFiles::Items().empty());
    EXPECT_TRUE(DataFiles::LevelRewards().empty());
    EXPECT_TRUE(Data::Bottles().empty());
    EXPECT_TRUE(Data::Stencil().empty());
    EXPECT_EQ(DataFiles::AudioData().ButtonPress, "");
    // With no rewards loaded the lookup returns null; it does not throw.
    EXPECT_EQ(Template::LevelRewardData::GetRewardFor(1), nullptr);

    const auto problems = Data::Problems();
    int missing = 0;
    // The text is compared whole, so other problems that empty tables lead to do not disturb the
    // count.
    for (const auto& p : problems)
        if (p.problem == "file is missing") ++missing;
    // Ten is the number of content files that WriteValidSet writes. A new table that must be
    // shipped raises this number and needs a file in that set too.
    EXPECT_EQ(missing, 10) << Joined(problems);
    EXPECT_THROW(Data::ValidateAll(), ContentError);
}

// Runs each broken table through its own loader and checks that the error tells an author where to
// look: the file, and, where the fault lies in a record, the entry and field. These faults come up
// at load time, before any check between tables.
TEST_F(ContentTables, AMalformedTableFailsWithItsFileAndTheFault) {
    // One broken file: its name, its content, a piece of the expected message, and the accessor
    // that must throw when it reads the file.
    struct Case {
        const char* file;
        const char* text;
        const char* fault;
        std::function<void()> load;
    };
    // Expected texts are parts of the message, so a row pins only what it quotes. The enum rows
    // show that values are case-sensitive ("coins" is refused) and that the message lists the
    // accepted ones. The row with "Prise" also has a correct "Price", so the unknown field alone
    // must be enough to fail.
    const std::vector<Case> cases = {
        {"items.json", R"([{"Id": "a.b", "Name": "x", "Type": "Coins", "Price": 1,)", "not valid JSON", [] { DataFiles::Items(); }},
        {"items.json", R"({"Id": "a.b"})", "expected an array of records, found an object", [] { DataFiles::Items(); }},
        {"items.json", R"([{"Id": "a.b", "Icon": "", "Name": "x", "Type": "Coins", "Price": "cheap"}])",
         R"(entry 0 ("a.b"): field "Price": expected a whole number, found a string ("cheap"))", [] { DataFiles::Items(); }},
        {"items.json", R"([{"Id": "a.b", "Icon": "", "Name": "x", "Type": "Coins", "Price": 1.5}])",
         R"(field "Price": expected a whole number)", [] { DataFiles::Items(); }},
        {"items.json", R"([{"Id": "a.b", "Icon": "", "Name": "x", "Type": "coins", "Price": 1}])",
         R"(field "Type": unknown value "coins" (expected Coins, Gems or Unlock))", [] { DataFiles::Items(); }},
        {"items.json", R"([{"Id": "a.b", "Icon": "", "Type": "Coins", "Price": 1}])", R"(required field "Name" is missing)",
         [] { DataFiles::Items(); }},
        {"items.json", R"([{"Id": "a.b", "Icon": "", "Name": "x", "Type": "Coins", "Prise": 1, "Price": 1}])",
         R"(unknown field "Prise")", [] { DataFiles::Items(); }},
        {"items.json", R"([7])", "entry 0: expected an object, found a number (7)", [] { DataFiles::Items(); }},
        {"level_rewards.json", R"([{"Level": 2, "Icon": "", "Type": "Unlock", "RewardAmount": 1}])",
         R"(an Unlock reward needs a "RewardId")", [] { DataFiles::LevelRewards(); }},
        {"level_rewards.json", R"([{"Level": 2, "Icon": "", "Type": "Coins", "RewardAmount": 5, "RV": "yes"}])",
         R"(field "RV": expected true or false)", [] { DataFiles::LevelRewards(); }},
        {"notifications.json", R"([{"Title": "t", "Message": "m", "Num": 1, "Type": "Weeks"}])",
         R"(field "Type": unknown value "Weeks" (expected Seconds, Minutes, Hours or Days))", [] { DataFiles::Notifications(); }},
        {"daily_rewards.json", R"([{"Day": 0, "Icon": "", "Type": "Coins", "Amount": 5}])", R"(field "Day": must be above 0)",
         [] { DataFiles::DailyRewards(); }},
        {"syrup.json", R"([{"Id": "syrup.red", "Color": "red"}])", R"(field "Color": expected a colour)", [] { Data::Syrup(); }},
        {"bottles.json", R"([{"Id": "bottles.a", "Icon": ""}])", R"(required field "Prefab" is missing)", [] { Data::Bottles(); }},
        {"candies.json", R"([{"Id": "", "Icon": "", "Prefab": "p"}])", R"(field "Id": must not be empty)", [] { Data::Candies(); }},
        {"audio_data.json", R"({"ButtonPress": "button"})", R"(the audio record: required field "Win" is missing)",
         [] { DataFiles::AudioData(); }},
    };
    for (const Case& c : cases) {
        // Many rows use the same file name, so the trace shows the content, which tells the rows
        // apart.
        SCOPED_TRACE(c.text);
        Write(c.file, c.text);
        // The load below must read this row's text and not a table cached earlier.
        Reload();
        try {
            c.load();
            // This failure does not end the test, so the remaining rows still run.
            ADD_FAILURE() << "no error for " << c.file;
        } catch (const ContentError& e) {
            EXPECT_EQ(e.file().filename(), c.file);
            // The message has to hold the full path followed by a colon, not just the bare file
            // name.
            EXPECT_NE(std::string(e.what()).find(dir_.string() + "/" + c.file + ": "), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
        // Each row leaves the folder without its file, so a broken table cannot affect the loading
        // of the next row's table.
        Remove(c.file);
    }
}

// There is deliberately no Reload between the two loads. If the failure had been stored, as an
// empty table or as a remembered error, the second access would not return the one stencil.
TEST_F(ContentTables, TheFailedLoadIsNotCachedSoAFixedFileLoads) {
    Write("stencils.json", "[{");
    EXPECT_THROW(Data::Stencil(), ContentError);
    Write("stencils.json", R"([{"Id": "stencil.clear", "Icon": "", "Object": "t"}])");
    EXPECT_EQ(Data::Stencil().size(), 1u);
}

// Starts from a set without problems and breaks one rule per row. Unlike the malformed tables,
// these files parse; what is wrong is their meaning, often only in relation to another file. Each
// fault has to show up both in the list from Problems and in the text of the ValidateAll error.
TEST_F(ContentTables, ValidationFindsTheFaultsTheGameWouldTripOver) {
    WriteValidSet();
    // This is an assertion because the rows below mean nothing if the starting set already has
    // problems.
    ASSERT_TRUE(Data::Problems().empty()) << Joined(Data::Problems());
    EXPECT_NO_THROW(Data::ValidateAll());

    // The items without "truck.sign.none" and without the array brackets, so that a row can leave
    // that default out, add it twice or give it a price.
    const std::string items = R"({"Id": "bottles.basic1", "Icon": "i", "Name": "Basic", "Type": "Coins", "Price": 0},
          {"Id": "candies.bear", "Icon": "i", "Name": "Bear", "Type": "Coins", "Price": 0},
          {"Id": "syrup.red", "Icon": "i", "Name": "Red", "Type": "Coins", "Price": 0},
          {"Id": "stencil.clear", "Icon": "i", "Name": "Clear", "Type": "Coins", "Price": 0},
          {"Id": "customize.trinket.tips", "Icon": "i", "Name": "Tips", "Type": "Coins", "Price": 0},
          {"Id": "customize.hands.gloves", "Icon": "i", "Name": "Gloves", "Type": "Coins", "Price": 0},
          {"Id": "truck.shape.small", "Icon": "i", "Name": "Small", "Type": "Coins", "Price": 0},
          {"Id": "truck.skin.blue", "Icon": "i", "Name": "Blue", "Type": "Coins", "Price": 0},
          {"Id": "tools.nitrogen", "Icon": "i", "Name": "Nitrogen", "Type": "Unlock", "Price": -1})";
    // Begins with a comma so that it can follow the list above directly: "[" + items + sign + "]"
    // is a complete table.
    const std::string sign = R"(,{"Id": "truck.sign.none", "Icon": "i", "Name": "None", "Type": "Coins", "Price": 0})";
    struct Case {
        const char* file;
        std::string text;
        const char* fault;
        const char* reportedIn = nullptr; // the file named in the problem, when not `file`
    };
    // Neighbouring rows separate rules that are close together. "syrup.red" does exist in
    // items.json, so in candies.json only its prefix is wrong. "weeklygames" lacks the dot, while
    // "yearly.games.1" has a dot but no known period. "Dragon" fails for its capital letter, and
    // "queen" passes that rule but has no candy to go with it.
    const std::vector<Case> cases = {
        {"bottles.json", R"([{"Id": "bottles.basic1", "Icon": "i", "Prefab": "p"}, {"Id": "bottles.ghost", "Icon": "i", "Prefab": "p"}])",
         R"(id "bottles.ghost" has no entry in items.json)"},
        {"candies.json", R"([{"Id": "candies.bear", "Icon": "i", "Prefab": "p"}, {"Id": "syrup.red", "Icon": "i", "Prefab": "p"}])",
         R"(id "syrup.red" must start with "candies.")"},
        {"items.json", "[" + items + "]", R"(the default item "truck.sign.none" is missing)"},
        {"items.json", "[" + items + sign + R"(,{"Id": "truck.sign.none", "Icon": "i", "Name": "None", "Type": "Coins", "Price": 0}])",
         R"(item id "truck.sign.none" appears twice)"},
        {"items.json", "[" + items + R"(,{"Id": "truck.sign.none", "Icon": "i", "Name": "None", "Type": "Coins", "Price": 40}])",
         R"(the default item "truck.sign.none" must be free)"},
        {"items.json", "[" + items + sign + R"(,{"Id": "Bottles.Big", "Icon": "i", "Name": "Big", "Type": "Coins", "Price": 40}])",
         R"(item id "Bottles.Big" is not a lower-case dotted id)"},
        {"bottles.json", R"([{"Id": "bottles.basic", "Icon": "i", "Prefab": "p"}])", R"(no free bottle whose id contains "1" (the only bottles of level 1): none is listed here with a Price of 0 in items.json)"},
        {"level_rewards.json", R"([{"Level": 2, "Icon": "", "Type": "Unlock", "RewardId": "bottles.unknown", "RewardAmount": 1}])",
         R"(level 2 reward: reward "bottles.unknown" is not in items.json)"},
        {"level_rewards.json", R"([{"Level": 0, "Icon": "", "Type": "Coins", "RewardAmount": 9, "Special": "Dragon"}])",
         R"(special name "Dragon" must be lower case)"},
        {"level_rewards.json", R"([{"Level": 0, "Icon": "", "Type": "Coins", "RewardAmount": 9, "Special": "queen"}])",
         R"(no special candy for the special name "queen" in candies.json)"},
        {"daily_rewards.json", R"([{"Day": 1, "Icon": "", "Type": "Coins", "Amount": 1}])", "day 7 is missing"},
        {"challenges.json", R"([{"Id": "weeklygames", "Text": "t", "DataKey": "Games", "Target": 1, "RewardType": "Coins", "RewardAmount": 5}])",
         R"(challenge "weeklygames": id must start with daily., weekly., monthly. or global.)"},
        {"challenges.json", R"([{"Id": "yearly.games.1", "Text": "t", "DataKey": "Games", "Target": 1, "RewardType": "Coins", "RewardAmount": 5}])",
         R"(challenge "yearly.games.1": id must start with daily., weekly., monthly. or global.)"},
        {"challenges.json", R"([{"Id": "daily.x", "Text": "t", "DataKey": "Games", "Target": 1, "RewardType": "Unlock", "RewardId": "no.such", "RewardAmount": 1}])",
         R"(reward "no.such" is not in items.json)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Restores the whole set first, so the file a former row spoiled is sound again and just
        // one file differs from the valid set.
        WriteValidSet();
        Write(c.file, c.text);
        Reload();
        const auto problems = Data::Problems();
        bool found = false;
        // One spoiled file can cause several problems: the row with "bottles.basic" breaks the
        // level 1 rule and also names an id that items.json lacks. So the list is searched for a
        // problem with the right file and text, and its length is not checked.
        for (const auto& p : problems)
            found = found || (p.file.filename() == (c.reportedIn ? c.reportedIn : c.file) &&
                              p.problem.find(c.fault) != std::string::npos);
        EXPECT_TRUE(found) << Joined(problems);
        try {
            Data::ValidateAll();
            ADD_FAILURE() << "ValidateAll passed";
        } catch (const ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }

    // A bonus bottle needs a gift animation in its id.
    WriteValidSet();
    // The new bottle is listed in items.json too, and "bottles.basic1" stays in bottles.json. That
    // keeps the rules on unknown ids and on the free first bottle satisfied, leaving the bonus
    // rule as the one under test.
    Write("items.json", "[" + items + sign + R"(,{"Id": "bottles.bonus.alien", "Icon": "i", "Name": "A", "Type": "Unlock", "Price": 0}])");
    Write("bottles.json", R"([{"Id": "bottles.basic1", "Icon": "i", "Prefab": "p"}, {"Id": "bottles.bonus.alien", "Icon": "i", "Prefab": "p"}])");
    Reload();
    EXPECT_NE(Joined(Data::Problems()).find(R"(bonus bottle "bottles.bonus.alien" names no gift animation)"), std::string::npos);
}
