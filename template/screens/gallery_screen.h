// ZidaReVadedScreen: the picture gallery. One tile per bonus bottle of the bottle table
// (owned or locked), then one tile per stored picture of a won level, numbered by level.
//
//   Init      once: ends closed
//   Open      shows the screen and decodes the pictures (nothing when open)
//   Close     hides it and frees the pictures (nothing when closed)
//   Refresh   rebuilds the tiles (pictures only while open); the previous tiles and their
//             pictures are freed
//   TakeShot  no effect: pictures are written when a level is won (LevelPictures)
#pragma once

#include <filesystem>
#include <string>

#include "engine/core/core.h"
#include "engine/render/render_types.h"
#include "template/screens/panel.h"

namespace Tessary::HyperCasual::Template {

class GameInfo;
class ItemUI;

class ZidaReVadedScreen : public Panel {
public:
    eng::Ref<GameInfo> _gameInfo; // found when first needed
    eng::Ref<ItemUI> _item;       // the template tile; its parent holds every tile

    void Init() override { Close(); }
    void Open() override;
    void Close() override;
    void Refresh() override;
    static void TakeShot() {}
    // Writes the picture of a won level (0-based index) off the frame path: the given
    // texture's pixels, else a fresh capture of the main camera. Nothing without either.
    static void SaveLevelPicture(int index, eng::TextureHandle picture);

    // Where pictures are read from: the data directory unless a test points elsewhere.
    static std::filesystem::path PictureFolder();
    static inline std::filesystem::path _pictureFolderOverride;

    // Pictures shown by the last Refresh.
    int PictureCount() const { return pictures_; }

private:
    int pictures_ = 0;
};

} // namespace Tessary::HyperCasual::Template
