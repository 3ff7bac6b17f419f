// Scene dressing and the shared helpers: the truck art chosen for the gameplay scene,
// special-only decorations, the menu/game camera switch and additive scene loading.
#include <gtest/gtest.h>

#include "content/art/truck_art.h"
#include "game/flow.h"
#include "game/game_manager.h"
#include "game/scene_art.h"
#include "gameplay/helpers.h"
#include "template/camera_manager.h"
#include "tests/game/intro_fixture.h"

namespace intro_testing {

namespace {

using Tessary::HyperCasual::Glacimel::ArtCheck;
using Tessary::HyperCasual::Glacimel::Flow;
using Tessary::HyperCasual::Glacimel::OrderManager;
using Tessary::HyperCasual::Glacimel::SceneArtManager;
using Tessary::HyperCasual::Template::CameraManager;

// Adds the art manager and a flow to the intro world. Each test makes only the pieces it needs,
// since several cases are about a piece that is absent.
class SceneDressing : public IntroWorld {
protected:
    void TearDown() override {
        // These statics outlast a test. Clearing them lets the next one begin without an art
        // manager or a flow, which the test of the missing pieces relies on.
        SceneArtManager::_instance.reset();
        SceneArtManager::_flow.reset();
        IntroWorld::TearDown();
    }
    // A flow that never boots.
    Flow* MakeFlow() {
        auto* flow = eng::GameObject::Create("Flow")->AddComponent<Flow>();
        // Disabled before any frame runs. It only has to exist, so that the art manager can find
        // it and read its headless flag.
        flow->SetEnabled(false);
        return flow;
    }
    SceneArtManager* MakeArtManager() {
        auto* art = eng::GameObject::Create("SceneArt")->AddComponent<SceneArtManager>();
        // The list is filled after the component is added, which is early enough because the art
        // is chosen only when PrepareScene is called.
        art->_foodTruck = Tessary::Content::Art::TruckArtPrefabs();
        return art;
    }
};

// Supplies one more piece before each call. PrepareScene checks the instance, the flow, the art
// list and the game manager in that order, so every new message also shows that the earlier checks
// passed.
TEST_F(SceneDressing, EachMissingPieceOfTheTruckArtIsReportedAndLeftOut) {
    SceneArtManager::PrepareScene();
    EXPECT_TRUE(Logged("Error: Instance is not ready"));
    SceneArtManager* art = MakeArtManager();
    SceneArtManager::PrepareScene();
    EXPECT_TRUE(Logged("Could not find flow, no art will be loaded"));
    MakeFlow();
    art->_foodTruck.clear();
    SceneArtManager::PrepareScene();
    EXPECT_TRUE(Logged("No food truck art"));
    // The list is filled again so that the call gets past the art check and reaches the missing
    // game manager.
    art->_foodTruck = Tessary::Content::Art::TruckArtPrefabs();
    SceneArtManager::PrepareScene();
    EXPECT_TRUE(Logged("Could not find game manager"));
}

TEST_F(SceneDressing, TheArtMatchingTheCustomerGoesUnderTheStageSequencer) {
    MakeArtManager();
    Flow* flow = MakeFlow();
    auto* sequencer = eng::GameObject::Create("GameManager")->AddComponent<Tessary::HyperCasual::Glacimel::GameManager>();
    struct Case {
        const char* customer;
        bool headless;
        const char* art;
    };
    // A special customer gets the art of its own name, so Special_Queen leads to TruckArt_Queen. A
    // regular customer, or a special one without art of its own, gets the default.
    const Case cases[] = {
        {"Cowboy", false, "TruckArt_Default"},
        {"Special_Queen", false, "TruckArt_Queen"},
        {"Special_Dragon", false, "TruckArt_Dragon"},
        {"Special_Dragon", true, "TruckArt_Default"}, // a headless start keeps the default
        {"Special_Unknown", false, "TruckArt_Default"},
    };
    for (const Case& c : cases) {
        OrderManager::Prefab = eng::PrefabRef(c.customer);
        flow->IsHeadless = c.headless;
        // Art from earlier cases stays under the sequencer, so the count grows by one each time.
        // The old count is also the index of the new child.
        const int before = sequencer->transform()->childCount();
        SceneArtManager::PrepareScene();
        ASSERT_EQ(sequencer->transform()->childCount(), before + 1) << c.customer;
        EXPECT_EQ(sequencer->transform()->GetChild(before)->gameObject()->name(), c.art) << c.customer;
    }
}

TEST_F(SceneDressing, ArtCheckShowsTheDecorationsOfTheCustomersKind) {
    for (const char* customer : {"Special_Queen", "Granny"}) {
        OrderManager::Prefab = eng::PrefabRef(customer);
        // Position 0 means the name begins with the prefix. A name that merely contains it would
        // not count.
        const bool special = std::string(customer).find("Special_") == 0;
        // Both decorations are created active and anew for each customer, so the check has to
        // switch one of them off every time.
        eng::GameObject* normal = eng::GameObject::Create("Normal");
        eng::GameObject* vip = eng::GameObject::Create("Special");
        {
            eng::ActivationBatch batch; // authored fields are set before the check runs
            auto* check = eng::GameObject::Create("ArtCheck")->AddComponent<ArtCheck>();
            check->_normal = normal;
            check->_special = vip;
        }
        EXPECT_EQ(vip->activeSelf(), special) << customer;
        EXPECT_EQ(normal->activeSelf(), !special) << customer;
    }
}

TEST_F(SceneDressing, TheCameraManagerSwitchesPrioritiesAndStaysSingle) {
    // Called before any manager exists: the static switch has to cope with an empty instance.
    CameraManager::ToMenu(); // nothing to switch yet
    eng::GameObject* go = eng::GameObject::Create("Cameras");
    auto* menu = eng::GameObject::Create("Menu", go->transform())->AddComponent<eng::VirtualCamera>();
    auto* game = eng::GameObject::Create("Game", go->transform())->AddComponent<eng::VirtualCamera>();
    CameraManager* manager = nullptr;
    {
        // The two cameras are assigned before the manager wakes, so it never starts up without
        // them.
        eng::ActivationBatch batch;
        manager = go->AddComponent<CameraManager>();
        manager->_menu = menu;
        manager->_game = game;
    }
    ASSERT_EQ(CameraManager::_instance.get(), manager);
    CameraManager::ToGame();
    // The live camera is the one with the higher priority. Each switch writes both values, so the
    // two never tie.
    EXPECT_EQ(menu->priority(), 0);
    EXPECT_EQ(game->priority(), 1);
    CameraManager::ToMenu();
    EXPECT_EQ(menu->priority(), 1);
    EXPECT_EQ(game->priority(), 0);

    auto* second = eng::GameObject::Create("More")->AddComponent<CameraManager>();
    // A second manager is disabled as soon as it is added, but its object goes only with the next
    // frame.
    EXPECT_FALSE(second->enabled());
    // Taken before the step, because the plain pointer would dangle once the component is
    // destroyed. The reference turns empty instead and can be tested.
    eng::Ref<CameraManager> secondRef(second);
    eng::Engine::Step();
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(CameraManager::_instance.get(), manager);
}

// Hosts a routine for the test.
class Host : public eng::Behaviour {};

TEST_F(SceneDressing, LoadSceneLoadsAdditivelyAndMakesTheSceneActive) {
    eng::SceneManager::RegisterBuildScene(3, "Three", [](eng::Scene) { eng::GameObject::Create("InThree"); });
    eng::Scene first = eng::SceneManager::CreateScene("First");
    // Another scene is active first, so the later check of the active index shows a real change.
    eng::SceneManager::SetActiveScene(first);
    auto* host = eng::GameObject::Create("Host")->AddComponent<Host>();
    eng::CoroutineHandle h = host->StartCoroutine(Tessary::HyperCasual::Gameplay::Helpers::LoadScene(3));
    ASSERT_TRUE(eng::Engine::RunUntil([&] { return !h.IsRunning(); }, 10));
    EXPECT_EQ(eng::SceneManager::GetActiveScene().buildIndex(), 3);
    EXPECT_TRUE(first.isLoaded()) << "additive";

    // An index outside the build ends the routine with the loader's error.
    h = host->StartCoroutine(Tessary::HyperCasual::Gameplay::Helpers::LoadScene(9));
    // No frame runs between the start and this check, so a bad index ends the routine on its first
    // step.
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(Logged("couldn't be loaded"));
    // The failed load leaves the scene loaded before it active.
    EXPECT_EQ(eng::SceneManager::GetActiveScene().buildIndex(), 3);
}

} // namespace

} // namespace intro_testing
