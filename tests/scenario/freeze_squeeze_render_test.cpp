// The freeze and squeeze drawn for real, offscreen, in whole levels the bot plays: the
// freeze choice, the freezer with its clock, the nitrogen spray with frost on the glass,
// and the rope with candies coming out. With GLACIMEL_SHOTS=<folder> the pictures are
// written there.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "bot/bot.h"
#include "content/candies/candy_templates.h"
#include "engine/physics/physics.h"
#include "game/bottle/bottle_item.h"
#include "game/game_manager.h"
#include "game/stages/freeze/freeze.h"
#include "game/stages/squeeze/squeeze.h"
#include "support/render_shell_world.h"
#include "template/save/save_data.h"

namespace {

using namespace Tessary::HyperCasual;
using namespace Tessary::HyperCasual::Glacimel;

// Kept candies for the squeeze, standing in for the shake stage's (held still in the bottle).
class KeptCandies : public ShakeStage {
public:
    std::vector<eng::Ref<eng::Transform>> keep;
    void Show(BottleItem*, const std::vector<eng::Ref<eng::GameObject>>&) override {}
    void Hide() override {}
    std::vector<eng::Ref<eng::Transform>> GetKeep() const override { return keep; }
};

class FreezeSqueezeRender : public testing_support::RenderShellWorld {
protected:
    void StartBot() {
        glacimel::bot::AutoplayConfig config;
        config.levels = 3;
        config.out = std::tmpfile();
        bot = std::make_unique<glacimel::bot::Autoplay>(config);
        eng::Engine::SetInputSource(bot->input());
    }
    // Steps with the bot playing until pred holds.
    bool PlayUntil(const std::function<bool()>& pred, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            eng::Engine::Step();
            bot->Tick();
        }
        return pred();
    }
    // The test's own finger for a while, then the bot's again.
    void TakeOver() { eng::Engine::SetInputSource(&input); }
    void GiveBack() { eng::Engine::SetInputSource(bot->input()); }
    eng::Vector2 ButtonCentre(const std::string& name) {
        auto* b = FindButton(name);
        return b ? eng::ui::RectTransform::Of(b->transform())->worldRect().center() : eng::Vector2(0.0f);
    }
    Freeze* freeze() { return eng::FindObjectOfType<Freeze>(); }

    std::unique_ptr<glacimel::bot::Autoplay> bot;
};

TEST_F(FreezeSqueezeRender, TheFreezerTheNitrogenSprayAndTheRope) {
    Items::AddItems(Freeze::kNitrogen, 1, "General"); // the choice shows
    // The first run's headless level: the squeeze stays in the gameplay scene.
    eng::PlayerPrefs::SetInt("FirstRunFlag", 1);
    eng::PlayerPrefs::SetInt("GameData::Level", 1);
    Launch(150);
    StartBot();

    // The first level: the freezer.
    ASSERT_TRUE(PlayUntil([this] { return Showing("FreezerButton") && Showing("NitrogenButton"); }, 6000));
    TakeOver();
    eng::Engine::RunFrames(2);
    Shot("freeze_choice");
    input.Tap(ButtonCentre("FreezerButton"));
    eng::Engine::RunFrames(40);
    Shot("freeze_freezer_hands"); // the gloved hands carrying the bottle in
    ASSERT_TRUE(eng::Engine::RunUntil([this] { return Showing("FreezeArea"); }, 300));
    input.Down({270.0f, 300.0f});
    eng::Engine::RunFrames(36);
    Shot("freeze_freezer_clock");
    eng::Engine::RunFrames(40);
    input.Up({270.0f, 300.0f});
    // The squeeze, with candies kept in the bottle to copy onto the rope.
    auto* gm = eng::FindObjectOfType<GameManager>();
    ASSERT_NE(gm, nullptr);
    auto* kept = gm->gameObject()->AddComponent<KeptCandies>();
    Tessary::Content::RegisterCandyPrefabs();
    BottleItem* bottle = eng::FindObjectOfType<BottleItem>();
    ASSERT_NE(bottle, nullptr);
    const auto& candies = Tessary::Content::CandyPrefabNames();
    for (size_t i = 0; i < 6 && !candies.empty(); ++i) {
        eng::GameObject* c = eng::Prefabs::Instantiate(candies[i % candies.size()], bottle->transform());
        if (auto* body = c->GetComponent<eng::Rigidbody>()) body->isKinematic = true;
        c->transform()->SetLocalPosition({0.06f * static_cast<float>(i % 3) - 0.06f, 0.2f + 0.08f * static_cast<float>(i / 3), 0.0f});
        kept->keep.emplace_back(c->transform());
    }
    gm->_shake = kept;
    GiveBack();
    ASSERT_TRUE(PlayUntil([] {
        auto* s = eng::FindObjectOfType<Squeeze>();
        return s && s->progress() > 0.55f;
    }, 1200));
    Shot("squeeze_rope");
    auto* squeeze = eng::FindObjectOfType<Squeeze>();
    EXPECT_GT(squeeze->candyCopies(), 3) << "candies ride the rope";

    // The next level: the nitrogen, sprayed up and down the glass.
    ASSERT_TRUE(PlayUntil([this] { return Showing("FreezerButton") && Showing("NitrogenButton"); }, 8000));
    TakeOver();
    input.Tap(ButtonCentre("NitrogenButton"));
    eng::Engine::RunFrames(3);
    ASSERT_TRUE(freeze() && freeze()->spraying());
    eng::SceneCamera* cam = eng::SceneCamera::main();
    ASSERT_NE(cam, nullptr);
    eng::Engine::RunFrames(40); // the camera settles on the spray view
    // Over the body of the glass (its shoulder faces up, sending the nozzle high).
    const eng::Vector2 low = cam->WorldToScreenPoint({-0.15f, 0.3f, 0.0f});
    const eng::Vector2 high = cam->WorldToScreenPoint({0.15f, 0.62f, 0.0f});
    input.Down(low);
    for (int i = 1; i <= 120; ++i) {
        const float f = 0.5f - 0.5f * std::cos(static_cast<float>(i) * 0.08f);
        input.Move(glm::mix(low, high, f));
        eng::Engine::Step();
    }
    Shot("freeze_nitrogen_spray");
    EXPECT_GT(freeze()->progress(), 0.5f) << "the spray hit the bottle";
    input.Up(high);
    GiveBack();
}

} // namespace
