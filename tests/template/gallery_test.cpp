// The gallery and the pictures of won levels: which files are looked at for a level, what
// a damaged or foreign file costs (its tile, nothing more), the textures going with their
// tiles, and the writer's whole-or-nothing files.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/prefab.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "engine/platform/haptics.h"
#include "services/haptics/haptics.h"
#include "template/save/save_data.h"
#include "template/screens/gallery_screen.h"
#include "template/screens/level_pictures.h"
#include "template/ui/item_ui.h"
#include "widgets_fixture.h"

using namespace Tessary::HyperCasual;
using namespace Tessary::HyperCasual::Template;
namespace fs = std::filesystem;

namespace {

// Four bytes per pixel, all 200, so an 8 × 6 picture holds 192 bytes. The content does not matter
// to these tests; only size and presence do.
eng::Image Picture(int w, int h) {
    eng::Image img;
    img.width = w;
    img.height = h;
    img.pixels.assign(static_cast<size_t>(w * h * 4), 200);
    return img;
}

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// vector and no error.
std::vector<uint8_t> Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening the stream empties an existing file, so a shorter content leaves no old tail. The
// temporary stream closes at the end of the statement, and the file is complete when the function
// returns.
void WriteBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Gives each test its own folder, named after the test, so tests do not see each other's pictures.
class PictureFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(testing::TempDir()) / ("glacimel-pictures-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Removes what an interrupted earlier run may have left, since stray files would change
        // the listings.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // A failed assertion in here leaves only this helper, not the calling test; the test goes on
    // but is marked as failed.
    void Good(int index, int w = 8, int h = 6) { ASSERT_TRUE(eng::WritePng((dir / PictureFileName(index)).string(), Picture(w, h))); }
    fs::path dir;
};

TEST_F(PictureFolder, OneListingFindsOnlyOurNamesBelowTheLevel) {
    // The gaps at 1 and 3 matter: the junk names below would fill them if a loose name match let
    // them in.
    for (int i : {0, 2, 4, 9}) Good(i);
    for (const char* junk : {"Glacimel_01.png", "Glacimel_-1.png", "Glacimel_3.png.part", "Glacimel_x.png", "glacimel_1.png", "Glacimel_.png"})
        std::ofstream(dir / junk) << "x";
    fs::create_directories(dir / "Glacimel_3.png"); // a folder is not a picture
    EXPECT_EQ(ListPictureIndices(dir, 1), (std::vector<int>{0})) << "level 1 looks for index 0 only";
    // Level 5 covers the indices 0 to 4, so 4 is just inside and 9 is left out.
    EXPECT_EQ(ListPictureIndices(dir, 5), (std::vector<int>{0, 2, 4}));
    EXPECT_EQ(ListPictureIndices(dir, 100000), (std::vector<int>{0, 2, 4, 9}));
    // A folder that does not exist counts as one without pictures and must not throw.
    EXPECT_TRUE(ListPictureIndices(dir / "missing", 5).empty());
}

// Each damaged variant is derived from one good PNG, so the change made to it is the only reason
// for its refusal. The good file is decoded first to prove that the starting point is accepted.
TEST_F(PictureFolder, DecodingRefusesWhatIsNotASmallWholePng) {
    Good(0, 8, 6);
    const std::vector<uint8_t> good = Bytes(dir / PictureFileName(0));
    eng::ImageResult ok = DecodePicture(good);
    ASSERT_TRUE(ok.ok()) << ok.error;
    EXPECT_EQ(ok.image.width, 8);
    EXPECT_EQ(ok.image.height, 6);

    // The first half still has the signature and the header, so the fault lies in the data that
    // follows and the error must be "damaged", not "not a PNG".
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    // A header that claims 5000 × 8: refused from the header, before any pixel memory.
    std::vector<uint8_t> oversized = good;
    // In a PNG the width is a big-endian number at bytes 16 to 19, after the 8-byte signature and
    // the length and type of the header chunk; the height follows at 20 to 23. 0x1388 is 5000. The
    // header's checksum is not updated, so the size must be the reported fault even though the
    // checksum no longer fits.
    oversized[16] = 0, oversized[17] = 0, oversized[18] = 0x13, oversized[19] = 0x88;
    std::vector<uint8_t> zero = good;
    zero[20] = zero[21] = zero[22] = zero[23] = 0;
    // A zero-length IDAT before the real one: legal-looking, refused (the decoder copies
    // its nothing from a null buffer).
    std::vector<uint8_t> emptyIdat = good;
    const uint8_t empty[12] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
    // Offset 33 is the end of the header chunk: 8 bytes of signature, then 4 for length, 4 for
    // type, 13 of data and 4 of checksum. The inserted chunk is well formed, so nothing but its
    // emptiness can be the reason for the refusal.
    emptyIdat.insert(emptyIdat.begin() + 33, empty, empty + 12);
    const std::vector<uint8_t> bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 32, 0};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    for (const Case& c : {Case{"truncated", truncated, "damaged"}, Case{"oversized", oversized, "outside 1..4096"}, Case{"zero", zero, "outside"},
                          Case{"bmp", bmp, "not a PNG"}, Case{"empty IDAT", emptyIdat, "empty IDAT"}, Case{"empty", {}, "not a PNG"}}) {
        const eng::ImageResult r = DecodePicture(c.bytes);
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
        // A refused picture must come back without pixels, so no caller can show part of it.
        EXPECT_TRUE(r.image.pixels.empty()) << c.name;
    }
}

