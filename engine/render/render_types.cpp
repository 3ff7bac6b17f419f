// Property ids, property sets, colour packing, images and camera math.
#include "engine/render/render_types.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace eng {

namespace {

// Names live in a deque so references handed out stay valid as ids are added.
struct PropertyRegistry {
    std::mutex mutex; // ids are made once per name, possibly during static initialisation or on loader threads
    // Looks up the id for a name; names is the reverse table, indexed by id. PropertyToID adds to
    // both under one lock, so the two agree.
    std::unordered_map<std::string, int> ids;
    std::deque<std::string> names;
};

// A function-local static is built at the first call, so a static initialiser in another source
// file can request an id whatever the initialisation order.
PropertyRegistry& Registry() {
    static PropertyRegistry registry;
    return registry;
}

} // namespace

int PropertyToID(std::string_view name) {
    PropertyRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.ids.find(std::string(name));
    if (it != r.ids.end()) return it->second;
    // The id is the number of names so far, so ids run 0, 1, 2 without gaps and PropertyName can
    // use them as an index. Names are never removed, which keeps an id valid for the whole run.
    int id = static_cast<int>(r.names.size());
    r.names.emplace_back(name);
    r.ids.emplace(std::string(name), id);
    return id;
}

// The reference is used after the lock is released, which works because a stored name is never
// changed or erased.
const std::string& PropertyName(int id) {
    static const std::string kEmpty;
    PropertyRegistry& r = Registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (id < 0 || id >= static_cast<int>(r.names.size())) return kEmpty;
    return r.names[static_cast<size_t>(id)];
}

// ---- PropertySet ------------------------------------------------------------------------

const PropertyValue* PropertySet::Find(int id) const {
    // Sets are small (a handful to a few dozen entries): a binary search over a sorted
    // vector beats a map and keeps the values contiguous.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& e, int key) { return e.id < key; });
    // lower_bound stops at the first id not below the key, so the id must still be compared: with
    // ids 2, 5 and 9, a search for 6 stops at 9 and gives null.
    if (it == entries_.end() || it->id != id) return nullptr;
    return &it->value;
}

// Finds or creates the entry for an id and sets its type; the setters write the value through the
// returned reference. Use it at once, since a later insertion or removal can move the entries.
PropertyValue& PropertySet::Slot(int id, PropertyType type) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& e, int key) { return e.id < key; });
    // Inserting at the position lower_bound found keeps the vector sorted, which every search here
    // relies on.
    if (it == entries_.end() || it->id != id) it = entries_.insert(it, Entry{id, {}});
    it->value.type = type;
    return it->value;
}

// The other components are zeroed, so GetVector on a float property gives (v, 0, 0, 0) and nothing
// left from an earlier vector.
void PropertySet::SetFloat(int id, float v) { Slot(id, PropertyType::Float).vector = Vector4(v, 0.0f, 0.0f, 0.0f); }
void PropertySet::SetVector(int id, Vector4 v) { Slot(id, PropertyType::Vector).vector = v; }
void PropertySet::SetMatrix(int id, const Matrix4& m) { Slot(id, PropertyType::Matrix).matrix = m; }
void PropertySet::SetTexture(int id, TextureHandle t) { Slot(id, PropertyType::Texture).texture = t; }

// A vector also answers as a float, through its x. A matrix or texture under this id gives the
// fallback, as a missing id does.
float PropertySet::GetFloat(int id, float fallback) const {
    const PropertyValue* v = Find(id);
    return v && (v->type == PropertyType::Float || v->type == PropertyType::Vector) ? v->vector.x : fallback;
}

Vector4 PropertySet::GetVector(int id, Vector4 fallback) const {
    const PropertyValue* v = Find(id);
    return v && (v->type == PropertyType::Float || v->type == PropertyType::Vector) ? v->vector : fallback;
}

// Stricter than GetVector: a property last written by SetFloat gives the fallback here.
Color PropertySet::GetColor(int id, Color fallback) const {
    const PropertyValue* v = Find(id);
    if (!v || v->type != PropertyType::Vector) return fallback;
    return {v->vector.x, v->vector.y, v->vector.z, v->vector.w};
}

Matrix4 PropertySet::GetMatrix(int id, const Matrix4& fallback) const {
    const PropertyValue* v = Find(id);
    return v && v->type == PropertyType::Matrix ? v->matrix : fallback;
}

