// Linked programs saved between runs: the files are outside input, so anything damaged,
// cut short or belonging to another key reads as a miss, and a binary the driver refuses
// falls back to compiling and is replaced.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <unistd.h>

#include "engine/render/program_cache.h"
#include "tests/render/gl_fixture.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;

// The process ID keeps test runs at the same time out of each other's folder. Clearing at the
// start removes what an aborted run may have left. The folder is not created here, so the cache
// has to make it on its first store.
struct TempFolder {
    fs::path path = fs::temp_directory_path() / ("glacimel-programs-" + std::to_string(::getpid()));
    TempFolder() { fs::remove_all(path); }
    ~TempFolder() { fs::remove_all(path); }
};

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteAll(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes; }

std::vector<fs::path> Files(const fs::path& dir) {
    std::vector<fs::path> out;
    // With an error code a missing folder gives an empty list instead of an exception.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path());
    return out;
}

ProgramCache::Binary Sample() { return {.format = 7, .bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9}}; }

} // namespace

TEST(ProgramCacheFiles, RoundTripsByKeyOnly) {
    TempFolder t;
    ProgramCache cache(t.path.string());
    EXPECT_FALSE(cache.Load("a").has_value()); // nothing stored yet, the folder does not exist
    ASSERT_TRUE(cache.Store("a", Sample()));
    std::optional<ProgramCache::Binary> got = cache.Load("a");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->format, 7u);
    EXPECT_EQ(got->bytes, Sample().bytes);
    EXPECT_FALSE(cache.Load("b").has_value());
    cache.Forget("a");
    EXPECT_FALSE(cache.Load("a").has_value());
}

TEST(ProgramCacheFiles, DamagedShortPaddedOrForeignFilesReadAsMisses) {
    TempFolder t;
    ProgramCache cache(t.path.string());
    ASSERT_TRUE(cache.Store("a", Sample()) && cache.Store("other", Sample()));
    const fs::path file = cache.PathFor("a");
    const std::string good = ReadAll(file);
    std::string flipped = good;
    // One bit changes near the end while the size stays the same, so a check of the length alone
    // would not notice it.
    flipped[flipped.size() - 2] ^= 0x40;
    std::string header = good;
    header[0] = 'X';
    std::string hugeLength = good;
    // Load has to reject such a length by comparing it with what the file really holds, not try to
    // allocate it.
    hugeLength[16] = '\xff', hugeLength[21] = '\x7f'; // a length field of terabytes
    // The file stored for another key is undamaged in itself, so it can be told apart just by a
    // key recorded in its contents. It stands here under the name that belongs to "a".
    const std::map<std::string, std::string> cases = {
        {"a payload byte changed", flipped},
        {"cut short", good.substr(0, good.size() - 1)},
        {"header only", good.substr(0, 32)},
        {"a byte appended", good + "x"},
        {"empty", ""},
        {"wrong magic", header},
        {"a huge length", hugeLength},
        {"another key's file", ReadAll(cache.PathFor("other"))},
        {"text", "not a program at all"},
    };
    for (const auto& [what, bytes] : cases) {
        // Each case replaces the whole file, so none depends on what the one before it left.
        WriteAll(file, bytes);
        EXPECT_FALSE(cache.Load("a").has_value()) << what;
    }
    // A fresh store replaces whatever was there.
    ASSERT_TRUE(cache.Store("a", Sample()));
    EXPECT_TRUE(cache.Load("a").has_value());
}

TEST(ProgramCacheFiles, TheFolderKeepsTheMostRecentlyUsedBinariesUpToItsCap) {
    TempFolder t;
    ProgramCache cache(t.path.string());
    const size_t cap = ProgramCache::kMaxFiles;
    // A build's worth of old binaries, each older than the next, and a file that is not ours.
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1000);
    for (size_t i = 0; i < cap; ++i) {
        const std::string key = "old" + std::to_string(i);
        ASSERT_TRUE(cache.Store(key, Sample()));
        // The time is set after the store, which would otherwise stamp the file with the present.
        // old0 becomes the oldest, and each next file is an hour younger.
        fs::last_write_time(cache.PathFor(key), past + std::chrono::hours(i));
    }
    WriteAll(t.path / "notes.txt", "kept");
    // Older than every binary, so it would be the first to go if the clean-up looked at age alone.
    fs::last_write_time(t.path / "notes.txt", past - std::chrono::hours(1));
    // Loading counts as use and moves old0 from the oldest place to the newest, which leaves old1
    // and old2 as the next to be dropped.
    ASSERT_TRUE(cache.Load("old0").has_value()); // the oldest, but used on this start

    ASSERT_TRUE(cache.Store("new0", Sample()));
    ASSERT_TRUE(cache.Store("new1", Sample()));
    // The folder was full, so each of the two stores pushes out one binary, first old1 and then
    // old2. The count is the cap plus the text file.
    EXPECT_EQ(Files(t.path).size(), cap + 1);
    EXPECT_TRUE(fs::exists(t.path / "notes.txt"));
    EXPECT_TRUE(cache.Load("old0").has_value());
    EXPECT_TRUE(cache.Load("new0").has_value() && cache.Load("new1").has_value());
    EXPECT_FALSE(fs::exists(cache.PathFor("old1")));
    EXPECT_FALSE(fs::exists(cache.PathFor("old2")));
    // Checked on disk and not through Load, since a load would count as another use.
    EXPECT_TRUE(fs::exists(cache.PathFor("old3")));
}

