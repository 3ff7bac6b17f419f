// Helpers: the small shared operations of the gameplay library.
//
// Index
//   Helpers::LoadScene   routine: load a build scene additively and make it the active scene
//   Helpers::Capture     render a camera once into a new picture (a texture the caller owns)
//   Helpers::GetInput    the pointer's screen position (first touch, else the mouse)
//   Helpers::IsOverUI    whether that pointer is over an interface element
//   CapturedPicture      gives a captured picture an owner: the texture goes with the object
#pragma once

#include "engine/core/core.h"
#include "engine/render/render_types.h"

namespace eng {
class SceneCamera;
}

namespace Tessary::HyperCasual::Gameplay {

struct Helpers {
    // Loads build scene `id` additively, waits until it has loaded, then makes that scene
    // (the copy this load made, when one was already loaded) the active scene. An index
    // outside the build only logs the loader's error.
    static eng::Coroutine LoadScene(int id);

    // Renders `camera` once into a temporary width × height target (24-bit depth, 8×
    // anti-aliasing) and reads it into a new point-filtered texture; the target is
    // released. The caller owns the texture (see CapturedPicture). Null without a camera,
    // a renderer or a positive size. On the null device the picture is the clear colour.
    // A picture that is only shown passes keepPixels false: it then lives on the GPU
    // alone, and its pixels cannot be read back (a full-screen one is 2 MB less).
    static eng::TextureHandle Capture(const eng::SceneCamera* camera, int width, int height, bool keepPixels = true);

    // Screen pixels (y up): the first touch while the screen is touched, else the mouse.
    static eng::Vector2 GetInput();

    // Whether touch 0 (or, without touches, the mouse) is over an interface element that
    // takes raycasts. False without an event system.
    static bool IsOverUI();
};

// Owns one texture and destroys it with its object, so a captured picture handed to an
// interface element does not outlive it. Setting a new texture frees the previous one.
class CapturedPicture : public eng::Behaviour {
public:
    ~CapturedPicture() override;
    void Set(eng::TextureHandle texture);
    eng::TextureHandle texture() const { return texture_; }
    // Frees the picture owned on `go` while go is not shown, so that the capture about to
    // replace it does not hold both at once. Nothing happens when go is shown.
    static void ReleaseIfHidden(eng::GameObject* go);

private:
    eng::TextureHandle texture_;
};

} // namespace Tessary::HyperCasual::Gameplay