TextureHandle PropertySet::GetTexture(int id) const {
    const PropertyValue* v = Find(id);
    return v && v->type == PropertyType::Texture ? v->texture : TextureHandle{};
}

bool PropertySet::Remove(int id) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& e, int key) { return e.id < key; });
    if (it == entries_.end() || it->id != id) return false;
    entries_.erase(it);
    return true;
}

// ---- Colours and images ------------------------------------------------------------------

uint32_t PackColor(Color c) {
    // Rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255.
    // Without the clamp, a channel above 1 would spill into its neighbour's byte.
    auto q = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return q(c.r) | (q(c.g) << 8) | (q(c.b) << 16) | (q(c.a) << 24);
}

Color UnpackColor(uint32_t rgba) {
    return {static_cast<float>(rgba & 0xffu) / 255.0f, static_cast<float>((rgba >> 8) & 0xffu) / 255.0f,
            static_cast<float>((rgba >> 16) & 0xffu) / 255.0f, static_cast<float>((rgba >> 24) & 0xffu) / 255.0f};
}

Color Image::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    // The casts come before the multiplication so that a large picture can't overflow int. In a
    // picture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Image::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint32_t packed = PackColor(c);
    uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    // Shifting out the lowest byte first stores r, g, b, a in that order whatever the machine's
    // byte order, matching GetPixel.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>((packed >> (8 * i)) & 0xffu);
}

// ---- Camera ---------------------------------------------------------------------------------

Matrix4 Camera::ViewMatrix() const {
    if (customMatrices) return customView;
    // The camera's own frame is rotation then translation; the view is its inverse. The
    // view space keeps the world's handedness (+Z forward), which the left-handed
    // projection below expects.
    Matrix4 world = glm::translate(Matrix4(1.0f), position) * glm::mat4_cast(rotation);
    return glm::inverse(world);
}

Matrix4 Camera::ProjectionMatrix(float aspect) const {
    if (customMatrices) return customProjection;
    if (aspect <= 0.0f) aspect = 1.0f;
    if (orthographic) {
        // Half extents: a size of 5 at aspect 1.6 gives h = 5 and w = 8, a view 16 units wide and
        // 10 high.
        float h = orthographicSize;
        float w = h * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, nearClip, farClip);
    }
    return glm::perspectiveLH_NO(fieldOfView * kDeg2Rad, aspect, nearClip, farClip);
}

void Camera::ScreenPointToRay(Vector2 screen, Vector2 viewportSize, Vector3& origin, Vector3& direction) const {
    float aspect = viewportSize.y > 0.0f ? viewportSize.x / viewportSize.y : 1.0f;
    Matrix4 invVP = glm::inverse(ProjectionMatrix(aspect) * ViewMatrix());
    // Maps pixels to -1..1: in a 200 by 100 viewport, (150, 50) becomes (0.5, 0). The max avoids a
    // division by zero for an empty viewport.
    Vector2 ndc = (screen / glm::max(viewportSize, Vector2(1.0f))) * 2.0f - 1.0f;
    // The projections above put the near plane at depth -1 and the far plane at 1, so unprojecting
    // both ends gives two points on the ray.
    Vector4 nearP = invVP * Vector4(ndc, -1.0f, 1.0f);
    Vector4 farP = invVP * Vector4(ndc, 1.0f, 1.0f);
    Vector3 n = Vector3(nearP) / nearP.w;
    Vector3 f = Vector3(farP) / farP.w;
    // The ray starts on the near plane, not at the camera position, so it also suits orthographic
    // views, where rays are parallel.
    origin = n;
    direction = glm::normalize(f - n);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world, Vector2 viewportSize) const {
    float aspect = viewportSize.y > 0.0f ? viewportSize.x / viewportSize.y : 1.0f;
    Vector4 view = ViewMatrix() * Vector4(world, 1.0f);
    Vector4 clip = ProjectionMatrix(aspect) * view;
    // Under perspective, a point level with the camera has w near zero and no place on the screen;
    // x and y are then 0.
    if (std::fabs(clip.w) < 1e-8f) return {0.0f, 0.0f, view.z};
    Vector2 ndc = Vector2(clip) / clip.w;
    // Under perspective, a point behind the camera still gets pixel coordinates, but mirrored; its
    // negative z is how a caller can tell.
    return {(ndc.x * 0.5f + 0.5f) * viewportSize.x, (ndc.y * 0.5f + 0.5f) * viewportSize.y, view.z};
}

} // namespace eng
