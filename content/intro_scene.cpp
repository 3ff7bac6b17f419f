// Build index 1: the intro. The camera looks along +Z at a food truck parked by the kerb,
// its serving window towards the camera; the customer walks in from the right along the
// sidewalk and stops in front of the window, looking at the player; the order card hangs
// over the spot where it stops.
#include "content/intro_scene.h"

#include "content/art/accessory_art.h"
#include "content/art/art_kit.h"
#include "content/art/order_card.h"
#include "content/art/placeholder_icons.h"
#include "content/art/shapes.h"
#include "content/art/street_art.h"
#include "content/art/truck_art.h"
#include "content/customers/customers.h"
#include "engine/core/core.h"
#include "engine/render/scene/scene_render.h"
#include "game/intro/intro.h"
#include "game/order/hint_ui.h"
#include "game/order_manager.h"
#include "game/ui/vip_ui.h"
#include "gameplay/camera_detect.h"
#include "template/camera_manager.h"
#include "template/screens/item_selectors.h"
#include "template/screens/truck_customize_screen.h"

namespace Tessary::Content {

namespace {

using Art::Node;
using eng::Vector3;
namespace mg = eng::meshgen;

// Camera poses: the menu frames the truck and the customer between the menu's header and
// its buttons; the game camera moves in on the customer at the window; the truck camera
// (for the truck screen) frames the whole truck.
struct Pose {
    Vector3 position;
    Vector3 lookAt;
    float fov;
};
constexpr Pose kMenuPose{{0.1f, 3.6f, -11.5f}, {0.05f, 0.5f, 1.5f}, 40.0f};
constexpr Pose kGamePose{{0.5f, 2.3f, -5.6f}, {0.35f, 1.45f, 0.6f}, 40.0f};
// From the left, past the customer, the truck in the upper half above the truck screen's sheet.
constexpr Pose kTruckPose{{-4.6f, 3.2f, -9.8f}, {-0.2f, 0.3f, 2.4f}, 40.0f};

constexpr Vector3 kTruckPosition{-0.35f, -0.14f, 2.45f};
constexpr float kTruckYaw = -14.0f;
constexpr Vector3 kCustomerStart{3.6f, 0.0f, -0.45f};
constexpr Vector3 kCustomerSpot{0.62f, 0.0f, -0.5f};
constexpr float kCustomerYaw = 198.0f; // facing the camera, turned a little towards the truck

eng::GameObject* CameraAt(const char* name, eng::Transform* parent, const Pose& pose) {
    eng::GameObject* go = Node(name, parent, pose.position);
    go->transform()->LookAt(pose.lookAt);
    return go;
}

eng::VirtualCamera* VirtualAt(const char* name, eng::Transform* parent, const Pose& pose, int priority) {
    auto* cam = CameraAt(name, parent, pose)->AddComponent<eng::VirtualCamera>();
    cam->fieldOfView = pose.fov;
    cam->SetPriority(priority);
    return cam;
}

eng::MeshData CrownMesh() {
    Art::Assembly a;
    const std::vector<eng::Vector2> band = {{0.2f, -0.04f}, {0.215f, 0.05f}, {0.205f, 0.12f}};
    a.Add(mg::Lathe(band, {.segments = 20}), eng::Matrix4(1.0f), Art::Palette::Gold);
    a.Add(mg::Torus(0.205f, 0.022f, 20, 5), Art::TRS({0.0f, -0.03f, 0.0f}), Art::Palette::GoldRim);
    for (int i = 0; i < 5; ++i) {
        const float a0 = glm::radians(72.0f * static_cast<float>(i));
        const Vector3 p(0.2f * std::sin(a0), 0.1f, 0.2f * std::cos(a0));
        a.Add(Art::Cone(0.06f, 0.16f, 8), Art::TRS(p, {glm::degrees(a0), 12.0f, 0.0f}), Art::Palette::Gold);
        a.Add(mg::Sphere(0.032f, 8, 5), Art::TRS(p + Vector3(0.0f, 0.17f, 0.0f) + glm::normalize(p) * 0.035f), Art::Palette::Gold);
        a.Add(mg::Sphere(0.03f, 8, 5), Art::TRS(glm::normalize(Vector3(p.x, 0.0f, p.z)) * 0.218f + Vector3(0.0f, 0.03f, 0.0f), {}, {1.0f, 1.0f, 0.6f}),
              i % 2 ? Art::Palette::Pink : eng::Color::FromHex("#53D8FF"));
    }
    return a.Build();
}

void BuildIntro(eng::Scene /*scene*/) {
    Art::RegisterPlaceholderIcons();

    eng::GameObject* sun = Node("Sun", nullptr);
    sun->transform()->LookAt(eng::Lighting{}.direction);
    sun->AddComponent<eng::SceneLight>();

    eng::GameObject* mainCamera = CameraAt(kMainCameraObject, nullptr, kMenuPose);
    mainCamera->tag = "MainCamera";
    auto* camera = mainCamera->AddComponent<eng::SceneCamera>();
    camera->settings.fieldOfView = kMenuPose.fov;
    camera->settings.clearColor = Art::Palette::SkyTop;
    camera->settings.farClip = 150.0f;
    mainCamera->AddComponent<eng::CameraBrain>()->defaultBlend = 0.6f;

    eng::GameObject* cameras = Node("CameraManager", nullptr);
    auto* manager = cameras->AddComponent<HyperCasual::Template::CameraManager>();
    manager->_menu = VirtualAt("CM_Menu", cameras->transform(), kMenuPose, 1);
    manager->_game = VirtualAt("CM_Game", cameras->transform(), kGamePose, 0);
    // Never live on its own; the truck screen raises it while it is open.
    eng::VirtualCamera* truckCamera = VirtualAt("CM_Truck", cameras->transform(), kTruckPose, -1);
    truckCamera->gameObject()->AddComponent<HyperCasual::Template::CustomizeCameraTag>()->_camera = truckCamera;

    eng::GameObject* world = Node("World", nullptr);
    Art::BuildStreet(world->transform());
    eng::GameObject* truck = Art::BuildFoodTruck(world->transform(), Art::StoredTruckChoice());
    truck->transform()->SetLocalPosition(kTruckPosition);
    truck->transform()->SetLocalRotation(Art::YawPitchRoll({kTruckYaw, 0.0f, 0.0f}));
    // The player's hands, worn as chosen, reach over the serving counter when the order is taken.
    eng::GameObject* hands = Node("Hands", truck->transform(), {0.36f, 1.16f, -1.02f}, {0.0f, 0.0f, 0.0f}, Vector3(1.8f));
    auto* handsSelector = hands->AddComponent<HyperCasual::Template::SkinSelector>();
    handsSelector->_group = "hands";
    for (const Art::AccessoryObject& o : Art::BuildHands(hands->transform(), 0.5f)) handsSelector->_options.push_back({o.id, o.object});
    hands->SetActive(false);

    eng::Transform* start = Node("CustomerStart", world->transform(), kCustomerStart, {kCustomerYaw, 0.0f, 0.0f})->transform();
    eng::Transform* spot = Node("CustomerSpot", world->transform(), kCustomerSpot, {kCustomerYaw, 0.0f, 0.0f})->transform();
    // The customer looks at the player, just below the camera.
    eng::Transform* look = Node("LookTarget", world->transform(), kMenuPose.position + Vector3(0.0f, -0.8f, 0.0f))->transform();

    Art::OrderCard card = Art::BuildOrderCard(spot);
    card.root->AddComponent<HyperCasual::Gameplay::CameraDetect>();

    // The crown waits hidden until a special customer turns up.
    eng::GameObject* crown = Node("VipCrown", world->transform());
    auto* vip = crown->AddComponent<HyperCasual::Glacimel::VipUI>();
    eng::MeshRenderer* crownMesh =
        Art::MeshNode("Crown", crown->transform(), Art::CachedMesh("intro.crown", CrownMesh), Art::Toon("toon.gold", eng::Color::White(), 24.0f));
    vip->_crown = crownMesh->gameObject();

    eng::GameObject* orders = Node("OrderManager", nullptr);
    auto* orderManager = orders->AddComponent<HyperCasual::Glacimel::OrderManager>();
    orderManager->_customers = CustomerPrefabs();
    orderManager->_order = AuthoredOrder();
    orderManager->_hints = {card.hint};

    eng::GameObject* introObject = Node(kIntroObject, nullptr);
    auto* intro = introObject->AddComponent<HyperCasual::Glacimel::Intro>();
    intro->_startPos = start;
    intro->_targetPos = spot;
    intro->_lookTarget = look;
    intro->_orderCanvas = card.card;
    intro->_hintUI = card.hint;
    intro->_hands = hands;
}

} // namespace

void RegisterIntroScene() {
    RegisterCustomers();
    Art::RegisterTruckArt();
    eng::SceneManager::RegisterBuildScene(1, "Intro", BuildIntro);
}

} // namespace Tessary::Content