TEST(ProgramCacheFiles, AFailedWriteLeavesThePreviousFile) {
    TempFolder t;
    ProgramCache cache(t.path.string());
    ASSERT_TRUE(cache.Store("a", Sample()));
    // The temporary file cannot be made (a folder holds its name): the store fails cleanly.
    fs::create_directories(cache.PathFor("a") + ".tmp" + std::to_string(::getpid()));
    ProgramCache::Binary other{.format = 9, .bytes = {42}};
    EXPECT_FALSE(cache.Store("a", other));
    std::optional<ProgramCache::Binary> got = cache.Load("a");
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->bytes, Sample().bytes);
    // A cache folder that cannot exist (a file has its name) only fails.
    WriteAll(t.path / "blocked", "x");
    ProgramCache blocked((t.path / "blocked").string());
    EXPECT_FALSE(blocked.Store("a", Sample()));
    EXPECT_FALSE(blocked.Load("a").has_value());
}

namespace {

// Each stage has one uniform that affects its output, so the linker keeps both and the tests can
// expect exactly these two names.
constexpr const char* kVertex = "#version 330 core\nlayout(location = 0) in vec3 p;\nuniform vec4 u_Offset;\n"
                                "void main() { gl_Position = vec4(p, 1.0) + u_Offset; }\n";
constexpr const char* kFragment = "#version 330 core\nout vec4 o;\nuniform vec4 u_Tint;\nvoid main() { o = u_Tint; }\n";

// Counts what the device asks of its cache; can serve garbage to play a foreign binary.
class CountingCache : public ProgramCache {
public:
    explicit CountingCache(std::string dir) : ProgramCache(std::move(dir)) {}
    std::optional<Binary> Load(std::string_view key) const override {
        ++loads;
        // Garbage is served whatever the key and whatever is on disk, while stores and forgets
        // still reach the real cache.
        if (serveGarbage) return Binary{.format = 0x1234, .bytes = std::vector<uint8_t>(64, 0xab)};
        return ProgramCache::Load(key);
    }
    bool Store(std::string_view key, const Binary& b) const override {
        // Counted before the outcome is known, so a count of zero means that the device never
        // tried to save anything.
        ++stores;
        return ProgramCache::Store(key, b);
    }
    void Forget(std::string_view key) const override {
        ++forgets;
        ProgramCache::Forget(key);
    }
    // Mutable because the overridden methods are const.
    mutable int loads = 0, stores = 0, forgets = 0;
    bool serveGarbage = false;
};

class ProgramCacheGl : public GlTest {
protected:
    uint32_t Make(RenderDevice& d, std::vector<DeviceUniform>& uniforms) {
        std::string log;
        uint32_t p = d.CreateProgram(kVertex, kFragment, uniforms, log);
        EXPECT_NE(p, 0u) << log;
        return p;
    }
    static std::vector<std::string> Names(const std::vector<DeviceUniform>& u) {
        std::vector<std::string> n;
        for (const DeviceUniform& x : u) n.push_back(x.name);
        // A driver may list uniforms in any order, so the names are sorted before they are
        // compared.
        std::sort(n.begin(), n.end());
        return n;
    }
    // As a member the folder outlives TearDown, so the device and its renderer are gone before the
    // files are deleted.
    TempFolder folder;
};

} // namespace

TEST_F(ProgramCacheGl, ASecondLinkComesFromTheSavedBinary) {
    auto cache = std::make_shared<CountingCache>(folder.path.string());
    RenderDevice& d = r().device();
    d.UseProgramCache(cache);
    std::vector<DeviceUniform> first, second;
    uint32_t a = Make(d, first);
    if (cache->stores == 0) GTEST_SKIP() << "this driver offers no program binaries";
    EXPECT_EQ(Files(folder.path).size(), 1u);
    uint32_t b = Make(d, second);
    // Each compiled program is stored, so a count that stays at 1 shows that the second came from
    // the file.
    EXPECT_EQ(cache->stores, 1) << "the second program was compiled, not loaded";
    // The uniform list has to be filled for a loaded program too, as callers find their uniforms
    // through it.
    EXPECT_EQ(Names(first), Names(second));
    EXPECT_EQ(Names(second), (std::vector<std::string>{"u_Offset", "u_Tint"}));
    d.DestroyProgram(a);
    d.DestroyProgram(b);
}

