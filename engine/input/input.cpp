#include "engine/input/input.h"

#include <algorithm>
#include <array>

namespace eng {

namespace {

constexpr int kKeyCount = 32;

struct InputState {
    std::array<bool, kKeyCount> held{};
    std::array<bool, kKeyCount> down{};
    std::array<bool, kKeyCount> up{};
    std::vector<Touch> touches;      // active this frame, including those that ended this frame
    Vector2 mouse{0.0f};
    bool mouseHeld = false;
    bool mouseDown = false;
    bool mouseUp = false;
    bool touchSupported = false;
};

InputState& State() {
    static InputState s;
    return s;
}

int KeyIndex(KeyCode k) { return std::clamp(static_cast<int>(k), 0, kKeyCount - 1); }

Touch* FindTouch(int id) {
    for (auto& t : State().touches)
        if (t.fingerId == id) return &t;
    return nullptr;
}

} // namespace

void ScriptedInputSource::Poll(std::vector<InputEvent>& out) {
    while (!pending_.empty() && pending_.front().frame <= frame_) {
        out.push_back(pending_.front().event);
        pending_.pop_front();
    }
    ++frame_;
}

void ScriptedInputSource::Push(InputEvent e, int framesFromNow) {
    Pending p{frame_ + std::max(0, framesFromNow), e};
    // Keep the queue ordered by frame; equal frames keep insertion order.
    auto it = std::upper_bound(pending_.begin(), pending_.end(), p,
                               [](const Pending& a, const Pending& b) { return a.frame < b.frame; });
    pending_.insert(it, p);
}

void ScriptedInputSource::Tap(Vector2 pos, int framesFromNow) {
    Down(pos, 0, framesFromNow);
    Up(pos, 0, framesFromNow + 1);
}

void ScriptedInputSource::Down(Vector2 pos, int fingerId, int framesFromNow) {
    Push({InputEvent::Kind::PointerDown, fingerId, pos, KeyCode::None}, framesFromNow);
}
void ScriptedInputSource::Move(Vector2 pos, int fingerId, int framesFromNow) {
    Push({InputEvent::Kind::PointerMove, fingerId, pos, KeyCode::None}, framesFromNow);
}
void ScriptedInputSource::Up(Vector2 pos, int fingerId, int framesFromNow) {
    Push({InputEvent::Kind::PointerUp, fingerId, pos, KeyCode::None}, framesFromNow);
}
void ScriptedInputSource::Key(KeyCode key, int framesFromNow) {
    Push({InputEvent::Kind::KeyDown, 0, {}, key}, framesFromNow);
    Push({InputEvent::Kind::KeyUp, 0, {}, key}, framesFromNow + 1);
}

void Input::BeginFrame(const std::vector<InputEvent>& events) {
    InputState& s = State();
    s.down.fill(false);
    s.up.fill(false);
    s.mouseDown = false;
    s.mouseUp = false;
    // Touches that ended last frame are gone; the rest become stationary until moved.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vector2(0.0f);
    }
    for (const InputEvent& e : events) {
        switch (e.kind) {
        case InputEvent::Kind::KeyDown:
            if (!s.held[KeyIndex(e.key)]) s.down[KeyIndex(e.key)] = true;
            s.held[KeyIndex(e.key)] = true;
            break;
        case InputEvent::Kind::KeyUp:
            s.held[KeyIndex(e.key)] = false;
            s.up[KeyIndex(e.key)] = true;
            break;
        case InputEvent::Kind::PointerDown: {
            if (e.fingerId == 0) {
                s.mouse = e.position;
                s.mouseDown = true;
                s.mouseHeld = true;
            }
            Touch* t = FindTouch(e.fingerId);
            if (!t) {
                s.touches.push_back({e.fingerId, e.position, Vector2(0.0f), TouchPhase::Began});
            } else {
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                t->phase = TouchPhase::Began;
            }
            break;
        }
        case InputEvent::Kind::PointerMove: {
            if (e.fingerId == 0) s.mouse = e.position;
            if (Touch* t = FindTouch(e.fingerId)) {
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            }
            break;
        }
        case InputEvent::Kind::PointerUp: {
            if (e.fingerId == 0) {
                s.mouse = e.position;
                s.mouseUp = true;
                s.mouseHeld = false;
            }
            if (Touch* t = FindTouch(e.fingerId)) {
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                t->phase = TouchPhase::Ended;
            }
            break;
        }
        }
    }
}

void Input::Reset() { State() = InputState{}; }

bool Input::GetKeyDown(KeyCode key) { return State().down[KeyIndex(key)]; }
bool Input::GetKey(KeyCode key) { return State().held[KeyIndex(key)]; }
bool Input::GetKeyUp(KeyCode key) { return State().up[KeyIndex(key)]; }

int Input::touchCount() { return static_cast<int>(State().touches.size()); }
const Touch& Input::GetTouch(int index) {
    static const Touch kNone{};
    auto& t = State().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) return kNone;
    return t[static_cast<size_t>(index)];
}
bool Input::touchSupported() { return State().touchSupported; }
void Input::SetTouchSupported(bool supported) { State().touchSupported = supported; }

Vector2 Input::mousePosition() { return State().mouse; }
bool Input::GetMouseButtonDown(int button) { return button == 0 && State().mouseDown; }
bool Input::GetMouseButton(int button) { return button == 0 && State().mouseHeld; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && State().mouseUp; }

} // namespace eng
