#include "content/squeeze_set.h"

#include <array>
#include <cmath>
#include <vector>

#include "content/art/art_kit.h"
#include "content/ui_kit.h"
#include "engine/anim/anim.h"
#include "engine/render/meshgen/meshgen.h"
#include "engine/render/scene/scene_render.h"
#include "engine/ui/ui.h"
#include "game/stages/squeeze/squeeze.h"

namespace Tessary::Content {

using namespace eng;
using HyperCasual::Glacimel::Squeeze;

namespace {

constexpr float kSegment = 0.085f;                       // rest length between bones
constexpr float kRopeLength = kSegment * (kRopeBones - 1);
constexpr float kRadius = 0.05f; // thin enough for the candy copies to show on it
constexpr float kClipSeconds = 4.0f;                     // the squeeze uses the first second
constexpr int kKeys = 41;                                // keys over that first second

// The rope's path in the tube's space, by arc length s from the mouth: inside the bottle
// (s < 0) it runs down the neck, squeezed together; outside it rises a little and coils
// into a narrowing swirl, like soft serve.
class RopePath {
public:
    RopePath() {
        // Tabulate the swirl densely and index it by arc length, so bones keep their spacing.
        constexpr int kSamples = 400;
        Vector3 prev = Swirl(0.0f);
        lengths_.push_back(0.0f);
        points_.push_back(prev);
        for (int i = 1; i <= kSamples; ++i) {
            const Vector3 p = Swirl(static_cast<float>(i) / kSamples);
            lengths_.push_back(lengths_.back() + glm::distance(p, prev));
            points_.push_back(p);
            prev = p;
        }
    }
    float swirlLength() const { return lengths_.back(); }

