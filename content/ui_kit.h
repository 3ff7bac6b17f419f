// Building blocks for the authored interface, in the look of the art guide: canvases at
// the 1080×1920 reference, rounded panels with soft shadows, bold captions, buttons with a
// lip. Sizes are reference pixels.
#pragma once

#include <string>

#include "engine/ui/ui.h"

namespace Tessary::Content::Kit {

namespace Palette {
inline const eng::Color Text = eng::Color::FromHex("#3A2C4A");
inline const eng::Color TextSecondary = eng::Color::FromHex("#7D7091");
inline const eng::Color Primary = eng::Color::FromHex("#FF5C93");
inline const eng::Color PrimaryPressed = eng::Color::FromHex("#E0487D");
inline const eng::Color Secondary = eng::Color::FromHex("#28C4D8");
inline const eng::Color SecondaryPressed = eng::Color::FromHex("#1FA6B8");
inline const eng::Color Success = eng::Color::FromHex("#49D37A");
inline const eng::Color Star = eng::Color::FromHex("#FFC531");
inline const eng::Color Coin = eng::Color::FromHex("#FFC633");
inline const eng::Color CoinRim = eng::Color::FromHex("#E89B0C");
inline const eng::Color Gem = eng::Color::FromHex("#53D8FF");
inline const eng::Color Warning = eng::Color::FromHex("#FFA21F");
inline const eng::Color NewDot = eng::Color::FromHex("#FF3B5C");
inline const eng::Color Locked = eng::Color::FromHex("#B8B3C4");
inline const eng::Color Panel = eng::Color::FromHex("#FFFFFF", 0.94f);
inline const eng::Color Shadow = eng::Color::FromHex("#3A2C4A", 0.18f);
inline const eng::Color Dim = eng::Color::FromHex("#3A2C4A", 0.45f);
} // namespace Palette

// A root canvas scaled from the reference resolution.
eng::ui::Canvas* MakeCanvas(const std::string& name, int sortingOrder, eng::Transform* parent = nullptr);
// A rect under parent with anchors, pivot, position and size.
eng::ui::RectTransform* MakeRect(const std::string& name, eng::Transform* parent, eng::Vector2 anchor,
                                 eng::Vector2 position, eng::Vector2 size, eng::Vector2 pivot = {0.5f, 0.5f});
// Stretches over its parent.
eng::ui::RectTransform* MakeFill(const std::string& name, eng::Transform* parent);
eng::ui::Image* MakePanel(const std::string& name, eng::Transform* parent, eng::Vector2 anchor, eng::Vector2 position,
                          eng::Vector2 size, eng::Color color = Palette::Panel, float radius = 56.0f);
eng::ui::Text* MakeText(const std::string& name, eng::Transform* parent, const std::string& text, float fontSize,
                        eng::Color color = Palette::Text, eng::ui::TextAnchor alignment = eng::ui::TextAnchor::MiddleCenter);
// Text over the 3D scene: white with the dark outline.
eng::ui::Text* MakeSceneText(const std::string& name, eng::Transform* parent, const std::string& text, float fontSize);
// A rounded button with a lip and a centred caption.
eng::ui::Button* MakeButton(const std::string& name, eng::Transform* parent, const std::string& caption, eng::Vector2 anchor,
                            eng::Vector2 position, eng::Vector2 size, eng::Color face = Palette::Primary,
                            float fontSize = 56.0f);
// Keeps a screen's panel inside the window (scaled down on a wide, low one), clear of the
// banner strip at the bottom.
void KeepInside(eng::ui::Image* panel);
// The full-screen dim behind a popup.
eng::ui::Image* MakeDim(eng::Transform* parent);

} // namespace Tessary::Content::Kit
