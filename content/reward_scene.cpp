// Build index 4: the reward reveal — the item on a soft spotlight disc, turning slowly,
// its silhouette filling bottom-up, the percent text beneath, "Claim" or "Continue" — and
// the reward models ("reward.<item id>", "reward.coins", "reward.gems") it reveals.
#include "content/meta_screens.h"

#include "content/art/art_kit.h"
#include "content/art/shapes.h"
#include "content/art/truck_art.h"
#include "content/ui_kit.h"
#include "effects/particle_helpers.h"
#include "game/data/data.h"
#include "services/ads/rv_status.h"
#include "template/data/data_files.h"
#include "template/screens/reward_reveal.h"

namespace Tessary::Content {

using namespace eng;
using namespace Tessary::HyperCasual;
using Art::Assembly;
using Art::TRS;
namespace mg = eng::meshgen;
namespace P = Kit::Palette;
namespace A = Art::Palette;

namespace {

// The success burst at the reveal's scale: pieces a few dozen pixels across at 540×960.
constexpr float kConfettiScale = 0.4f;

// Turns the reveal stage so the model shows all its sides.
class Turntable : public Behaviour {
public:
    // At 30 a full turn takes 12 seconds.
    float degreesPerSecond = 30.0f;

protected:
    void Update() override {
        // The angle is kept in the component and written whole, so a rotation set on this object
        // from elsewhere lasts only until the next Update. Scaling by the frame time keeps the
        // speed the same at 30 or 60 frames a second.
        angle_ += degreesPerSecond * Time::deltaTime();
        transform()->SetLocalEulerAngles({0.0f, angle_, 0.0f});
    }

private:
    float angle_ = 200.0f;
};

// Matches part anywhere in the id and minds case, so callers that test several words depend on
// their order: the first hit decides.
bool Has(const std::string& id, const char* part) { return id.find(part) != std::string::npos; }

// An id the syrup table does not know gets the primary colour instead of a null dereference.
Color SyrupColor(const std::string& id) {
    const auto* syrup = HyperCasual::Glacimel::Data::FindSyrup(id);
    return syrup ? syrup->Color : P::Primary;
}

// One vertex-coloured mesh object under parent.
GameObject* Model(Transform* parent, const std::string& key, const std::function<void(Assembly&)>& build,
                  const std::string& name = "Model") {
    // The key has to name one shape only, since the mesh is stored under it. The lambda holds
    // build by reference, so it can run only while this call is on the stack.
    MeshHandle mesh = Art::CachedMesh("reward." + key, [&] {
        Assembly a;
        build(a);
        return a.Build();
    });
    return Art::MeshNode(name, parent, mesh, Art::VertexToon())->gameObject();
}

// The game's own bottle, cap closed, filling once revealed; a plain lathe when the
// bottle table has no template for the id.
GameObject* BottleModel(Transform* parent, const std::string& id) {
    // The table is asked for the bare id, such as "bottles.x", while the reveal models are
    // registered as "reward.bottles.x"; the two names keep this lookup from finding the reward
    // model itself.
    if (!Prefabs::Has(id)) {
        return Model(parent, id, [](Assembly& a) {
            a.Add(mg::Lathe(mg::BottleProfile(mg::BottleShape::Classic)), TRS({0.0f, 0.0f, 0.0f}), Color::FromHex("#CFEFFF"));
        }, id);
    }
    GameObject* bottle = Prefabs::Instantiate(id, parent);
    // A failed instantiate passes null up through BuildRewardModel, and RewardModel stops on it
    // before fitting.
    if (bottle) bottle->AddComponent<Template::RewardBottleFill>();
    return bottle;
}

// Colour and shape are picked by two separate chains over the same words, so a new candy kind
// needs an entry in both. An id with none of the words becomes a tilted green capsule; "swirl"
// ignores c and uses its own white and primary.
void CandyParts(Assembly& a, const std::string& id) {
    const Color c = Has(id, "heart") ? P::Primary : Has(id, "star") ? P::Star : Has(id, "ring") ? A::Aqua : A::Green;
    if (Has(id, "heart")) a.Add(mg::Heart(0.5f, 0.2f), TRS({0.0f, 0.5f, 0.0f}), c);
    else if (Has(id, "star")) a.Add(mg::Star(5, 0.35f, 0.17f, 0.18f), TRS({0.0f, 0.5f, 0.0f}), c);
    else if (Has(id, "ring")) a.Add(mg::Torus(0.26f, 0.1f), TRS({0.0f, 0.5f, 0.0f}, {0.0f, 80.0f, 0.0f}), c);
    else if (Has(id, "swirl")) {
        // The ball is squashed to half its depth, 0.28 to 0.14.
        a.Add(mg::Sphere(0.28f), TRS({0.0f, 0.5f, 0.0f}, {}, {1.0f, 1.0f, 0.5f}), Color::White());
        a.Add(mg::Torus(0.2f, 0.07f), TRS({0.0f, 0.5f, -0.06f}, {0.0f, 90.0f, 0.0f}), P::Primary);
    } else a.Add(mg::Capsule(0.18f, 0.5f), TRS({0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 30.0f}), c);
}

void SyrupParts(Assembly& a, const std::string& id) {
    const Color c = SyrupColor(id);
    a.Add(mg::Sphere(0.3f), TRS({0.0f, 0.32f, 0.0f}), c);
    a.Add(Art::Cone(0.26f, 0.42f), TRS({0.0f, 0.45f, 0.0f}), c);
}

void StencilParts(Assembly& a, const std::string& id) {
    a.Add(mg::RoundedBox({0.8f, 0.8f, 0.05f}, 0.08f), TRS({0.0f, 0.5f, 0.0f}), Color::White());
    for (int i = 0; i < 4; ++i) {
        // Lays the four marks out two by two: i % 2 picks the column and the integer division i /
        // 2 the row. For i = 3 that gives x = 0.2 and y = 0.7, for i = 0 it gives -0.2 and 0.3.
        // The small negative z brings the marks to the front of the plate.
        const Vector3 at{-0.2f + 0.4f * (i % 2), 0.3f + 0.4f * (i / 2), -0.03f};
        if (Has(id, "snow")) a.Add(mg::Star(6, 0.12f, 0.05f, 0.03f), TRS(at), A::Aqua);
        else if (Has(id, "zigzag")) a.Add(mg::RoundedBox({0.3f, 0.06f, 0.03f}, 0.01f), TRS(at, {0.0f, 0.0f, i % 2 ? 30.0f : -30.0f}), A::Pink);
        else a.Add(mg::Cylinder(0.08f, 0.03f), TRS(at, {0.0f, 90.0f, 0.0f}), A::Pink);
    }
}

// Also the last resort of BuildRewardModel: an id of no known family ends in the final branch
// here, a star over a gold ring, so it still has something to show.
void TrinketParts(Assembly& a, const std::string& id) {
    if (Has(id, "cap")) {
        a.Add(Art::SphereCap(0.32f, 90.0f), TRS({0.0f, 0.35f, 0.0f}), P::Primary);
        a.Add(mg::Cylinder(0.22f, 0.03f), TRS({0.0f, 0.36f, -0.25f}, {}, {1.0f, 1.0f, 1.2f}), Art::Darker(P::Primary, 0.15f));
    } else if (Has(id, "headphones")) {
        a.Add(mg::Torus(0.32f, 0.05f), TRS({0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.0f}), A::Ink);
        for (float x : {-0.32f, 0.32f}) a.Add(mg::Cylinder(0.13f, 0.1f), TRS({x, 0.42f, 0.0f}, {0.0f, 0.0f, 90.0f}), A::Aqua);
    } else if (Has(id, "hands") || Has(id, "claws") || Has(id, "paws")) {
        a.Add(mg::Sphere(0.26f), TRS({0.0f, 0.45f, 0.0f}, {}, {1.0f, 1.1f, 0.7f}), Has(id, "paws") ? Color::FromHex("#C99A6B") : A::Green);
        // Three claws at x = -0.12, 0 and 0.12, the same for hands, claws and paws.
        for (int i = 0; i < 3; ++i)
            a.Add(Art::Cone(0.06f, 0.18f), TRS({-0.12f + 0.12f * i, 0.7f, 0.0f}), Color::White());
    } else {
        a.Add(mg::Star(5, 0.2f, 0.1f, 0.1f), TRS({0.0f, 0.6f, 0.0f}), P::Star);
        a.Add(mg::Torus(0.3f, 0.05f), TRS({0.0f, 0.45f, 0.0f}, {0.0f, 90.0f, 0.0f}), A::Gold);
    }
}

// Takes no id: whatever follows "tools." looks the same.
void NitrogenParts(Assembly& a) {
    a.Add(mg::Capsule(0.2f, 0.7f), TRS({0.0f, 0.45f, 0.0f}), Color::FromHex("#D6F4FF"));
    a.Add(mg::Cylinder(0.06f, 0.16f), TRS({0.0f, 0.88f, 0.0f}), A::Metal);
    a.Add(mg::Cylinder(0.04f, 0.25f), TRS({0.1f, 0.95f, 0.0f}, {0.0f, 0.0f, 90.0f}), A::Ink);
    a.Add(mg::RoundedBox({0.42f, 0.12f, 0.42f}, 0.04f), TRS({0.0f, 0.45f, 0.0f}), A::Aqua);
}

void CoinParts(Assembly& a) {
    // Coins 0.07 thick rise in steps of 0.08, which leaves a gap of 0.01 between them. Odd ones
    // shift by 0.02 and change colour, so the pile reads as separate coins.
    for (int i = 0; i < 4; ++i)
        a.Add(mg::Cylinder(0.3f, 0.07f), TRS({0.02f * (i % 2), 0.05f + 0.08f * i, 0.0f}), i % 2 ? A::Gold : A::GoldRim);
    a.Add(mg::Cylinder(0.3f, 0.07f), TRS({0.0f, 0.62f, 0.0f}, {0.0f, 80.0f, 0.0f}), A::Gold);
}

void GemParts(Assembly& a) {
    a.Add(mg::Sphere(0.32f, 6, 3), TRS({0.0f, 0.5f, 0.0f}, {}, {1.0f, 1.2f, 1.0f}), P::Gem);
}

// The model of one reward, before it is fitted.
GameObject* BuildRewardModel(Transform* parent, const std::string& id) {
    // rfind with position 0 can match only at the very start, so this is a prefix test:
    // "bottles.a" passes and "x.bottles.a" does not. The same form is used for the other families
    // below.
    if (id.rfind("bottles.", 0) == 0) return BottleModel(parent, id);
    if (id.rfind("truck.", 0) == 0) {
        // Only the rewarded part is set and the other fields keep their defaults, so the player
        // sees a whole truck wearing the new piece. Any truck id that is neither a shape nor a
        // skin is taken as a sign.
        Art::TruckChoice choice;
        if (id.rfind("truck.shape.", 0) == 0) choice.shape = id;
        else if (id.rfind("truck.skin.", 0) == 0) choice.skin = id;
        else choice.sign = id;
        return Art::BuildFoodTruck(parent, choice);
    }
    return Model(parent, id, [&](Assembly& a) {
        if (id == "coins") CoinParts(a);
        else if (id == "gems") GemParts(a);
        else if (id.rfind("candies.", 0) == 0) CandyParts(a, id);
        else if (id.rfind("syrup.", 0) == 0) SyrupParts(a, id);
        else if (id.rfind("stencil.", 0) == 0) StencilParts(a, id);
        else if (id.rfind("tools.", 0) == 0) NitrogenParts(a);
        else TrinketParts(a, id);
    }, id);
}

// Scales and moves a model built at the origin so its largest side is `size`, centred on
// the axis, standing on y = 0.
void Fit(GameObject* model, float size) {
    // The first box seeds the limits. Without the flag the starting zeros would count as a point,
    // and a model floating from y = 0.3 to 0.7 would measure from 0.
    bool any = false;
    Vector3 mn(0.0f), mx(0.0f);
    for (auto* r : model->GetComponentsInChildren<MeshRenderer>(true)) {
        const Bounds b = r->bounds();
        // An empty box has a position but no size and would stretch the limits towards it.
        if (b.size() == Vector3(0.0f)) continue;
        mn = any ? glm::min(mn, b.min()) : b.min();
        mx = any ? glm::max(mx, b.max()) : b.max();
        any = true;
    }
    if (!any) return;
    const Vector3 extent = mx - mn;
    const float largest = std::max({extent.x, extent.y, extent.z});
    // Guards the division below; the model then keeps its size and place.
    if (largest <= 0.0f) return;
    const float k = size / largest;
    Transform* t = model->transform();
    t->SetLocalScale(t->localScale() * k);
    // x and z use the middle of the box but y uses its bottom, which is what puts the model on the
    // floor.
    const Vector3 centre((mn.x + mx.x) * 0.5f, mn.y, (mn.z + mx.z) * 0.5f);
    // Scaling moves the points away from the origin as well, so the offset is scaled by the same
    // k. A model at the origin from y = 0.2 to 0.75 with size 1.1 has k = 2 and moves to y = -0.4:
    // its bottom lands at 0.4 - 0.4 = 0 and its top at 1.5 - 0.4 = 1.1.
    t->SetLocalPosition((t->localPosition() - centre) * k);
}

// The model of one reward standing on y = 0, fitted to the stage, then put under parent.
GameObject* RewardModel(Transform* parent, const std::string& id) {
    // Built without a parent first, so that the place, turn or scale of the real parent cannot get
    // into the bounds Fit measures. The parent is set only after fitting.
    GameObject* model = BuildRewardModel(nullptr, id);
    if (!model) return nullptr;
    Fit(model, id.rfind("truck.", 0) == 0 ? 1.45f : 1.1f);
    model->transform()->SetParent(parent, false);
    return model;
}

void BuildReward(Scene) {
    GameObject* sun = Art::Node("Light", nullptr);
    // The light stands at the origin, so looking at the direction vector as if it were a point
    // turns it along that direction.
    sun->transform()->LookAt(Lighting{}.direction);
    sun->AddComponent<SceneLight>();
    GameObject* cam = Art::Node("Main Camera", nullptr, {0.0f, 1.35f, -4.0f});
    // Looks down by about 16 degrees (1.13 over a distance of 4). The aim point is low on the
    // item, which lifts the item in the picture and leaves the lower part to the texts and
    // buttons.
    cam->transform()->LookAt({0.0f, 0.22f, 0.0f});
    cam->tag = "MainCamera";
    auto* camera = cam->AddComponent<SceneCamera>();
    camera->settings.clearColor = Art::Palette::SkyTop;
    camera->settings.fieldOfView = 40.0f;

    // Sky behind, a soft light pool under the item.
    Art::MeshNode("Backdrop", nullptr, Art::CachedMesh("reward.backdrop", [] {
        return Art::GradientQuad(20.0f, 14.0f, Art::Palette::SkyHorizon, Art::Palette::SkyTop);
    }), Art::Unlit("reward.backdrop"), {0.0f, -6.0f, 4.0f});
    // The shadow blob's mesh in white serves as the light. It lies at 0.02, under the stage's
    // 0.05, so the item's base stays above it.
    Art::MeshNode("Spotlight", nullptr, Art::CachedMesh("reward.spot", [] { return Art::BlobShadowMesh(); }),
                  Art::Soft("reward.spot", Color::FromHex("#FFFFFF", 0.9f)), {0.0f, 0.02f, 0.0f}, {}, Vector3(1.1f));

    GameObject* revealObject = Art::Node("RewardReveal", nullptr);
    GameObject* stage = Art::Node("Stage", revealObject->transform(), {0.0f, 0.05f, 0.0f});
    // The turntable sits on the stage and not on its parent, so whatever hangs on the reveal
    // object itself, such as the burst, does not turn.
    stage->AddComponent<Turntable>();
    auto* reveal = revealObject->AddComponent<Template::RewardReveal>();
    // With no renderer the material is left unset and the scene still builds.
    if (Renderer* r = Renderer::Current()) {
        if (ShaderHandle shader = r->FindShader("silhouette")) reveal->sillhouetteMat = r->CreateMaterial(shader, "reward.silhouette");
        else Debug::LogWarning("RewardScene: no silhouette shader; the model shows as it is");
    }

    ui::Canvas* canvas = Kit::MakeCanvas("RewardCanvas", 15);
    Transform* ui = canvas->transform();
    // The title keeps above the stage: a tall item (a drop, a stencil) reaches this high.
    reveal->UI_title =
        Kit::MakeSceneText("Title", Kit::MakeRect("Title", ui, {0.5f, 1.0f}, {0.0f, -230.0f}, {1000.0f, 130.0f}), "NEW ITEM!", 96.0f);
    auto* nameRow = Kit::MakeRect("ItemName", ui, {0.5f, 0.0f}, {0.0f, 700.0f}, {900.0f, 100.0f});
    reveal->UI_itemName = Kit::MakeSceneText("Text", nameRow, "", 64.0f);
    auto* pill = Kit::MakePanel("Percent", ui, {0.5f, 0.0f}, {0.0f, 580.0f}, {300.0f, 110.0f}, Color::White(), 55.0f);
    reveal->UI_percentText = Kit::MakeText("Text", pill->transform(), "%0", 64.0f, P::Primary);

    // The handlers below outlive this function, so they hold a Ref and test it before each use.
    Ref<Template::RewardReveal> ref(reveal);
    auto* button = Kit::MakeButton("Claim", ui, "", {0.5f, 0.0f}, {0.0f, 400.0f}, {640.0f, 170.0f}, P::Success);
    reveal->_buttonText = Kit::MakeText("Caption", button->transform(), "Claim", 64.0f, Color::White());
    button->onClick.Add([ref] {
        if (!ref) return;
        // One button serves both cases; what it does is decided at the click, not when the scene
        // is built.
        if (ref->NeedsVideo()) ref->WatchRV();
        else ref->Claim();
    });
    auto* badge = Kit::MakePanel("Video", button->transform(), {1.0f, 1.0f}, {-24.0f, -14.0f}, {104.0f, 72.0f}, P::Warning, 30.0f);
    badge->outlineWidth = 5.0f;
    badge->outlineColor = Color::White();
    Kit::MakeText("Play", badge->transform(), "\u25B6", 40.0f, Color::White());
    reveal->_ads = {badge->gameObject()};
    button->gameObject()->SetActive(false);

    // A reward behind a video can be left: "No thanks" skips it for good.
    auto* skip = Kit::MakeButton("NoThanks", ui, "No thanks", {0.5f, 0.0f}, {0.0f, 240.0f}, {420.0f, 100.0f}, P::Locked, 48.0f);
    skip->onClick.Add([ref] {
        if (ref) ref->Skip();
    });
    skip->gameObject()->SetActive(false);
    Ref<GameObject> buttonRef(button->gameObject()), skipRef(skip->gameObject());
    // Sets both buttons from the reveal's state. Done: both hidden. Not done and free: only the
    // claim button. Not done and behind a video: both. They stay hidden until this event first
    // fires.
    reveal->endEvent.Add([ref, buttonRef, skipRef] {
        if (!ref) return;
        if (buttonRef) {
            // Behind a video, the button greys out while none is ready; "No thanks" stays.
            // (Each reveal loads the scene afresh, so a button is set up once.)
            if (ref->NeedsVideo() && !buttonRef->GetComponent<RVStatus>()) buttonRef->AddComponent<RVStatus>();
            buttonRef->SetActive(!ref->done());
        }
        if (skipRef) skipRef->SetActive(!ref->done() && ref->NeedsVideo());
    });
    // The reveal's camera is close to the item: a level-sized burst would throw pieces
    // into the lens and fill the screen with squares.
    HyperCasual::Glacimel::GoodEffect::Create(revealObject->transform(), {0.0f, 0.6f, 0.0f}, kConfettiScale);
    reveal->finishEvent.Add([] { HyperCasual::Glacimel::GoodEffect::Play(); });
}

} // namespace

void RegisterRewardModels() {
    // Several levels may give the same reward and this may run again, so a name already present is
    // skipped. The factory runs later and therefore copies the id.
    auto add = [](const std::string& id) {
        const std::string name = "reward." + id;
        if (!Prefabs::Has(name)) Prefabs::Register(name, [id](Transform* parent) { return RewardModel(parent, id); });
    };
    add("coins");
    add("gems");
    // An empty RewardId marks a level without a reward model.
    for (const auto& r : Template::DataFiles::LevelRewards())
        if (!r.RewardId.empty()) add(r.RewardId);
}

void RegisterRewardScene() {
    // The models go in before the scene that shows them.
    RegisterRewardModels();
    SceneManager::RegisterBuildScene(4, "Reward", BuildReward);
}

} // namespace Tessary::Content