    Vector3 At(float s) const {
        // Squeezed ever closer towards the bottom, but never onto one point: the squeeze
        // finds the bone nearest the mouth by walking the rope while bones get nearer.
        if (s <= 0.0f) return {0.0f, -0.45f * (1.0f - std::exp(s * 0.55f)), 0.0f};
        if (s >= lengths_.back()) return points_.back();
        size_t i = 1;
        while (lengths_[i] < s) ++i;
        const float f = (s - lengths_[i - 1]) / std::max(1e-6f, lengths_[i] - lengths_[i - 1]);
        return glm::mix(points_[i - 1], points_[i], f);
    }
    // Towards the rope's tip (growing s).
    Vector3 Tangent(float s) const {
        const Vector3 d = At(s + 0.01f) - At(s - 0.01f);
        const float len = glm::length(d);
        return len > 1e-6f ? d / len : Vector3(0.0f, 1.0f, 0.0f);
    }

private:
    static Vector3 Swirl(float u) {
        const float angle = 2.0f * 3.14159265f * 2.3f * u;
        const float open = std::min(1.0f, u / 0.12f);
        const float r = 0.2f * open * open * (3.0f - 2.0f * open) * (1.0f - 0.72f * u);
        return {r * std::cos(angle), 0.08f + 0.42f * u, r * std::sin(angle)};
    }
    std::vector<float> lengths_;
    std::vector<Vector3> points_;
};

// The shortest turn taking unit vector a to unit vector b.
Quaternion FromTo(Vector3 a, Vector3 b) {
    const float d = glm::dot(a, b);
    if (d < -0.9999f) return glm::angleAxis(3.14159265f, Vector3(1.0f, 0.0f, 0.0f));
    const Vector3 c = glm::cross(a, b);
    return glm::normalize(Quaternion(1.0f + d, c.x, c.y, c.z));
}

// A straight tube down −y from its tip at the origin, each vertex weighted between the
// two bones nearest along the rope; cream with soft syrup-pink stripes.
MeshData RopeMesh() {
    std::vector<Vector3> path;
    std::vector<float> radii;
    constexpr int kPoints = (kRopeBones - 1) * 3 + 1;
    for (int j = 0; j < kPoints; ++j) {
        const float f = static_cast<float>(j) / (kPoints - 1);
        path.push_back({0.0f, -f * kRopeLength, 0.0f});
        // The tip rounds off over its first bone.
        radii.push_back(kRadius * std::min(1.0f, 0.55f + 0.45f * f * (kRopeBones - 1)));
    }
    meshgen::TubeDesc desc;
    desc.radialSegments = 12;
    MeshData m = meshgen::Tube(path, radii, desc);
    const Color cream = Color::FromHex("#FFF1E6");
    const Color pink = Color::FromHex("#FF9DBF");
    m.colors.resize(m.positions.size());
    m.boneWeights.resize(m.positions.size());
    for (size_t i = 0; i < m.positions.size(); ++i) {
        const Vector3 p = m.positions[i];
        const float along = std::clamp(-p.y / kSegment, 0.0f, static_cast<float>(kRopeBones - 1));
        const int b0 = std::min(static_cast<int>(along), kRopeBones - 2);
        const float w1 = along - static_cast<float>(b0);
        BoneWeight& w = m.boneWeights[i];
        w.bones[0] = static_cast<uint8_t>(b0);
        w.bones[1] = static_cast<uint8_t>(b0 + 1);
        w.weights[0] = 1.0f - w1;
        w.weights[1] = w1;
        // Stripes twist around the rope.
        const float stripe = 0.5f + 0.5f * std::sin(-p.y * 48.0f + std::atan2(p.z, p.x) * 2.0f);
        m.colors[i] = Color::Lerp(cream, pink, stripe > 0.6f ? 0.85f : 0.0f);
    }
    for (int b = 0; b < kRopeBones; ++b)
        m.bindPoses.push_back(glm::translate(Matrix4(1.0f), Vector3(0.0f, static_cast<float>(b) * kSegment, 0.0f)));
    return m;
}

// "Action": bone i (0 at the tip) sits at arc length q·L − i·segment, turned along the
// path, q going 0 → 1 over the clip's first quarter and holding after.
AnimationClip RopeClip(const std::vector<Ref<Transform>>& bones) {
    static const RopePath path;
    const float travel = std::max(path.swirlLength(), kRopeLength);
    std::vector<BoneTrack> tracks;
    for (size_t i = 0; i < bones.size(); ++i) {
        BoneTrack track;
        track.bone = bones[i];
        for (int k = 0; k < kKeys; ++k) {
            const float q = static_cast<float>(k) / (kKeys - 1);
            const float s = q * travel - static_cast<float>(i) * kSegment;
            BoneKey key;
            key.time = q * kClipSeconds * 0.25f;
            key.position = path.At(s);
            key.rotation = FromTo(Vector3(0.0f, 1.0f, 0.0f), path.Tangent(s));
            track.keys.push_back(key);
        }
        tracks.push_back(std::move(track));
    }
    return MakeBoneClip("Action", kClipSeconds, false, std::move(tracks));
}

ui::Image* Hint(const std::string& name, Transform* canvas, const std::string& caption) {
    ui::Image* pill = Kit::MakePanel(name, canvas, {0.5f, 0.0f}, {0.0f, 420.0f}, {760.0f, 130.0f}, Kit::Palette::Panel, 65.0f);
    pill->raycastTarget = false;
    Kit::MakeText("Caption", pill->transform(), caption, 56.0f)->raycastTarget = false;
    pill->gameObject()->SetActive(false);
    return pill;
}

} // namespace

GameObject* MakeRope(Transform* parent) {
    GameObject* rope = GameObject::Create("Rope", parent);
    Transform* rig = GameObject::Create("Rig", rope->transform())->transform();
    std::vector<Ref<Transform>> bones;
    for (int b = 0; b < kRopeBones; ++b)
        bones.emplace_back(GameObject::Create("Bone" + std::to_string(b), rig)->transform());
    auto* skin = rope->AddComponent<SkinnedMeshRenderer>();
    skin->mesh = Art::CachedMesh("squeeze.rope", RopeMesh);
    skin->materials = {Art::Toon("squeeze.rope", Color::White(), 24.0f)};
    skin->bones = bones;
    AnimatorController controller;
    AnimatorState action;
    action.name = "Action";
    action.clip = RopeClip(bones);
    controller.AddState(std::move(action));
    auto* animator = rope->AddComponent<Animator>();
    animator->SetController(std::move(controller));
    animator->speed = 0.0f;
    // A view of the mouth and the coil, live while the rope shows (above the sequencer's
    // zoomed view; a bonus level's own camera stays above it).
    GameObject* view = GameObject::Create("SqueezeCam", rope->transform());
    view->transform()->SetPosition({0.0f, 0.35f, -2.3f});
    view->transform()->LookAt({0.0f, 0.12f, 0.0f});
    auto* cam = view->AddComponent<VirtualCamera>();
    cam->fieldOfView = 42.0f;
    cam->SetPriority(4);
    return rope;
}

Squeeze* BuildSqueezeSet(Transform* parent) {
    GameObject* stage = GameObject::Create("Squeeze", parent);
    auto* squeeze = stage->AddComponent<Squeeze>();
    GameObject* rope = MakeRope(stage->transform());
    squeeze->_mesh = rope;
    squeeze->_rigRoot = rope->transform()->Find("Rig");
    // The bottle's mouth when no bottle object carries the rope.
    squeeze->_fallbackTube = Art::Node("FallbackTube", stage->transform(), {0.0f, 1.12f, 0.0f})->transform();

    ui::Canvas* hints = Kit::MakeCanvas("SqueezeHints", 6, stage->transform());
    squeeze->_holdTutorial = Hint("HoldHint", hints->transform(), "Hold to squeeze!")->gameObject();
    squeeze->_swipeTutorial = Hint("SwipeHint", hints->transform(), "Drag down to squeeze!")->gameObject();

    // The fill sits in a canvas of its own: the stage shows and hides that root.
    ui::Canvas* fillCanvas = Kit::MakeCanvas("SqueezeFill", 6, stage->transform());
    ui::Image* track = Kit::MakePanel("Track", fillCanvas->transform(), {0.5f, 0.0f}, {0.0f, 560.0f}, {640.0f, 40.0f},
                                      Color::FromHex("#FFFFFF", 0.5f), 20.0f);
    track->raycastTarget = false;
    ui::Image* fill = Kit::MakePanel("Fill", track->transform(), {0.5f, 0.5f}, {0.0f, 0.0f}, {640.0f, 40.0f},
                                     Kit::Palette::Primary, 20.0f);
    fill->raycastTarget = false;
    fill->type = ui::ImageType::Filled;
    fill->fillMethod = ui::FillMethod::Horizontal;
    fill->SetFillAmount(0.0f);
    squeeze->_fill = fill;
    // The whole screen is the squeeze's press area while the fill shows (behind the fill).
    auto* area = Kit::MakeFill("SqueezeArea", fillCanvas->transform());
    area->SetAsFirstSibling();
    area->gameObject()->AddComponent<ui::Image>()->color = Color::Clear();
    area->gameObject()->AddComponent<ui::EventTrigger>()->AddListener(ui::EventTriggerType::PointerDown,
                                                                      [](ui::PointerEventData&) {});
    fillCanvas->gameObject()->SetActive(false);
    return squeeze;
}

} // namespace Tessary::Content
