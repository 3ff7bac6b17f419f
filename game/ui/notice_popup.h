// NoticePopup: the short notice banner ("EARN MORE MONEY TO BUY", ...). It fades in over
// 0.5 s, stays until 1.5 s and fades out by 2 s; a notice asked for while one runs is
// dropped (the first runs to its end). The banner never takes taps.
#pragma once

#include <string>

#include "engine/core/core.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"

namespace Tessary::HyperCasual::Glacimel {

class NoticePopup : public eng::Behaviour {
public:
    eng::Ref<eng::ui::CanvasGroup> _canvas;
    eng::Ref<eng::ui::Text> _content;
    float _t = -1.0f;   // seconds into the notice; −1 when idle
    bool _open = false; // fading in or holding (else fading out)

    // Shows text on the banner of the loaded scenes; nothing when there is none.
    static void ShowPopup(const std::string& text);
    static void ShowNoMoney() { ShowPopup("EARN MORE MONEY TO BUY"); }
    static void ShowNoRV() { ShowPopup("NO VIDEOS AT THIS TIME"); }
    static void ShowKeepPlaying() { ShowPopup("KEEP PLAYING TO UNLOCK"); }

    // Starts a notice unless one is running.
    void Show(const std::string& text);
    bool IsShowing() const { return _t >= 0.0f; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SetAlpha(float alpha);
    static inline eng::Ref<NoticePopup> _instance;
};

} // namespace Tessary::HyperCasual::Glacimel
