#include "content/art/splash.h"

#include <algorithm>
#include <cmath>

#include "content/ui_kit.h"
#include "engine/render/render.h"
#include "engine/render/scene/scene_render.h"
#include "game/flow.h"
#include "game/game_manager.h"
#include "game/order_manager.h"

namespace Tessary::Content {

using namespace eng;
using HyperCasual::Glacimel::Flow;
using HyperCasual::Glacimel::GameManager;
using HyperCasual::Glacimel::OrderManager;

namespace {

std::function<void()>& ReadyListener() {
    static std::function<void()> listener;
    return listener;
}

eng::Ref<SplashScreen>& Live() {
    static eng::Ref<SplashScreen> live;
    return live;
}

// The sky as a two-texel texture: bilinear filtering between the texel centres is the
// gradient itself. Row 0 is the bottom (the horizon).
TextureHandle SkyTexture(Renderer& r) {
    auto byte = [](float v) { return static_cast<uint8_t>(v * 255.0f + 0.5f); };
    const Color horizon = Color::FromHex("#FFE6F2"), top = Color::FromHex("#9ED8FF");
    const uint8_t px[8] = {byte(horizon.r), byte(horizon.g), byte(horizon.b), 255, byte(top.r), byte(top.g), byte(top.b), 255};
    TextureDesc d;
    d.width = 1;
    d.height = 2;
    d.name = "splash sky";
    return r.CreateTexture(d, px);
}

// The picture, laid out at the interface's 1080×1920 reference and scaled as a canvas
// would be (the geometric mean of the width and height ratios).
void FillSplash(Batch2D& b, TextureHandle sky, Vector2 screen, float alpha) {
    const float scale = std::sqrt((screen.x / 1080.0f) * (screen.y / 1920.0f));
    b.Begin(screen);
    b.PushImage(sky, {0.0f, 0.0f, screen.x, screen.y}, Color(1.0f, 1.0f, 1.0f, alpha), {0.0f, 0.25f, 1.0f, 0.5f});
    const Font* font = ui::DefaultFont();
    if (!font) return;
    auto line = [&](const char* text, float y, float size, Color color, float outline) {
        TextStyle style;
        style.outlineWidth = outline * scale;
        style.outlineColor = Color(Kit::Palette::Text.r, Kit::Palette::Text.g, Kit::Palette::Text.b, alpha);
        color.a *= alpha;
        const Rect box{0.0f, screen.y * 0.5f + (y - 120.0f) * scale, screen.x, 240.0f * scale};
        b.PushTextBox(*font, text, box, size * scale, color, TextAlign::Center, TextVAlign::Middle, false, style);
    };
    line("GLACIMEL", 140.0f, 170.0f, Color::White(), 10.0f);
    line("frozen sweets on wheels", -10.0f, 48.0f, Kit::Palette::TextSecondary, 0.0f);
}

} // namespace

void SplashScreen::PresentFirstFrame(Renderer& renderer, int width, int height) {
    const TextureHandle sky = SkyTexture(renderer);
    Batch2D batch;
    FillSplash(batch, sky, Vector2(static_cast<float>(width), static_cast<float>(height)), 1.0f);
    renderer.BeginFrame(width, height, 0.0f);
    renderer.SubmitOverlay(batch);
    renderer.EndFrame();
    renderer.DestroyTexture(sky);
}

SplashScreen* SplashScreen::Create(Flow& flow) {
    ui::Canvas* canvas = Kit::MakeCanvas("SplashCanvas", 1000);
    auto* blocker = Kit::MakeFill("Blocker", canvas->transform())->gameObject()->AddComponent<ui::Image>();
    blocker->color = Color::Clear();
    auto* splash = canvas->gameObject()->AddComponent<SplashScreen>();
    splash->_flow = &flow;
    splash->_blocker = blocker->gameObject();
    if (Renderer* r = Renderer::Current()) splash->sky_ = SkyTexture(*r);
    Live() = splash;
    RenderSystem::SetScenesHidden(true);
    return splash;
}

bool SplashScreen::Showing() { return Live() != nullptr && Live()->isActiveAndEnabled(); }

void SplashScreen::SetReadyListener(std::function<void()> listener) { ReadyListener() = std::move(listener); }

void SplashScreen::OnEnable() {
    // Render phase, registered after the interface's: the frame's last overlay.
    Ref<SplashScreen> self(this);
    hook_ = Engine::AddPhaseHook(FramePhase::Render, [self] {
        if (self) self->Submit();
    });
}

void SplashScreen::OnDisable() {
    if (hook_) Engine::RemovePhaseHook(hook_);
    hook_ = 0;
}

void SplashScreen::Submit() {
    Renderer* r = RenderSystem::renderer();
    if (!r || !r->inFrame()) return;
    const float alpha = fade_ < 0.0f ? 1.0f : std::clamp(1.0f - fade_ / kFadeSeconds, 0.0f, 1.0f);
    FillSplash(batch_, sky_, RenderSystem::screenSize(), alpha);
    r->SubmitOverlay(batch_);
}

bool SplashScreen::Ready() const {
    Flow* flow = _flow.get();
    if (!flow || !flow->Inited()) return false;
    if (flow->InGame()) {
        // The first level starts without the menu: ready once its first stage runs.
        GameManager* gm = FindObjectOfType<GameManager>();
        return gm && gm->running() != GameManager::Stage::None;
    }
    // The menu: its panel up and the customer chosen and waiting. (The flow's own short
    // pauses, such as the second before a one-time popup, play out in view.)
    return flow->_mainMenu && flow->_mainMenu->activeInHierarchy() && OrderManager::Prefab &&
           (SceneManager::GetSceneByBuildIndex(1).IsValid() || flow->IsHeadless);
}

void SplashScreen::Update() {
    if (fade_ < 0.0f) {
        if (!Ready()) return;
        fade_ = 0.0f;
        RenderSystem::SetScenesHidden(false);
        if (_blocker) _blocker->SetActive(false);
        if (ReadyListener()) ReadyListener()();
        return;
    }
    fade_ += Time::unscaledDeltaTime();
    if (fade_ >= kFadeSeconds) gameObject()->SetActive(false);
}

void SplashScreen::OnDestroy() {
    if (Renderer* r = Renderer::Current(); r && sky_.IsSet() && r->IsValid(sky_)) r->DestroyTexture(sky_);
    if (fade_ < 0.0f) RenderSystem::SetScenesHidden(false);
}

} // namespace Tessary::Content