TEST_F(PictureFolder, TheWriterLeavesWholeFilesOnly) {
    PictureWriter::Write(dir, 3, Picture(540, 960));
    PictureWriter::Write(dir / "no-such-folder", 4, Picture(64, 64)); // logged, play goes on
    // Must stay between the writes and the checks, which need the finished file on disk.
    PictureWriter::Flush();
    const eng::ImageResult r = ReadPicture(dir / PictureFileName(3));
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.image.width, 270) << "halved for the gallery's tiles";
    EXPECT_EQ(r.image.height, 480);
    EXPECT_EQ(ListPictureIndices(dir, 10), (std::vector<int>{3}));
    // Looks at everything in the folder, so a temporary file left by the writer would fail here.
    // So would a folder created for the second write, because "no-such-folder" has no extension.
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().extension(), ".png") << e.path();
}

// ---------------------------------------------------------------- the screen

class GalleryScreen : public widgets_test::WidgetWorld {
protected:
    void SetUp() override {
        WidgetWorld::SetUp();
        // The null device draws nothing, but the renderer still counts its resources, which is
        // what the texture tests rely on.
        renderer_ = std::make_unique<eng::Renderer>(eng::CreateNullRenderDevice());
        eng::Renderer::SetCurrent(renderer_.get());
        eng::RenderSystem::Install(renderer_.get());
        dir = fs::path(testing::TempDir()) / ("glacimel-gallery-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Static, so it has to be set before the screen looks for pictures and cleared in
        // TearDown, or the next test would inherit this folder.
        ZidaReVadedScreen::_pictureFolderOverride = dir;
        eng::GameObject* root = Rect("Gallery");
        screen = root->AddComponent<ZidaReVadedScreen>();
        eng::GameObject* grid = Rect("Grid", root->transform());
        // Builds a tile with the parts the tests look at: three badges, the icon and the raw image
        // that shows a level picture.
        eng::GameObject::Factory tile = [](eng::Transform* parent) {
            eng::GameObject* go = eng::GameObject::Create<eng::ui::RectTransform>("Tile", parent);
            auto* cell = go->AddComponent<ItemUI>();
            for (auto* f : {&cell->_owned, &cell->_locked, &cell->_soon})
                *f = eng::GameObject::Create<eng::ui::RectTransform>("Badge", go->transform());
            cell->_icon = eng::GameObject::Create<eng::ui::RectTransform>("Icon", go->transform())->AddComponent<eng::ui::Image>();
            cell->_ss = eng::GameObject::Create<eng::ui::RectTransform>("Picture", go->transform())->AddComponent<eng::ui::RawImage>();
            return go;
        };
        // This tile is the pattern for the others. It lives in the same grid as its copies, so
        // code that walks the grid has to skip it.
        screen->_item = eng::Instantiate(tile, grid->transform())->GetComponent<ItemUI>();
        screen->Init();
    }
    void TearDown() override {
        ZidaReVadedScreen::_pictureFolderOverride.clear();
        fs::remove_all(dir);
        // Takes things down in the reverse order of SetUp: the engine with its objects goes first,
        // then the render system, and only then the renderer they used.
        eng::Engine::Shutdown();
        eng::RenderSystem::Uninstall();
        renderer_.reset();
        WidgetWorld::TearDown();
    }
    // Lists the ids in grid order without the pattern tile. Tiles being destroyed stay in the grid
    // until the end of the frame, so they are skipped too; otherwise a rebuilt gallery would list
    // old and new tiles together.
    std::vector<std::string> TileIds() {
        std::vector<std::string> ids;
        for (eng::Transform* t : screen->_item->transform()->parent()->children()) {
            auto* tile = t->gameObject()->GetComponent<ItemUI>();
            if (tile != screen->_item.get() && !t->gameObject()->IsDestroying()) ids.push_back(tile->Id);
        }
        return ids;
    }
    int Textures() const { return renderer_->resourceCounts().textures; }

    std::unique_ptr<eng::Renderer> renderer_;
    fs::path dir;
    ZidaReVadedScreen* screen = nullptr;
};

TEST_F(GalleryScreen, BonusBottlesThenThePicturesPresentSkippingDamagedOnes) {
    // Level 5 makes the indices 0 to 4 eligible. Of these, 0 and 3 are sound, 1 is cut in half, 2
    // claims an enormous width and 4 does not exist, so two pictures remain.
    eng::PlayerPrefs::SetInt("GameData::Level", 5);
    Items::AddItems("bottles.bonus.cow", 1, "General");
    for (int i : {0, 3}) ASSERT_TRUE(eng::WritePng((dir / PictureFileName(i)).string(), Picture(20, 30)));
    ASSERT_TRUE(eng::WritePng((dir / PictureFileName(1)).string(), Picture(20, 30)));
    std::vector<uint8_t> bytes = Bytes(dir / PictureFileName(1));
    bytes.resize(bytes.size() / 2);
    WriteBytes(dir / PictureFileName(1), bytes); // truncated
    std::vector<uint8_t> huge = Bytes(dir / PictureFileName(0));
    huge[16] = 0x7f; // a width of about two billion
    WriteBytes(dir / PictureFileName(2), huge);
    ASSERT_TRUE(eng::WritePng((dir / PictureFileName(5)).string(), Picture(20, 30))); // beyond level 5

    screen->Open();
    const std::vector<std::string> ids = TileIds();
    // Guards the iterator arithmetic below, which needs at least two ids.
    ASSERT_GE(ids.size(), 2u);
    std::vector<std::string> pictures(ids.end() - 2, ids.end());
    EXPECT_EQ(pictures, (std::vector<std::string>{"history.0", "history.3"}));
    EXPECT_EQ(screen->PictureCount(), 2);
    int bonus = 0;
    for (const auto& id : ids) bonus += id.find("bonus") != std::string::npos;
    // Two picture tiles plus the bonus bottles must account for the whole list. As the pictures
    // were found in the last two places, the bottles come before them.
    EXPECT_EQ(bonus + 2, static_cast<int>(ids.size())) << "bonus bottles first, nothing else";
    for (eng::Transform* t : screen->_item->transform()->parent()->children()) {
        if (t->gameObject()->IsDestroying()) continue; // the tiles of an earlier build
        auto* tile = t->gameObject()->GetComponent<ItemUI>();
        if (tile->Id == "bottles.bonus.cow") EXPECT_TRUE(tile->_owned->activeSelf());
        if (tile->Id == "bottles.bonus.skull") EXPECT_TRUE(tile->_locked->activeSelf());
        if (tile->Id == "history.3") EXPECT_EQ(tile->_ss->texture.IsSet(), true);
    }
    EXPECT_TRUE(Logged("Loading images failed"));
    // The pattern tile itself must stay hidden, or it would appear as an extra empty cell.
    EXPECT_FALSE(screen->_item->gameObject()->activeSelf());
}

TEST_F(GalleryScreen, RebuildingFreesThePicturesOfTheOldTiles) {
    eng::PlayerPrefs::SetInt("GameData::Level", 3);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(eng::WritePng((dir / PictureFileName(i)).string(), Picture(16, 16)));
    // All counts below are relative to this one, so textures that exist for other reasons do not
    // matter.
    const int before = Textures();
    screen->Refresh();
    eng::Engine::Step();
    EXPECT_EQ(Textures(), before) << "a closed gallery decodes nothing";
    screen->Open();
    eng::Engine::Step();
    EXPECT_EQ(Textures(), before + 3);
    // Rebuilding loads three new pictures while the old tiles still exist. After the step the
    // count must be back at three above the start; six would mean that the old tiles kept their
    // textures.
    screen->Refresh();
    eng::Engine::Step(); // the old tiles and their pictures go at the end of the frame
    EXPECT_EQ(Textures(), before + 3);
    screen->Close();
    eng::Engine::Step();
    EXPECT_EQ(Textures(), before) << "closing frees every picture";
}

// Counts the haptic calls to tell a real change of state from a repeated request: one call for
// opening and one for closing, however often each is asked for.
TEST_F(GalleryScreen, OpeningTwiceOrClosingTwiceDoesNothingMore) {
    auto device = std::make_shared<eng::RecordingHapticsDevice>(true);
    Haptics::UseDevice(device);
    screen->Close();
    EXPECT_TRUE(device->calls.empty()) << "closing a closed gallery: no haptic";
    screen->Open();
    screen->Open();
    EXPECT_TRUE(screen->IsOpen());
    EXPECT_EQ(device->calls.size(), 1u);
    screen->Close();
    screen->Close();
    EXPECT_FALSE(screen->IsOpen());
    EXPECT_EQ(device->calls.size(), 2u);
    // The device is set for the whole program, so it is taken out again before other tests run.
    Haptics::UseDevice(nullptr);
}

} // namespace
