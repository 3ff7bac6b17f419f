// The real bottle, syrup and stencil stages in a headless world, built as the gameplay
// scene builds them, under the real stage sequencer; the candy, shake, freeze and squeeze
// stages are recording fakes. A null renderer, the level flow's stage and progress bars,
// the ads facade (recording SDK), an event system and scripted input complete it.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "content/stages/stage_builders.h"
#include "content/ui_kit.h"
#include "engine/ui/ui.h"
#include "game/stages/bottle/bottle_select.h"
#include "game/stages/bottle/bottle_ui_item.h"
#include "game/stages/syrup/syrup_bottle.h"
#include "game/stages/syrup/syrup_drop.h"
#include "game/stages/syrup/syrup_ui_item.h"
#include "game/stages/stencil/stencil_select.h"
#include "game/stages/stencil/stencil_ui_item.h"
#include "tests/game/bottle_fixture.h"
#include "tests/game/sequencer_fixture.h"
#include "template/data/content_table.h"
#include "template/save/save_data.h"

namespace stage_testing {

using namespace Tessary::HyperCasual;
using Glacimel::BottleItem;
using Glacimel::BottleSelect;
using Glacimel::GameManager;

// The fixture lets a test walk the real bottle, syrup and stencil stages while fakes stand in for
// the others and write to one shared log. Level, owned items and a replaced table are set first,
// then Build creates the scene, and the sequencer moves on as stages report to it. ToSyrupStage
// calls Build itself and ToStencilStage goes through ToSyrupStage, so a test uses one of these
// three and not several. The raw pointers are null until Build and belong to the scene, not to the
// fixture.
class StageWorld : public bottle_testing::BottleWorld {
protected:
    void TearDown() override {
        BottleWorld::TearDown();
        // The content root is shared by the whole process, so it is put back before the folder is
        // deleted; otherwise the next test would look for its tables in a folder that is gone.
        Tessary::HyperCasual::Template::ContentPaths::Reset();
        // An empty path means UseTable was not called and there is nothing to delete.
        if (!tables_.empty()) std::filesystem::remove_all(tables_);
    }
    void SetUp() override {
        BottleWorld::SetUp();
        // Both sizes are set alike, so layout and scripted touches work on the same 540 by 960
        // pixels.
        eng::Screen::SetSize(540, 960);
        eng::RenderSystem::SetScreenSize(540, 960);
        eng::Engine::SetInputSource(&input);
        // Level 3 is the default for each test; another level can be set before Build.
        SetLevel(3);
    }

    static void SetLevel(int level) { eng::PlayerPrefs::SetInt("GameData::Level", level); }
    static void Own(const std::string& id) { Items::AddItems(id, 1, "General"); }

    // The shipped tables with one table file replaced (before Build).
    void UseTable(const std::string& file, const std::string& json) {
        namespace fs = std::filesystem;
        // The process id in the name keeps test programs that run side by side from overwriting
        // each other's tables.
        tables_ = fs::temp_directory_path() / ("glacimel-tables-" + std::to_string(::getpid()));
        fs::create_directories(tables_);
        // All shipped tables are copied afresh on each call, so a second call in the same test
        // undoes the first replacement and only the last one holds.
        for (const auto& f : fs::directory_iterator(GLACIMEL_ASSETS_DIR "/data"))
            fs::copy_file(f.path(), tables_ / f.path().filename(), fs::copy_options::overwrite_existing);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the content root points to it.
        std::ofstream(tables_ / file) << json;
        Tessary::HyperCasual::Template::ContentPaths::SetRoot(tables_);
    }

