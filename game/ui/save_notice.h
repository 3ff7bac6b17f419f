// SaveNotice: tells the player when progress cannot be saved (a full disk, a file locked by
// another program) and again once it is saved. It watches the store once a frame; each
// message waits for the notice banner to be free, and a message not yet shown is dropped
// when the store recovers before it could show (there is nothing left to tell).
#pragma once

#include "engine/core/core.h"

namespace Tessary::HyperCasual::Glacimel {

class SaveNotice : public eng::Behaviour {
public:
    static constexpr const char* kCannotSave = "Progress can't be saved right now";
    static constexpr const char* kSavedAgain = "Progress is saved again";

protected:
    void Update() override;

private:
    bool pending_ = false;         // the store's state the last message was about
    const char* queued_ = nullptr; // waiting for the banner
};

} // namespace Tessary::HyperCasual::Glacimel
