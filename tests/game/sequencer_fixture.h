// The stage sequencer in a headless world: a level flow (not running its boot) with a
// real stage bar and progress bar, the ads facade over the recording ads SDK (instant
// unless a test installs HeldAds), recording stages that journal what the sequencer asks
// of them, the three virtual cameras, the title banner and a main camera.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/render/scene/scene_render.h"
#include "engine/ui/ui.h"
#include "game/flow.h"
#include "game/game_manager.h"
#include "game/order_manager.h"
#include "gameplay/progress_bar.h"
#include "gameplay/stage_bar.h"
#include "services/ads/zelto_manager.h"
#include "services/sdk/ads_sdk.h"
#include "support/game_world.h"

namespace sequencer_testing {

using namespace Tessary::HyperCasual;
using Glacimel::GameManager;

// What every recording stage shares: the journal and the hooks a test sets.
struct StageLog {
    std::vector<std::string> entries; // "Show Bottle", "Hide Candies", ...
    int Count(const std::string& entry) const {
        int n = 0;
        for (const auto& e : entries) n += e == entry;
        return n;
    }
};

template <class Base>
class Recording : public Base {
public:
    StageLog* log = nullptr;
    const char* name = "";
    std::function<void()> onShow; // runs inside Show (a stage finishing at once)
    void Note(const char* what) {
        if (log) log->entries.push_back(std::string(what) + " " + name);
    }
    void Hide() override { Note("Hide"); }
};

class FakeBottle : public Recording<Glacimel::BottleStage> {
public:
    bool result = true;
    bool Show() override {
        Note("Show");
        if (onShow) onShow();
        return result;
    }
    Glacimel::BottleItem* GetSelected() const override { return selected.get(); }
    eng::Ref<Glacimel::BottleItem> selected; // what the stage placed (none by default)
};

class FakeCandies : public Recording<Glacimel::CandyStage> {
public:
    bool result = true;
    int killed = 0;
    bool Show() override {
        Note("Show");
        if (onShow) onShow();
        return result;
    }
    std::vector<eng::Ref<eng::GameObject>> GetCandies() const override { return candies; }
    void KillTrigger() override { ++killed; }
    std::vector<eng::Ref<eng::GameObject>> candies;
};

class FakeSyrup : public Recording<Glacimel::SyrupStage> {
public:
    void Show(Glacimel::BottleItem*) override { Note("Show"); }
};

class FakeShake : public Recording<Glacimel::ShakeStage> {
public:
    bool fail = false;
    size_t candiesSeen = 0;
    void Show(Glacimel::BottleItem*, const std::vector<eng::Ref<eng::GameObject>>& candies) override {
        Note("Show");
        candiesSeen = candies.size();
        if (fail) throw std::runtime_error("no bottle to shake");
    }
    std::vector<eng::Ref<eng::Transform>> GetKeep() const override { return keep; }
    std::vector<eng::Ref<eng::Transform>> keep;
};

class FakeStencil : public Recording<Glacimel::StencilStage> {
public:
    bool result = true;
    bool Show(Glacimel::BottleItem*) override {
        Note("Show");
        // The real stencil stage asks for the freeze camera when it shows.
        if (auto* gm = eng::FindObjectOfType<GameManager>()) gm->GoToFreezeCam();
        if (onShow) onShow();
        return result;
    }
    const Glacimel::StencilData* GetSelected() const override { return nullptr; }
};

class FakeFreeze : public Recording<Glacimel::FreezeStage> {
public:
    void Show(Glacimel::BottleItem*, const Glacimel::StencilData*) override { Note("Show"); }
};

class FakeSqueeze : public Recording<Glacimel::SqueezeStage> {
public:
    int miniId = -1;
    size_t keepSeen = 0;
    void Show(Glacimel::BottleItem*, const std::vector<eng::Ref<eng::Transform>>& keep) override {
        Note("Show");
        keepSeen = keep.size();
    }
    void SetMiniId(int id) override { miniId = id; }
};

// An ads SDK that holds every interstitial's continuation until the test releases it.
class HeldAds : public sdk::IAdsSdk {
public:
    std::vector<std::string> asked;
    std::vector<std::function<void()>> held;
    void Initialize() override {}
    void ShowBanner() override {}
    void HideBanner() override {}
    float BannerHeight() const override { return 0.0f; }
    bool IsRewardedVideoReady() const override { return false; }
    bool ShowRewardedVideo(std::string_view, std::function<void(bool)>) override { return false; }
    bool IsInterstitialReady() const override { return true; }
    void ShowInterstitial(std::string_view location, std::function<void()> onContinue) override {
        asked.emplace_back(location);
        held.push_back(std::move(onContinue));
    }
    void ShowPrivacyDialog() override {}
    void OnGameProgress() override {}
    // Runs the oldest held continuation.
    void Release() {
        if (held.empty()) return;
        auto fn = std::move(held.front());
        held.erase(held.begin());
        fn();
    }
};

class SequencerWorld : public testing_support::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        SetLevel(3);
    }

    static void SetLevel(int level) {
        eng::PlayerPrefs::SetInt("GameData::Level", level);
        eng::PlayerPrefs::SetInt("AnalyticsLevel", level);
    }
    static void MakeBonus() { Glacimel::OrderManager::Prefab = eng::PrefabRef("GiftGuy"); }

    // Builds the shell's part and the gameplay scene's part, then runs the first frame
    // (unless told not to).
    void Build(bool firstFrame = true) {
        auto* flowObj = eng::GameObject::Create("Flow");
        flow = flowObj->AddComponent<Glacimel::Flow>();
        flow->SetEnabled(false); // the boot and the menu are not under test
        auto* barObj = eng::GameObject::Create<eng::ui::RectTransform>("StageBar");
        bar = barObj->AddComponent<Gameplay::StageBar>();
        for (int i = 0; i < 6; ++i) {
            auto* slotObj = eng::GameObject::Create<eng::ui::RectTransform>("Slot", barObj->transform());
            bar->slots.emplace_back(slotObj->AddComponent<Gameplay::StageBarSlot>());
        }
        auto* progressObj = eng::GameObject::Create<eng::ui::RectTransform>("ProgressBar");
        progress = progressObj->AddComponent<Gameplay::ProgressBar>();
        fill = eng::GameObject::Create<eng::ui::RectTransform>("Fill", progressObj->transform())->AddComponent<eng::ui::Image>();
        fill->type = eng::ui::ImageType::Filled;
        progress->_image = fill;
        hint = eng::GameObject::Create<eng::ui::RectTransform>("Hint")->AddComponent<eng::ui::CanvasGroup>();
        hint->alpha = 1.0f;
        flow->_stageBar = bar;
        flow->_progressBar = progress;
        flow->_hint = hint;
        eng::GameObject::Create("ZeltoManager")->AddComponent<ZeltoManager>();

        auto* cam = eng::GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        mainCamera = cam->AddComponent<eng::SceneCamera>();

        // The squeeze elsewhere in the scene, the other stages on the sequencer's object.
        squeeze = Stage<FakeSqueeze>(eng::GameObject::Create("Squeeze"), "Squeeze");
        auto* root = eng::GameObject::Create("GameManager");
        bottle = Stage<FakeBottle>(root, "Bottle");
        candies = Stage<FakeCandies>(root, "Candies");
        syrup = Stage<FakeSyrup>(root, "Syrup");
        shake = Stage<FakeShake>(root, "Shake");
        stencil = Stage<FakeStencil>(root, "Stencil");
        freeze = Stage<FakeFreeze>(root, "Freeze");
        tutorial = eng::GameObject::Create("Tutorial");
        auto* banner = eng::GameObject::Create<eng::ui::RectTransform>("TitleBanner");
        title = banner->AddComponent<eng::Animator>();
        eng::AnimatorController controller;
        controller.AddParameter("Open", eng::AnimatorParameterType::Bool);
        title->SetController(std::move(controller));
        titleText = eng::GameObject::Create<eng::ui::RectTransform>("Title", banner->transform())->AddComponent<eng::ui::Text>();
        zoom = Camera("ZoomCam");
        freezeCam = Camera("FreezeCam");
        bonusCam = Camera("BonusCam");
        {
            // Authored fields are set before the sequencer wakes, as a scene build does.
            eng::ActivationBatch batch;
            gm = root->AddComponent<GameManager>();
            gm->_tutorial = tutorial;
            gm->_title = title;
            gm->_titleText = titleText;
            gm->_zoom = zoom;
            gm->_freezeCam = freezeCam;
            gm->_bonusCam = bonusCam;
        }
        if (firstFrame) eng::Engine::Step();
    }

    template <class T>
    T* Stage(eng::GameObject* on, const char* name) {
        T* s = on->AddComponent<T>();
        s->log = &stages;
        s->name = name;
        return s;
    }
    eng::VirtualCamera* Camera(const char* name) {
        auto* c = eng::GameObject::Create(name)->AddComponent<eng::VirtualCamera>();
        c->SetPriority(5); // the sequencer must set each one
        return c;
    }
    HeldAds& HoldAds() {
        auto ads = std::make_shared<HeldAds>();
        held_ = ads.get();
        Tessary::Services::OutsideServices::UseAds(ads);
        return *held_;
    }

    // Runs the titles' half-second delays.
    static void Wait(float seconds = 0.6f) { eng::Engine::RunFrames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    // A whole level with every stage reporting as the real ones do.
    void PlayLevel(bool quietCandies = false, bool quietStencil = false) {
        gm->StartGame();
        gm->FinishedBottle();
        gm->FinishedCandies(quietCandies);
        Wait();
        gm->FinishedSyrup();
        Wait();
        gm->FinishedShake();
        gm->FinishedStencil(quietStencil);
        Wait();
        gm->MarkFinishFreeze();
        gm->FinishedFreeze();
    }

    // The locations of the interstitials asked for, in order.
    std::vector<std::string> Interstitials() {
        std::vector<std::string> out;
        auto& ads = dynamic_cast<sdk::RecordingAdsSdk&>(Tessary::Services::OutsideServices::Ads());
        for (const auto& r : ads.Named("ShowInterstitial")) out.push_back(r["args"]["location"].get<std::string>());
        return out;
    }
    // The mini-level events as "started Bottles 1" / "completed Bottles 1".
    std::vector<std::string> MiniEvents() {
        std::vector<std::string> out;
        for (const auto& r : publisher().Records()) {
            const std::string name = r.value("name", "");
            if (name != "miniLevelStarted" && name != "miniLevelCompleted") continue;
            const auto& v = r["values"];
            EXPECT_EQ(r.value("targets", 0), 4);
            out.push_back(std::string(name == "miniLevelStarted" ? "started " : "completed ") +
                          v["miniMissionName"].get<std::string>() + " " + std::to_string(v["miniMissionID"].get<int>()));
        }
        return out;
    }
    bool TitleOpen() const { return title->GetBool("Open"); }

    StageLog stages;
    Glacimel::Flow* flow = nullptr;
    Gameplay::StageBar* bar = nullptr;
    Gameplay::ProgressBar* progress = nullptr;
    eng::ui::Image* fill = nullptr;
    eng::ui::CanvasGroup* hint = nullptr;
    eng::SceneCamera* mainCamera = nullptr;
    GameManager* gm = nullptr;
    FakeBottle* bottle = nullptr;
    FakeCandies* candies = nullptr;
    FakeSyrup* syrup = nullptr;
    FakeShake* shake = nullptr;
    FakeStencil* stencil = nullptr;
    FakeFreeze* freeze = nullptr;
    FakeSqueeze* squeeze = nullptr;
    eng::GameObject* tutorial = nullptr;
    eng::Animator* title = nullptr;
    eng::ui::Text* titleText = nullptr;
    eng::VirtualCamera* zoom = nullptr;
    eng::VirtualCamera* freezeCam = nullptr;
    eng::VirtualCamera* bonusCam = nullptr;

private:
    HeldAds* held_ = nullptr;
};

} // namespace sequencer_testing