    // Builds the world; the stages are the real ones (see the header comment).
    void Build() {
        eng::GameObject::Create("EventSystem")->AddComponent<eng::ui::EventSystem>();
        auto* flowObj = eng::GameObject::Create("Flow");
        flow = flowObj->AddComponent<Glacimel::Flow>();
        // The flow is switched off as soon as it exists. Its two bars are made and wired by hand
        // below.
        flow->SetEnabled(false);
        auto* barObj = eng::GameObject::Create<eng::ui::RectTransform>("StageBar");
        bar = barObj->AddComponent<Gameplay::StageBar>();
        for (int i = 0; i < 6; ++i) {
            auto* slotObj = eng::GameObject::Create<eng::ui::RectTransform>("Slot", barObj->transform());
            bar->slots.emplace_back(slotObj->AddComponent<Gameplay::StageBarSlot>());
        }
        auto* progressObj = eng::GameObject::Create<eng::ui::RectTransform>("ProgressBar");
        progress = progressObj->AddComponent<Gameplay::ProgressBar>();
        auto* fill = eng::GameObject::Create<eng::ui::RectTransform>("Fill", progressObj->transform())->AddComponent<eng::ui::Image>();
        fill->type = eng::ui::ImageType::Filled;
        progress->_image = fill;
        flow->_stageBar = bar;
        flow->_progressBar = progress;
        eng::GameObject::Create("ZeltoManager")->AddComponent<ZeltoManager>();
        auto* cam = eng::GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->AddComponent<eng::SceneCamera>();
        cam->transform()->SetPosition({0.0f, 1.6f, -4.2f});
        cam->transform()->LookAt({0.0f, 0.9f, 0.0f});

        root = eng::GameObject::Create("GameManager");
        {
            eng::ActivationBatch batch;
            canvas = Tessary::Content::Kit::MakeCanvas("StageCanvas", 5, root->transform());
            place = Tessary::Content::Stages::BuildWorkbench(root->transform());
            bottle = Tessary::Content::Stages::BuildBottleStage(root, canvas->transform(), place);
            candies = Fake<sequencer_testing::FakeCandies>("Candies");
            syrup = Tessary::Content::Stages::BuildSyrupStage(root, canvas->transform());
            shake = Fake<sequencer_testing::FakeShake>("Shake");
            stencil = Tessary::Content::Stages::BuildStencilStage(root, canvas->transform());
            freeze = Fake<sequencer_testing::FakeFreeze>("Freeze");
            // The squeeze gets an object of its own instead of sitting on the root, so it cannot
            // go through Fake and its log and name are set by hand.
            squeeze = eng::GameObject::Create("Squeeze")->AddComponent<sequencer_testing::FakeSqueeze>();
            squeeze->log = &stages;
            squeeze->name = "Squeeze";
            // The manager is added last, when the stages it sequences already exist.
            gm = root->AddComponent<GameManager>();
        }
        eng::Engine::Step();
    }

    // The root must exist before this is called. Since each fake writes to the same log under its
    // own name, the log shows the order of calls across stages.
    template <class T>
    T* Fake(const char* name) {
        T* s = root->AddComponent<T>();
        s->log = &stages;
        s->name = name;
        return s;
    }

    // Through the bottle stage (classic1 chosen) and the candy stage's report.
    void ToSyrupStage() {
        // Two bottles and two syrups are granted before Build, so the stages start with a choice
        // of owned items.
        Own("bottles.classic1");
        Own("bottles.round");
        Own("syrup.strawberry");
        Own("syrup.blueberry");
        Build();
        gm->StartGame();
        bottle->Select("bottles.classic1");
        bottle->InvokeNext();
        // One second lets the bottle stage finish and hand over. If the assertion below fails,
        // only this helper returns and the caller goes on, so later failures may stem from here.
        eng::Engine::RunFrames(60);
        ASSERT_EQ(gm->running(), GameManager::Stage::Candies);
        gm->FinishedCandies(true);
        ASSERT_EQ(gm->running(), GameManager::Stage::Syrup);
        eng::Engine::RunFrames(2); // the panel is put in place
    }
    // On through the syrup and (fake) shake stages' reports to the stencil stage.
    void ToStencilStage() {
        ToSyrupStage();
        gm->FinishedSyrup();
        // The wait gives the sequencer time to go from the syrup to the shake before the shake is
        // reported as finished.
        eng::Engine::RunFrames(40);
        gm->FinishedShake();
        eng::Engine::RunFrames(2);
    }

    // Taps the centre of a rectangle on screen and runs the frames after.
    void TapOn(eng::Transform* t, int framesAfter = 3) {
        // The centre of the world rectangle is used directly as a touch position, which holds only
        // for a canvas whose world units are screen pixels.
        input.Tap(eng::ui::RectTransform::Of(t)->worldRect().center());
        eng::Engine::RunFrames(framesAfter);
    }
    // Ids come out in the order of the entries, so a test can compare the order of a list too.
    // Null entries are not allowed.
    template <class Entry>
    static std::vector<std::string> Ids(const std::vector<Entry*>& entries) {
        std::vector<std::string> out;
        for (auto* e : entries) out.push_back(e->Id());
        return out;
    }

    std::filesystem::path tables_;
    eng::ScriptedInputSource input;
    // The fakes keep a pointer to this log, so it has to stay at the same address for as long as
    // they live.
    sequencer_testing::StageLog stages;
    Glacimel::Flow* flow = nullptr;
    Gameplay::StageBar* bar = nullptr;
    Gameplay::ProgressBar* progress = nullptr;
    eng::GameObject* root = nullptr;
    eng::ui::Canvas* canvas = nullptr;
    eng::Transform* place = nullptr;
    BottleSelect* bottle = nullptr;
    sequencer_testing::FakeCandies* candies = nullptr;
    Glacimel::SyrupDrop* syrup = nullptr;
    sequencer_testing::FakeShake* shake = nullptr;
    Glacimel::StencilSelect* stencil = nullptr;
    sequencer_testing::FakeFreeze* freeze = nullptr;
    sequencer_testing::FakeSqueeze* squeeze = nullptr;
    GameManager* gm = nullptr;
};

} // namespace stage_testing
