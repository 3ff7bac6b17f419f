/*
 * Builds the props a customer needs for the ending and hands them to its CharacterTargets. The
 * phone hangs from the right hand, the heart and puke effects from the head, and the photo camera
 * from the root. Each effect is one parent node with its meshes and particle system beneath it, so
 * switching that node shows or hides the whole effect. The props are assembled first, stored in
 * the targets next and deactivated last.
 */
#include "content/customers/customer_reactions.h"

#include "content/art/art_kit.h"
#include "content/art/shapes.h"
#include "engine/particles/particles.h"
#include "game/characters/character_targets.h"

namespace Tessary::Content {

namespace {

using namespace Art;
using eng::Color;
using eng::MeshData;
using eng::Vector3;
namespace mg = eng::meshgen;

// Shared by the blob at the mouth and the stream's start colour, so the two match.
const Color kPukeGreen = Color::FromHex("#8FD14F");
const Color kSickFace = Color::FromHex("#B9E58C");

// The screen and the lens sit on opposite faces of the body. The body reaches 0.015 either side of
// its middle; the screen, 0.006 thick and centred at -0.017, spans -0.020 to -0.014, so it stands
// proud of the case yet still overlaps it and leaves no gap.
eng::GameObject* MakePhone(eng::Transform* hand) {
    eng::GameObject* phone = Node("Phone", hand, {0.0f, -0.03f, 0.09f}, {0.0f, -15.0f, 0.0f});
    MeshNode("PhoneBody", phone->transform(), CachedMesh("customer.phone", [] {
                 Assembly a;
                 a.Add(mg::RoundedBox({0.13f, 0.22f, 0.03f}, 0.015f, 1), eng::Matrix4(1.0f), Palette::Ink);
                 a.Add(mg::RoundedBox({0.11f, 0.18f, 0.006f}, 0.01f, 1), TRS({0.0f, 0.0f, -0.017f}), Color::FromHex("#7FD3FF"));
                 a.Add(mg::Sphere(0.016f, 8, 5), TRS({0.035f, 0.075f, 0.017f}), Palette::InkSoft);
                 return a.Build();
             }),
             VertexToon());
    // The phone's first child is its flash: a burst of light at the lens, facing out.
    eng::GameObject* flash = Node("PhoneFlash", phone->transform(), {0.035f, 0.075f, 0.03f});
    // PhoneBody was attached earlier and would otherwise hold the first place, which is reserved
    // for the flash.
    flash->transform()->SetAsFirstSibling();
    MeshNode("Flash", flash->transform(), CachedMesh("customer.flash", [] {
                 MeshData m = mg::Star(8, 0.16f, 0.05f, 0.01f);
                 mg::SetColor(m, Color::FromHex("#FFFBE0"));
                 return m;
             }),
             Unlit("unlit.flash"));
    return phone;
}

// Hearts rising from the head in a burst, and a wide open grin on the face.
eng::GameObject* MakeHearts(const ReactionAnchors& a) {
    // Head-local point 0.25 above the top of the head sphere. The grin below subtracts the same
    // offset to get back to the head's origin, so both uses must stay in step.
    const Vector3 at = a.surface.centre + Vector3(0.0f, a.surface.radius + 0.25f, 0.0f);
    eng::GameObject* heart = Node("HeartEffect", a.head, at);
    MeshNode("Heart", heart->transform(), CachedMesh("customer.heart", [] {
                 MeshData m = mg::Heart(0.3f, 0.08f, 24);
                 mg::SetColor(m, Palette::Pink);
                 return m;
             }),
             VertexToon(), {0.0f, 0.05f, 0.0f});
    // The burst gives 10 hearts at once and 6 a second for 1.5 s, about 19 in all, well under the
    // cap of 40. Negative gravity keeps them drifting up, and world space leaves released hearts
    // behind when the head moves.
    eng::GameObject* burst = Node("Hearts", heart->transform());
    auto* ps = burst->AddComponent<eng::ParticleSystem>(eng::ParticleDesc{
        .main = {.duration = 1.5f, .looping = false, .startLifetime = eng::MinMaxCurve::Between(1.1f, 1.6f),
                 .startSpeed = eng::MinMaxCurve::Between(0.7f, 1.3f), .startSize = eng::MinMaxCurve::Between(0.5f, 0.9f),
                 .startColor = eng::MinMaxGradient::Between(Palette::Pink, Color::FromHex("#FF8DB6")),
                 .gravityModifier = -0.05f, .simulationSpace = eng::SimulationSpace::World, .maxParticles = 40},
        .emission = {.rateOverTime = 6.0f, .bursts = {{.time = 0.0f, .count = 10}}},
        .shape = {.type = eng::ParticleShapeType::Hemisphere, .radius = 0.35f, .rotation = {-90.0f, 0.0f, 0.0f}},
        .sizeOverLifetime = {.enabled = true, .size = eng::AnimationCurve::EaseInOut(0.0f, 1.0f, 1.0f, 0.2f)},
        .damping = {.enabled = true, .drag = 0.8f},
        .renderer = {.mode = eng::ParticleRenderMode::Mesh}});
    // A separate, smaller heart than the cached pink one: its vertices are white, and the pinks
    // come from the particles' start colour.
    MeshData heartMesh = mg::Heart(0.28f, 0.07f, 16);
    mg::SetColor(heartMesh, Color::White());
    ps->SetMesh(heartMesh);
    // The grin lies on the face, built flat and bent onto the head; it is a child of the
    // effect so it shows with the hearts (its node sits at the head's origin).
    eng::GameObject* grin = Node("Grin", heart->transform(), -at);
    MeshNode("Mouth", grin->transform(), CachedMesh("customer.grin", [head = a.surface, m = a.mouth] {
                 Assembly parts;
                 // The mouth's x and y only: the parts are laid out flat around z = 0 and Wrap
                 // then bends them onto the head.
                 const Vector3 c(m.x, m.y - 0.01f, 0.0f);
                 // Depths are layered so that the parts do not hide each other. The dark mouth is
                 // a sphere flattened to 0.1 * 0.08 = 0.008 deep, the tongue's front reaches 0.006
                 // + 0.0044 = 0.0104 and the teeth's 0.007 + 0.006 = 0.013.
                 parts.Add(mg::Sphere(0.1f, 16, 8), TRS(c, {}, {1.0f, 0.62f, 0.08f}), Palette::Ink);
                 parts.Add(mg::Sphere(0.055f, 12, 6), TRS(c + Vector3(0.0f, -0.03f, 0.006f), {}, {1.0f, 0.55f, 0.08f}),
                           Color::FromHex("#FF7FA0"));
                 parts.Add(mg::RoundedBox({0.15f, 0.025f, 0.012f}, 0.005f, 1), TRS(c + Vector3(0.0f, 0.038f, 0.007f)), Color::White());
                 MeshData mesh = parts.Build();
                 head.Wrap(mesh, 0.006f);
                 return mesh;
             }),
             VertexToon());
    return heart;
}

// A green face over the skin (under any hair or hat) and a stream of puke from the mouth.
eng::GameObject* MakePuke(const ReactionAnchors& a) {
    // The effect's origin is the mouth, so the blob and the stream use small offsets from it. The
    // face cap must be centred on the head instead, hence its position of centre minus mouth.
    eng::GameObject* puke = Node("PukeEffect", a.head, a.mouth);
    MeshNode("SickFace", puke->transform(), CachedMesh("customer.sickface", [r = a.surface.radius] {
                 // The extra 0.007 of radius lifts the cap off the skin; at an equal radius the
                 // two surfaces would coincide and flicker.
                 MeshData m = SphereCap(r + 0.007f, 100.0f, 22, 7);
                 mg::SetColor(m, kSickFace);
                 return m;
             }),
             VertexToon(), a.surface.centre - a.mouth, {0.0f, 90.0f, 0.0f});
    MeshNode("Blob", puke->transform(), CachedMesh("customer.puke", [] {
                 MeshData m = mg::Sphere(0.075f, 10, 6);
                 mg::SetColor(m, kPukeGreen);
                 return m;
             }),
             VertexToon(), {0.0f, -0.02f, 0.03f}, {}, {1.2f, 0.8f, 0.8f});
    eng::GameObject* stream = Node("Stream", puke->transform(), {0.0f, -0.02f, 0.05f}, {0.0f, 35.0f, 0.0f});
    // 90 particles a second for 1.4 s makes 126, so the cap of 160 does not cut the stream short.
    // Raising the rate or the duration means checking the cap again.
    stream->AddComponent<eng::ParticleSystem>(eng::ParticleDesc{
        .main = {.duration = 1.4f, .looping = false, .startLifetime = eng::MinMaxCurve::Between(0.6f, 0.9f),
                 .startSpeed = eng::MinMaxCurve::Between(1.6f, 2.4f), .startSize = eng::MinMaxCurve::Between(0.07f, 0.14f),
                 .startColor = eng::MinMaxGradient::Between(kPukeGreen, Color::FromHex("#C6E85A")),
                 .gravityModifier = 0.6f, .simulationSpace = eng::SimulationSpace::World, .maxParticles = 160},
        .emission = {.rateOverTime = 90.0f},
        .shape = {.type = eng::ParticleShapeType::Cone, .angle = 14.0f, .radius = 0.03f},
        .sizeOverLifetime = {.enabled = true, .size = eng::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.5f)},
        .renderer = {.mode = eng::ParticleRenderMode::Billboard}});
    return puke;
}

} // namespace

// All three transforms in the anchors serve as parents, so the joints must exist before this runs.
// Call it once per customer: a second call would build another set and point the targets at it,
// while the first set stays in the hierarchy.
void AddReactionProps(HyperCasual::Glacimel::CharacterTargets& targets, const ReactionAnchors& a) {
    eng::GameObject* phone = MakePhone(a.rightHand);
    eng::GameObject* heart = MakeHearts(a);
    eng::GameObject* puke = MakePuke(a);
    targets._phone = phone;
    targets._heartEffect = heart;
    targets._pukeEffect = puke;
    // Created inactive: an enabled camera would draw over the scene for a frame.
    eng::GameObject* photo = Node("PhotoCamera", a.root, {0.0f, 1.4f, 2.4f}, {180.0f, 4.0f, 0.0f});
    photo->SetActive(false);
    photo->AddComponent<eng::SceneCamera>()->settings.fieldOfView = 35.0f;
    targets._camera = photo->GetComponent<eng::SceneCamera>();
    // The camera is missing from this list because it was switched off before its component was
    // added. Hiding the three parents is enough to hide their children.
    for (eng::GameObject* go : {phone, heart, puke}) go->SetActive(false);
}

} // namespace Tessary::Content
