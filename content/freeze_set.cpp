#include "content/freeze_set.h"

#include <memory>

#include "content/art/art_kit.h"
#include "content/art/item_icons.h"
#include "content/bottles/bottle_templates.h"
#include "content/ui_kit.h"
#include "engine/anim/anim.h"
#include "engine/audio/audio.h"
#include "engine/particles/particles.h"
#include "engine/physics/physics.h"
#include "engine/render/meshgen/meshgen.h"
#include "engine/render/scene/scene_render.h"
#include "engine/ui/ui.h"
#include "game/bottle/bottle_item.h"
#include "game/stages/freeze/freeze.h"
#include "game/stages/freeze/ice_painter.h"
#include "gameplay/icons.h"
#include "services/audio/audio_clips.h"

namespace Tessary::Content {

using namespace eng;
using namespace HyperCasual::Glacimel;

namespace {

// The cabinet stands behind the bottle, its door facing the camera.
const Vector3 kCabinet{0.0f, 0.0f, 0.95f};
// Width, height and depth. With the centre at z 0.95 the open front lies at 0.95 - 0.4 = 0.55,
// behind the bottle at z 0. The hinge, door and mist are placed from these numbers, so they follow
// a change of size.
const Vector3 kCabinetSize{1.15f, 1.95f, 0.8f};
const Vector3 kInside{0.0f, 0.14f, 0.95f};
constexpr float kDoorOpen = -105.0f; // degrees about the hinge

// Eased progress from 0 to 1 as t runs from `from` to `to`, held at 0 before and at 1 after, so a
// track can be evaluated at any time. Multiplying by one minus a later Smooth gives a rise, a hold
// and a fall. The two times must differ, since their difference is the divisor. Smooth(0.175, 0,
// 0.35) gives 0.5.
float Smooth(double t, double from, double to) {
    return Ease::Tween(EaseType::InOutQuad, 0.0f, 1.0f, Mathf::Clamp01(static_cast<float>((t - from) / (to - from))));
}

// A wider view than the sequencer's freeze camera, live while its set shows (the
// sequencer's cameras stay below it).
void SetCamera(const std::string& name, Transform* set, Vector3 position, Vector3 lookAt) {
    GameObject* go = GameObject::Create(name, set);
    go->transform()->SetPosition(position);
    // Aiming depends on where the camera stands, so the position has to be set first.
    go->transform()->LookAt(lookAt);
    auto* cam = go->AddComponent<VirtualCamera>();
    cam->fieldOfView = 42.0f;
    // Outranks the level camera's 0 while the set is active. As a child of the set, the camera
    // goes out with it and needs no separate switching.
    cam->SetPriority(4);
}

// `open` is a fraction: 0 is shut, 0.5 is -52.5 degrees, 1 is the full -105. The rotation is set
// outright rather than added to, so jumping about in a timeline can't make the door drift.
void Door(const Ref<Transform>& door, float open) {
    if (door) door->SetLocalRotation(EulerDegrees(0.0f, kDoorOpen * open, 0.0f));
}

// The freezer's gloved hands: two mitts on sleeves reaching in from the sides, children
// of the pick-up anchor so they carry the bottle with it. Hidden until an animation
// shows them.
struct Hands {
    // The timelines capture this struct by value, so each track holds its own references to the
    // same objects; PoseHands tests them before use.
    Ref<GameObject> root;
    Ref<Transform> left, right;
};

Hands BuildHands(Transform* anchor) {
    MeshHandle mitt = Art::CachedMesh("freeze.mitt", [] {
        Art::Assembly a;
        const Color glove = Color::FromHex("#F4F7FF");
        const Color cuff = Art::Palette::Aqua;
        // Built for the left hand: the palm faces +x (the bottle), the sleeve runs to −x.
        a.Add(meshgen::Sphere(0.075f, 14, 8), Art::TRS({0.0f, 0.0f, 0.0f}, {}, {0.7f, 1.0f, 0.9f}), glove);
        a.Add(meshgen::Sphere(0.032f, 10, 6), Art::TRS({0.02f, 0.055f, -0.05f}, {}, {0.9f, 1.3f, 0.9f}), glove);
        a.Add(meshgen::Cylinder(0.06f, 0.05f, 16), Art::TRS({-0.075f, 0.0f, 0.0f}, {0.0f, 0.0f, 90.0f}), cuff);
        // The sleeve is 0.6 long and centred at -0.4, so it runs from -0.7 to -0.1, where the cuff
        // (-0.1 to -0.05) takes over. Move one and the other must follow, or a gap shows.
        a.Add(meshgen::Cylinder(0.05f, 0.6f, 14), Art::TRS({-0.4f, 0.0f, 0.0f}, {0.0f, 0.0f, 90.0f}), Art::Lighter(cuff, 0.35f));
        return a.Build();
    });
    Hands h;
    GameObject* root = Art::Node("Hands", anchor);
    h.root = root;
    h.left = Art::MeshNode("LeftHand", root->transform(), mitt, Art::VertexToon())->transform();
    h.right = Art::MeshNode("RightHand", root->transform(), mitt, Art::VertexToon())->transform();
    // Half a turn about the vertical makes the left-hand mesh serve as the right: its palm now
    // faces -x and its sleeve runs to +x.
    h.right->SetLocalRotation(EulerDegrees(0.0f, 180.0f, 0.0f));
    root->SetActive(false);
    return h;
}

// The hands reach in over [from, from + 0.1 s], grip the bottle (its radius, half-way up)
// until `until`, and pull back out over the next 0.1 s; hidden outside that span.
void PoseHands(const Hands& h, const Ref<FreezeEvents>& ev, double t, double from, double until) {
    if (!h.root || !h.left || !h.right) return;
    // The extra 0.02 s past the 0.1 s pull-out lets the hands finish moving before they vanish.
    const bool shown = t >= from && t <= until + 0.12;
    if (h.root->activeSelf() != shown) h.root->SetActive(shown);
    if (!shown) return;
    // Used when there is no bottle object or it carries no BottleItem, as with the bare fallback
    // from StandInBottle. The radius is looked up on every call, so the grip fits whichever bottle
    // the events point to at that moment.
    float radius = 0.2f;
    if (ev && ev->_bottleObj)
        if (auto* bottle = ev->_bottleObj->gameObject()->GetComponentInChildren<BottleItem>()) radius = bottle->GetRadius();
    // 0 is fully out, 1 is gripping: the first factor brings the hands in and the second takes
    // them away again.
    const float reach = Smooth(t, from, from + 0.1) * (1.0f - Smooth(t, until, until + 0.1));
    // The mitt is about 0.05 thick on its palm side (0.075 * 0.7), so 0.06 beyond the radius rests
    // it against the glass without sinking in. For a radius of 0.2 the hands travel between x =
    // 0.81 when out and 0.26 when gripping.
    const float x = radius + 0.06f + 0.55f * (1.0f - reach);
    const float y = kBottleHeight * 0.42f;
    // Positions are local to the pick-up anchor, so the hands need no carrying motion of their
    // own.
    h.left->SetLocalPosition({-x, y, 0.0f});
    h.right->SetLocalPosition({x, y, 0.0f});
}

// Put in: the door opens, the bottle is picked up at home, carried inside, the door
// closes; then Ready. Take out is the same backwards, ending with Drop at home and Done.
std::shared_ptr<Timeline> PutIn(Ref<FreezeEvents> ev, Ref<Transform> door, Ref<Transform> anchor, Hands hands) {
    auto tl = std::make_shared<Timeline>();
    tl->duration = 1.6;
    // The grip closes at 0.35, just as the lift starts and Pickup fires, and loosens from 1.0,
    // when the bottle has arrived. Shift one of these times and the track, the carry and the
    // signals need to shift together.
    tl->AddTrack("Hands", [hands, ev](double t) { PoseHands(hands, ev, t, 0.25, 1.0); });
    tl->AddTrack("Door", [door](double t) { Door(door, Smooth(t, 0.0, 0.35) * (1.0f - Smooth(t, 1.05, 1.4))); });
    tl->AddTrack("Carry", [anchor, ev](double t) {
        if (!anchor || !ev) return;
        // Home is read on each evaluation, not captured when the timeline is built, so a later
        // change of _home still takes effect.
        const Vector3 home = ev->_home;
        const Vector3 lift = home + Vector3(0.0f, 0.18f, 0.25f);
        const float a = Smooth(t, 0.35, 0.65), b = Smooth(t, 0.65, 1.0);
        // Two blends in a row: home to lift, then lift to inside. The second starts when the first
        // has ended, so the path bends at the lift point. With home at the origin, t = 0.825 gives
        // a = 1 and b = 0.5, which is halfway between (0, 0.18, 0.25) and (0, 0.14, 0.95): (0,
        // 0.16, 0.6).
        anchor->SetPosition(glm::mix(glm::mix(home, lift, a), kInside, b));
    });
    tl->AddSignal(0.0, [ev] { if (ev) ev->OpenSound(); }, "OpenSound");
    tl->AddSignal(0.35, [ev] { if (ev) ev->Pickup(); }, "Pickup");
    tl->AddSignal(1.0, [ev] { if (ev) ev->InFreezer(); }, "InFreezer");
    tl->AddSignal(1.3, [ev] { if (ev) ev->CloseSound(); }, "CloseSound");
    // Fires after the door has shut at 1.4 but inside the 1.6 s duration; a signal placed beyond
    // the duration would risk being missed.
    tl->AddSignal(1.55, [ev] { if (ev) ev->Ready(); }, "Ready");
    return tl;
}

std::shared_ptr<Timeline> TakeOut(Ref<FreezeEvents> ev, Ref<Transform> door, Ref<Transform> anchor, Hands hands) {
    auto tl = std::make_shared<Timeline>();
    tl->duration = 1.6;
    // The grip closes at 0.3, together with Pickup and 0.05 s before the carry moves, and holds
    // until Drop at 1.02.
    tl->AddTrack("Hands", [hands, ev](double t) { PoseHands(hands, ev, t, 0.2, 1.02); });
    tl->AddTrack("Door", [door](double t) { Door(door, Smooth(t, 0.0, 0.35) * (1.0f - Smooth(t, 1.1, 1.45))); });
    tl->AddTrack("Carry", [anchor, ev](double t) {
        if (!anchor || !ev) return;
        const Vector3 home = ev->_home;
        const Vector3 lift = home + Vector3(0.0f, 0.18f, 0.25f);
        const float a = Smooth(t, 0.35, 0.7), b = Smooth(t, 0.7, 1.0);
        // Before 0.35 this keeps the anchor at the inside spot, so it is already where the bottle
        // stands when Pickup fires at 0.3. At t = 0.85, a = 1 and b = 0.5, halfway from the lift
        // point down to home.
        anchor->SetPosition(glm::mix(glm::mix(kInside, lift, a), home, b));
    });
    tl->AddSignal(0.0, [ev] { if (ev) ev->OpenSound(); }, "OpenSound");
    tl->AddSignal(0.3, [ev] { if (ev) ev->Pickup(); }, "Pickup");
    // Slightly after the carry ends at 1.0, so the anchor is resting at home when the bottle is
    // let go.
    tl->AddSignal(1.02, [ev] { if (ev) ev->Drop(); }, "Drop");
    tl->AddSignal(1.35, [ev] { if (ev) ev->CloseSound(); }, "CloseSound");
    tl->AddSignal(1.55, [ev] { if (ev) ev->Done(); }, "Done");
    return tl;
}

// Makes a caption pill near the bottom of the canvas, `y` pixels above its edge, and returns it
// hidden for the Freeze controller to show.
GameObject* Hint(const std::string& name, Transform* canvas, const std::string& caption, float y = 420.0f) {
    ui::Image* pill = Kit::MakePanel(name, canvas, {0.5f, 0.0f}, {0.0f, y}, {760.0f, 130.0f}, Kit::Palette::Panel, 65.0f);
    // Neither the pill nor its text catches the pointer, so a press on the hint reaches the area
    // behind it.
    pill->raycastTarget = false;
    Kit::MakeText("Caption", pill->transform(), caption, 56.0f)->raycastTarget = false;
    pill->gameObject()->SetActive(false);
    return pill->gameObject();
}

// A clear full-screen press area (what a finger holds down on).
void PressArea(const std::string& name, Transform* canvas) {
    auto* area = Kit::MakeFill(name, canvas);
    // First among its siblings, so the clock and hints added to the same canvas lie in front of
    // it.
    area->SetAsFirstSibling();
    // The image is invisible but still gives the pointer something to hit. The empty listener
    // below registers for the press without acting on it here.
    area->gameObject()->AddComponent<ui::Image>()->color = Color::Clear();
    area->gameObject()->AddComponent<ui::EventTrigger>()->AddListener(ui::EventTriggerType::PointerDown,
                                                                      [](ui::PointerEventData&) {});
}

// A choice card: the way's picture over its name, with its lock and video badges.
FreezeUIItem* ChoiceCard(const std::string& name, Transform* panel, float x, const std::string& caption, Color face,
                         const std::string& icon) {
    // The button's own label is left empty because the caption is a separate text placed under the
    // picture.
    ui::Button* button = Kit::MakeButton(name, panel, "", {0.5f, 0.5f}, {x, -40.0f}, {400.0f, 300.0f}, face, 52.0f);
    auto* picture = Kit::MakeRect("Icon", button->transform(), {0.5f, 0.5f}, {0.0f, 36.0f}, {176.0f, 176.0f})
                        ->gameObject()
                        ->AddComponent<ui::Image>();
    picture->sprite = HyperCasual::Gameplay::Icons::Get(icon);
    picture->preserveAspect = true;
    picture->raycastTarget = false;
    // No picture drawn (no renderer): the name alone, centred.
    picture->gameObject()->SetActive(picture->sprite.texture.IsSet());
    // The picture is centred at 36 and 176 high, so it ends at -52; the 80 high caption row
    // centred at -100 starts at -60, leaving 8 pixels between them.
    const float captionY = picture->sprite.texture.IsSet() ? -100.0f : 0.0f;
    Kit::MakeText("Caption", Kit::MakeRect("CaptionRow", button->transform(), {0.5f, 0.5f}, {0.0f, captionY}, {380.0f, 80.0f}),
                  caption, 52.0f, Color::White())
        ->raycastTarget = false;
    auto* item = button->gameObject()->AddComponent<FreezeUIItem>();
    // The lock and the video badge sit at the same corner offset, so they overlap if both are
    // active.
    ui::Image* lock = Kit::MakePanel("Lock", button->transform(), {1.0f, 1.0f}, {-36.0f, -36.0f}, {84.0f, 84.0f},
                                     Kit::Palette::Locked, 24.0f);
    lock->raycastTarget = false;
    Kit::MakeText("Icon", lock->transform(), "×", 52.0f, Color::FromHex("#7D7791"))->raycastTarget = false;
    ui::Image* ads = Kit::MakePanel("Ads", button->transform(), {1.0f, 1.0f}, {-36.0f, -36.0f}, {104.0f, 84.0f},
                                    Kit::Palette::Warning, 24.0f);
    ads->raycastTarget = false;
    Kit::MakeText("Icon", ads->transform(), "▶", 48.0f, Color::White())->raycastTarget = false;
    item->_lock = lock->gameObject();
    item->_ads = ads->gameObject();
    // Called after both badge fields are assigned, so the item has them to work with.
    item->Ready();
    return item;
}

void BuildSelection(Freeze* freeze, Transform* root) {
    ui::Canvas* canvas = Kit::MakeCanvas("FreezeChoice", 7, root);
    ui::Image* panel = Kit::MakePanel("Panel", canvas->transform(), {0.5f, 0.0f}, {0.0f, 380.0f}, {980.0f, 520.0f});
    Kit::MakeText("Title", Kit::MakeRect("TitleRow", panel->transform(), {0.5f, 1.0f}, {0.0f, -70.0f}, {900.0f, 90.0f}),
                  "How to freeze it?", 56.0f)
        ->raycastTarget = false;
    // The cards fetch their sprites while they are being built, so the icons have to be registered
    // before the first ChoiceCard call.
    Art::RegisterItemIcons();
    FreezeUIItem* freezer =
        ChoiceCard("FreezerButton", panel->transform(), -220.0f, "FREEZER", Kit::Palette::Secondary, Art::kFreezerIcon);
    FreezeUIItem* nitro =
        ChoiceCard("NitrogenButton", panel->transform(), 220.0f, "NITROGEN", Kit::Palette::Primary, "icon.tools.nitrogen");
    // The click handlers hold a reference they can test rather than the raw pointer, and do
    // nothing if it no longer points to a controller.
    Ref<Freeze> self(freeze);
    freezer->GetComponent<ui::Button>()->onClick.Add([self] {
        if (self) self->ChooseFreezer();
    });
    nitro->GetComponent<ui::Button>()->onClick.Add([self] {
        if (self) self->ChooseNitro();
    });
    freeze->_freezeUI = freezer;
    freeze->_nitroUI = nitro;
    freeze->_selectionScreen = canvas->gameObject();
    canvas->gameObject()->SetActive(false);
}

void BuildFreezer(Freeze* freeze, Transform* root, Transform* bottleHome) {
    GameObject* set = GameObject::Create("FreezerSet", root);
    const Color body = Color::FromHex("#DDEFFF");
    const Color trim = Color::FromHex("#9FC7EE");
    MeshHandle cabinet = Art::CachedMesh("freeze.cabinet", [=] {
        Art::Assembly a;
        // The mesh's origin is the middle of the base, with y running from 0 to h, so the cabinet
        // can be placed by its spot on the floor.
        const float w = kCabinetSize.x, h = kCabinetSize.y, d = kCabinetSize.z;
        // The back, sides, top and floor of an open-fronted box.
        a.Add(meshgen::RoundedBox({w, h, 0.06f}, 0.02f), Art::TRS({0.0f, h * 0.5f, d * 0.5f}), body);
        a.Add(meshgen::RoundedBox({0.06f, h, d}, 0.02f), Art::TRS({-w * 0.5f, h * 0.5f, 0.0f}), body);
        a.Add(meshgen::RoundedBox({0.06f, h, d}, 0.02f), Art::TRS({w * 0.5f, h * 0.5f, 0.0f}), body);
        a.Add(meshgen::RoundedBox({w, 0.06f, d}, 0.02f), Art::TRS({0.0f, h, 0.0f}), body);
        a.Add(meshgen::RoundedBox({w, 0.12f, d}, 0.03f), Art::TRS({0.0f, 0.06f, 0.0f}), trim);
        a.Add(meshgen::RoundedBox({w * 0.8f, 0.03f, d * 0.8f}, 0.01f), Art::TRS({0.0f, 0.62f, 0.0f}), Art::Lighter(trim, 0.4f));
        return a.Build();
    });
    Art::MeshNode("Cabinet", set->transform(), cabinet, Art::VertexToon(), kCabinet);
    // The door hinges on the cabinet's left front edge.
    Transform* hinge = Art::Node("Hinge", set->transform(), kCabinet + Vector3(-kCabinetSize.x * 0.5f, 0.0f, -kCabinetSize.z * 0.5f))->transform();
    MeshHandle doorMesh = Art::CachedMesh("freeze.door", [=] {
        Art::Assembly a;
        // The slab is offset by half its width so that the mesh's origin lies on the hinge edge;
        // centred on the origin, it would spin about its middle. It covers y from 0.1 to 1.95,
        // leaving most of the floor trim in view below.
        a.Add(meshgen::RoundedBox({kCabinetSize.x, kCabinetSize.y - 0.1f, 0.07f}, 0.03f),
              Art::TRS({kCabinetSize.x * 0.5f, kCabinetSize.y * 0.5f + 0.05f, 0.0f}), Art::Lighter(body, 0.3f));
        // The handle sits near the edge away from the hinge and on the -z side, which faces the
        // camera.
        a.Add(meshgen::RoundedBox({0.06f, 0.5f, 0.06f}, 0.025f), Art::TRS({kCabinetSize.x - 0.12f, 1.05f, -0.07f}), trim);
        a.Add(meshgen::RoundedBox({kCabinetSize.x * 0.6f, 0.22f, 0.02f}, 0.02f),
              Art::TRS({kCabinetSize.x * 0.5f, 1.55f, -0.045f}), Color::FromHex("#74DDBB"));
        return a.Build();
    });
    Art::MeshNode("Door", hinge, doorMesh, Art::VertexToon());
    SetCamera("FreezerCam", set->transform(), {0.0f, 1.55f, -3.7f}, {0.0f, 0.85f, 0.35f});
    Transform* anchor = Art::Node("PickupAnchor", set->transform(), kBottleSpot)->transform();
    Transform* inside = Art::Node("FreezerAnchor", set->transform(), kInside)->transform();

    auto* events = set->AddComponent<FreezeEvents>();
    // The timelines read the events' fields as they run, so these need to be filled before a
    // director plays, not before the timelines are built.
    events->_bottleObj = bottleHome;
    events->_pickupAnchor = anchor;
    events->_freezerAnchor = inside;
    events->_freezerOpen = HyperCasual::AudioClips::Get("button");
    events->_freezerClose = HyperCasual::AudioClips::Get("cap_pop");
    events->_home = kBottleSpot;
    const Hands hands = BuildHands(anchor);
    // Each director holds one timeline, and both timelines write the same hinge, anchor and hands.
    // Playing them at once would have them overwrite each other's poses.
    auto* open = set->AddComponent<TimelineDirector>();
    open->SetTimeline(PutIn(events, hinge, anchor, hands));
    auto* out = GameObject::Create("OutDirector", set->transform())->AddComponent<TimelineDirector>();
    out->SetTimeline(TakeOut(events, hinge, anchor, hands));
    // The same root object that the timelines show and hide, shared with the controller.
    freeze->_hands = hands.root;

    // Cold air rolling out of the cabinet while the clock runs.
    GameObject* mist = GameObject::Create("ColdMist", set->transform());
    mist->transform()->SetPosition(kCabinet + Vector3(0.0f, 0.15f, -kCabinetSize.z * 0.5f));
    ParticleDesc cold = ParticlePresets::SoftMist(Color::FromHex("#EAF6FF"));
    // Keeps the mist still when the set is activated; it has to be started explicitly.
    cold.main.playOnAwake = false;
    freeze->_effect = mist->AddComponent<ParticleSystem>(cold);

    freeze->_freezerParent = set;
    freeze->_openDirector = open;
    freeze->_outDirector = out;
    freeze->_events = events;
    freeze->_sfx = Audio::CreateSource({.clip = HyperCasual::AudioClips::Get("freezer"), .volume = 0.7f, .loop = true});
    // Hiding the set also takes its camera, door, directors and mist out of play. The looping
    // sound is created separately, not as a child of the set.
    set->SetActive(false);
}

void BuildClock(Freeze* freeze, Transform* root) {
    ui::Canvas* canvas = Kit::MakeCanvas("FreezeCanvas", 6, root);
    PressArea("FreezeArea", canvas->transform());
    ui::Image* face = Kit::MakePanel("Clock", canvas->transform(), {0.5f, 1.0f}, {0.0f, -560.0f}, {260.0f, 260.0f},
                                     Kit::Palette::Panel, 130.0f);
    // The clock parts ignore the pointer, so a finger held on the clock still presses the area
    // behind it.
    face->raycastTarget = false;
    ui::Image* fill = Kit::MakePanel("Fill", face->transform(), {0.5f, 0.5f}, {0.0f, 0.0f}, {220.0f, 220.0f},
                                     Kit::Palette::Secondary, 110.0f);
    fill->raycastTarget = false;
    fill->type = ui::ImageType::Filled;
    // Rises like frost up a window (the interface draws radial fills of round shapes square).
    fill->fillMethod = ui::FillMethod::Vertical;
    fill->SetFillAmount(0.0f);
    // The 150 wide hub covers the middle of the 220 wide fill, leaving a ring 35 pixels wide in
    // which the level is seen to rise. Each part's corner radius is half its size, which makes it
    // a disc.
    ui::Image* hub = Kit::MakePanel("Hub", face->transform(), {0.5f, 0.5f}, {0.0f, 0.0f}, {150.0f, 150.0f}, Color::White(), 75.0f);
    hub->raycastTarget = false;
    Kit::MakeText("Flake", hub->transform(), "❄", 96.0f, Kit::Palette::Secondary)->raycastTarget = false;
    freeze->_clockFill = fill;
    freeze->_holdTutorial = Hint("HoldHint", canvas->transform(), "Hold to freeze!");
    // This canvas hangs under the root and not under the freezer set, so the two are switched on
    // and off separately.
    canvas->gameObject()->SetActive(false);
}

void BuildNitrogen(Freeze* freeze, Transform* root) {
    GameObject* set = GameObject::Create("NitrogenSet", root);
    const Color metal = Art::Palette::Metal;
    MeshHandle table = Art::CachedMesh("freeze.turntable", [=] {
        Art::Assembly a;
        // Centred half its thickness below the bottle spot, which puts its upper face at y = 0.
        // The thinner disc on top rises 0.015 above that.
        a.Add(meshgen::Cylinder(0.36f, 0.05f, 32), Art::TRS({0.0f, -0.025f, 0.0f}), Color::FromHex("#B59BFF"));
        a.Add(meshgen::Cylinder(0.3f, 0.02f, 32), Art::TRS({0.0f, 0.005f, 0.0f}), Art::Lighter(Color::FromHex("#B59BFF"), 0.4f));
        return a.Build();
    });
    Art::MeshNode("Turntable", set->transform(), table, Art::VertexToon(), kBottleSpot);
    // The nozzle: a can with a hose tip along its +Z, pointed at the spray's hit point.
    MeshHandle nozzle = Art::CachedMesh("freeze.nozzle", [=] {
        Art::Assembly a;
        a.Add(meshgen::Cylinder(0.07f, 0.28f, 20), Art::TRS({0.0f, 0.0f, -0.2f}, {0.0f, 90.0f, 0.0f}), Color::FromHex("#28C4D8"));
        a.Add(meshgen::Cylinder(0.025f, 0.2f, 12), Art::TRS({0.0f, 0.0f, 0.0f}, {0.0f, 90.0f, 0.0f}), metal);
        a.Add(meshgen::Sphere(0.035f, 12, 6), Art::TRS({0.0f, 0.0f, 0.1f}), Art::Darker(metal, 0.2f));
        return a.Build();
    });
    SetCamera("NitrogenCam", set->transform(), {0.0f, 1.3f, -3.4f}, {0.0f, 0.72f, 0.0f});
    Transform* nozzleT = Art::MeshNode("Nozzle", set->transform(), nozzle, Art::VertexToon(), {0.36f, 1.35f, -1.1f})->transform();
    // Starting aim only: a point 0.7 above the bottle's base.
    nozzleT->LookAt(kBottleSpot + Vector3(0.0f, 0.7f, 0.0f));
    // The spray leaves the nozzle's tip towards the bottle.
    GameObject* spray = GameObject::Create("Spray", nozzleT);
    spray->transform()->SetLocalPosition({0.0f, 0.0f, 0.12f});
    ParticleDesc stream = ParticlePresets::LiquidStream(Color::FromHex("#F2FAFF", 0.8f));
    stream.main.playOnAwake = false;
    // Without gravity the stream keeps a straight line to where the nozzle points and doesn't sag
    // like poured liquid.
    stream.main.gravityModifier = 0.0f;
    stream.main.startSize = MinMaxCurve::Between(0.03f, 0.06f);
    // A lighter stream than a pour: it only has to read as a jet of cold.
    stream.main.maxParticles = 120;
    // At 70 particles a second the cap of 120 is reached after about 1.7 s if none has died by
    // then.
    stream.emission.rateOverTime = 70.0f;

    GameObject* painterGo = GameObject::Create("IcePainter", set->transform());
    auto* painter = painterGo->AddComponent<IcePainter>();
    painter->_nitroEffect = spray->AddComponent<ParticleSystem>(stream);
    ParticleDesc puff = ParticlePresets::SoftMist(Color::White());
    puff.main.playOnAwake = false;
    puff.main.startSize = MinMaxCurve::Between(0.08f, 0.16f);
    puff.main.maxParticles = 30;
    // The puff belongs to the painter's object and the stream to the nozzle's, so the impact can
    // be shown apart from the tip.
    painter->_hitEffect = painterGo->AddComponent<ParticleSystem>(puff);
    painter->_sfxNitro = Audio::CreateSource({.clip = HyperCasual::AudioClips::Get("pour"), .volume = 0.6f, .pitch = 1.6f, .loop = true});

    // Parented to the set, so the press area and the hint's canvas appear and vanish with it.
    ui::Canvas* canvas = Kit::MakeCanvas("NitrogenCanvas", 6, set->transform());
    PressArea("SprayArea", canvas->transform());
    freeze->_holdTutorial2 = Hint("SprayHint", canvas->transform(), "Drag over the bottle to spray!");
    freeze->_nitrogenParent = set;
    freeze->_nitrogen = nozzleT;
    // Close enough to stay in the spray view, above and beside the spot it sprays.
    freeze->_nozzleDistance = 0.35f;
    freeze->_nozzleShift = {0.26f, 0.2f, 0.0f};
    set->SetActive(false);
}

// The bottle the freeze and squeeze use while no bottle stage has chosen one: the first
// bottle of the table, hidden until needed, with a collider the spray can hit.
GameObject* StandInBottle(Transform* root) {
    // Has to run before the names are read. The level scene registration calls it too, so it must
    // stand being called more than once.
    RegisterBottlePrefabs();
    GameObject* home = Art::Node("StandInBottleHome", root, kBottleSpot);
    const auto& names = BottlePrefabNames();
    GameObject* bottle = names.empty() ? nullptr : Prefabs::Instantiate(names.front(), home->transform());
    if (!bottle) {
        // With no bottle in the table, or none created, an empty node with a capsule stands in, so
        // callers get an object in either case. The capsule's centre is at half height, which puts
        // its foot on the bottle spot.
        bottle = Art::Node("StandInBottle", home->transform());
        auto* capsule = bottle->AddComponent<CapsuleCollider>();
        capsule->radius = 0.3f;
        capsule->height = kBottleHeight;
        capsule->center = {0.0f, kBottleHeight * 0.5f, 0.0f};
    }
    // The parent node is hidden, not the bottle returned here: the bottle stays out of sight while
    // it hangs under this node, until the node is activated or the bottle is moved elsewhere.
    home->SetActive(false);
    return bottle;
}

} // namespace

// Expects a valid sequencer object, which receives the Freeze component and becomes the parent of
// all the parts. Call it once per sequencer, as each call adds another component and another set.
Freeze* BuildFreezeSet(GameObject* sequencer) {
    Transform* root = GameObject::Create("FreezeSet", sequencer->transform())->transform();
    auto* freeze = sequencer->AddComponent<Freeze>();
    GameObject* standIn = StandInBottle(root);
    freeze->_standInBottle = standIn;
    BuildSelection(freeze, root);
    BuildFreezer(freeze, root, standIn->transform());
    BuildClock(freeze, root);
    BuildNitrogen(freeze, root);
    // The canvas itself stays active; the swipe hint inside it is what starts hidden.
    ui::Canvas* hints = Kit::MakeCanvas("FreezeHints", 6, root);
    freeze->_swipeDownTutorial = Hint("SwipeDownHint", hints->transform(), "Swipe down!");
    return freeze;
}

} // namespace Tessary::Content
