/*
 * Stores a picture for a won level and shows the stored ones as tiles. SaveLevelPicture copies
 * pixels out of a texture and hands them to PictureWriter; Refresh later lists the files in the
 * same folder and decodes them. Open and Close both rely on Refresh, which loads pictures or
 * merely drops them depending on IsOpen, so the active state has to change before it is called.
 * Each picture texture belongs to its tile and goes with it.
 */
#include "template/screens/gallery_screen.h"

#include "engine/render/render.h"
#include "engine/ui/screen.h"
#include "engine/render/scene/scene_render.h"
#include "game/data/data.h"
#include "gameplay/helpers.h"
#include "gameplay/icons.h"
#include "services/audio/audio_manager.h"
#include "services/crash/crash_report_controller.h"
#include "services/haptics/haptics.h"
#include "template/data/data_files.h"
#include "template/save/save_data.h"
#include "template/screens/level_pictures.h"
#include "template/screens/shop_grid.h"
#include "template/shell/game_info.h"
#include "template/ui/item_ui.h"

namespace Tessary::HyperCasual::Template {

std::filesystem::path ZidaReVadedScreen::PictureFolder() {
    // Both writing and reading ask here, so an override moves the two together.
    return _pictureFolderOverride.empty() ? std::filesystem::path(eng::Application::persistentDataPath()) : _pictureFolderOverride;
}

void ZidaReVadedScreen::SaveLevelPicture(int index, eng::TextureHandle picture) {
    eng::Renderer* renderer = eng::RenderSystem::renderer();
    if (!renderer || index < 0) return;
    eng::Image image;
    auto take = [&](eng::TextureHandle texture) {
        const eng::TextureDesc* desc = renderer->GetTextureDesc(texture);
        const std::vector<uint8_t>* pixels = renderer->GetTexturePixels(texture);
        // Four bytes a pixel: 1080 by 1920 needs 8,294,400 bytes. The sizes are widened before
        // they are multiplied, so the product is not formed in int. A missing or short buffer
        // answers false and leaves image untouched.
        if (!desc || !pixels || pixels->size() < static_cast<size_t>(desc->width) * static_cast<size_t>(desc->height) * 4) return false;
        image.width = desc->width;
        image.height = desc->height;
        image.pixels = *pixels;
        return true;
    };
    // A null or stale handle, or a texture without readable pixels, falls through to the capture.
    // The texture passed in is not destroyed here and stays with the caller.
    if (!(picture && renderer->IsValid(picture) && take(picture))) {
        const eng::TextureHandle shot = Gameplay::Helpers::Capture(eng::SceneCamera::main(), eng::Screen::width(), eng::Screen::height());
        if (!shot) return;
        // take copies the pixels, so the capture can be destroyed at once. If it fails, image
        // stays empty and nothing is written.
        take(shot);
        renderer->DestroyTexture(shot);
    }
    if (!image.empty()) PictureWriter::Write(PictureFolder(), index, std::move(image));
}

void ZidaReVadedScreen::Open() {
    if (IsOpen()) return;
    // Must come before Refresh, which decodes pictures only when IsOpen is true.
    gameObject()->SetActive(true);
    Refresh(); // decodes the pictures now that they are seen
    AudioEffects::PlayButtonPress();
    Haptics::LightImpact();
}

void ZidaReVadedScreen::Close() {
    if (!IsOpen()) return;
    AudioEffects::PlayButtonPress();
    Haptics::LightImpact();
    if (!_gameInfo) _gameInfo = eng::FindObjectOfType<GameInfo>();
    if (_gameInfo) _gameInfo->PauseUI();
    // Hidden before Refresh, which would otherwise decode all the pictures again instead of
    // leaving them out.
    gameObject()->SetActive(false);
    Refresh(); // frees the pictures
}

void ZidaReVadedScreen::Refresh() {
    if (!_item) return;
    eng::Transform* parent = _item->transform()->parent();
    if (!parent) return;
    // The old tiles go at the end of the frame, each with the picture it owns.
    ClearGrid(_item.get());
    // On while it is copied, and off again at the end so that the template is not seen as a tile.
    _item->gameObject()->SetActive(true);
    pictures_ = 0;

    for (const auto& bottle : Glacimel::Data::Bottles()) {
        // Ordinary bottles are skipped; the word may stand anywhere in the id.
        if (bottle.Id.find("bonus") == std::string::npos) continue;
        ItemUI* tile = eng::Instantiate(_item.get(), parent);
        if (!tile) continue;
        tile->QuickSetup(bottle.Id, Gameplay::Icons::Get(bottle.Icon));
        // The name comes from the item table, not from the bottle. Without an entry there, the
        // tile keeps the text it was copied with.
        if (tile->_name)
            if (const ItemData* item = DataFiles::FindItem(bottle.Id)) tile->_name->SetText(item->Name);
    }

    // Every won level leaves a picture: decoded only while the gallery is open, a long
    // career costs memory and decoding time only while the player looks at it.
    eng::Renderer* renderer = IsOpen() ? eng::RenderSystem::renderer() : nullptr;
    const std::filesystem::path folder = PictureFolder();
    // Without a renderer, or with the screen closed, the list is empty. That is why the body can
    // use renderer without a test.
    for (int index : renderer ? ListPictureIndices(folder, GameData::Level()) : std::vector<int>{}) {
        const std::filesystem::path path = folder / PictureFileName(index);
        eng::ImageResult picture = ReadPicture(path);
        if (!picture.ok()) {
            // Outside input: a damaged or foreign file costs its tile, nothing more.
            eng::Debug::LogWarning("Loading images failed: " + picture.error);
            CrashReportController::Send("ZidaReVadedScreen:: Refresh: Loading images failed: " + picture.error);
            continue;
        }
        ItemUI* tile = eng::Instantiate(_item.get(), parent);
        if (!tile) continue;
        // Created only once the tile exists, so a failed copy leaves no texture without an owner.
        const eng::TextureHandle texture = renderer->CreateTexture(picture.image, {.name = "gallery:" + std::to_string(index)});
        // Hands the texture to a component on the tile, which ties its life to the tile that
        // ClearGrid removes.
        tile->gameObject()->AddComponent<Gameplay::CapturedPicture>()->Set(texture);
        tile->QuickSetup("history." + std::to_string(index), {});
        // QuickSetup was given no sprite; the picture is put in its place here.
        tile->SSOverride(texture);
        tile->ClearStuff();
        // Indices start at 0 and the shown numbers at 1: index 4 reads "Level 5".
        if (tile->_name) tile->_name->SetText("Level " + std::to_string(index + 1));
        // Counts finished picture tiles only; bonus bottles and files that failed to load are left
        // out.
        ++pictures_;
    }
    _item->gameObject()->SetActive(false);
}

} // namespace Tessary::HyperCasual::Template
