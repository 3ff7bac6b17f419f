// Panel: a menu screen that shows and hides its own object. Init ends closed;
// IsOpen is whether the object is showing in the scene.
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Template {

class Panel : public eng::Behaviour {
public:
    virtual void Init() { Close(); }
    virtual void Open() { gameObject()->SetActive(true); }
    virtual void Close() { gameObject()->SetActive(false); }
    virtual bool IsOpen() const { return gameObject()->activeInHierarchy(); }
    virtual void Refresh() {}
};

} // namespace Tessary::HyperCasual::Template
