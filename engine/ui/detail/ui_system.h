// Internal: the per-world frame hooks of the interface (layout after input, pointer
// events, layout before rendering, the overlay draw). Held while any canvas or event
// system is alive; the last release removes the hooks. No promise of stability.
#pragma once

namespace eng {
class Component;
}

namespace eng::ui {
class RectTransform;
}

namespace eng::ui::detail {

void RetainUiSystem();
void ReleaseUiSystem();
// True while one of the interface's own hooks runs (pointer handlers run inside it).
bool InUiHook();

// The RectTransform of a component's object, for registering in its slots; logs an
// error naming `what` when the object was created without one (the component is inert).
RectTransform* SlotOwner(Component* c, const char* what);

} // namespace eng::ui::detail