TEST_F(ProgramCacheGl, ARefusedBinaryCompilesAndIsReplaced) {
    auto cache = std::make_shared<CountingCache>(folder.path.string());
    RenderDevice& d = r().device();
    d.UseProgramCache(cache);
    cache->serveGarbage = true;
    std::vector<DeviceUniform> u;
    uint32_t p = Make(d, u);
    if (cache->stores == 0) GTEST_SKIP() << "this driver offers no program binaries";
    // The refused entry is dropped once, and then the program is compiled and stored as if nothing
    // had been found.
    EXPECT_EQ(cache->forgets, 1);
    EXPECT_EQ(Names(u), (std::vector<std::string>{"u_Offset", "u_Tint"}));
    d.DestroyProgram(p);
}

TEST_F(ProgramCacheGl, ADamagedFileOnDiskCompilesAndIsRewritten) {
    auto cache = std::make_shared<CountingCache>(folder.path.string());
    RenderDevice& d = r().device();
    d.UseProgramCache(cache);
    std::vector<DeviceUniform> u;
    d.DestroyProgram(Make(d, u));
    if (cache->stores == 0) GTEST_SKIP() << "this driver offers no program binaries";
    // One program was made, so the folder holds a single file.
    const fs::path file = Files(folder.path).at(0);
    const std::string good = ReadAll(file);
    std::string damaged = good;
    damaged[damaged.size() / 2] ^= 0x5a;
    WriteAll(file, damaged);
    d.DestroyProgram(Make(d, u));
    EXPECT_EQ(cache->stores, 2);
    // Sizes are compared and not contents, because a driver need not produce the same bytes each
    // time it links.
    EXPECT_EQ(ReadAll(file).size(), good.size());
    EXPECT_NE(ReadAll(file), damaged);
    // Cut to nothing: the same.
    WriteAll(file, "");
    d.DestroyProgram(Make(d, u));
    EXPECT_EQ(cache->stores, 3);
    EXPECT_EQ(ReadAll(file).size(), good.size());
}

TEST_F(ProgramCacheGl, ProgramsLoadedFromDiskDrawLikeCompiledOnes) {
    // The renderer's own shaders, through a first device that saves them and a second that
    // loads them: the second draws the same picture and writes nothing.
    const Color red(1.0f, 0.0f, 0.0f, 1.0f);
    // Makes its own mesh and material on each call, because handles belong to the renderer that
    // issued them. The quad is centred in front of the camera and covers the middle pixel, which
    // is red if the program works and the blue of the background if nothing is drawn.
    auto draw = [&](Renderer& renderer) {
        MeshHandle mesh = renderer.CreateMesh(Quad(2.0f));
        MaterialHandle mat = renderer.CreateMaterial(renderer.FindShader(kShaderUnlit));
        renderer.SetColor(mat, PropertyToID("_Color"), red);
        Camera c;
        c.position = {0.0f, 0.0f, -3.0f};
        c.clearColor = Color(0.0f, 0.0f, 1.0f, 1.0f);
        Image img = renderer.CaptureImage(c, 16, 16, 1, std::vector<DrawItem>{{.mesh = mesh, .material = mat}});
        renderer.DestroyMaterial(mat);
        renderer.DestroyMesh(mesh);
        return img.GetPixel(8, 8);
    };
    auto cache = std::make_shared<CountingCache>(folder.path.string());
    r().device().UseProgramCache(cache);
    EXPECT_LE(ColorDistance(draw(r()), red), 2);
    if (cache->stores == 0) GTEST_SKIP() << "this driver offers no program binaries";
    const int saved = cache->stores;
    // The first device has to go before the second is made on the same window. The cache object is
    // shared and lives on with its counts.
    renderer_.reset();
    std::string error;
    auto device = CreateGlRenderDevice(SdlWindow::GlLoader(), &error);
    ASSERT_TRUE(device) << error;
    device->UseProgramCache(cache);
    // Put back into the fixture's member, so that r() and TearDown work with the new renderer.
    renderer_ = std::make_unique<Renderer>(std::move(device));
    EXPECT_LE(ColorDistance(draw(r()), red), 2);
    // No new stores means that the second renderer compiled nothing it had to save.
    EXPECT_EQ(cache->stores, saved);
}

} // namespace eng::test
