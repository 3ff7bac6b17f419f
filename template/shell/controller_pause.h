// ControllerPause: the last controller going away while a level plays stops the game with
// a notice, so a flat battery never costs the player a stage. The game runs on when a
// controller comes back or the player taps OK (or presses back).
#pragma once

namespace Tessary::HyperCasual::Template {

class ConfirmUI;

class ControllerPause {
public:
    static constexpr const char* kHeader = "Paused";
    static constexpr const char* kContent = "Controller disconnected";

    // Once a frame from the shell, with its confirmation popup and whether a level plays.
    void Update(ConfirmUI* confirm, bool inLevel);
    bool paused() const { return paused_; }

private:
    bool paused_ = false;
};

} // namespace Tessary::HyperCasual::Template
