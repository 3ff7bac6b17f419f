// ResultUI: the screen after a level. It shows the customer's photo, the stars, and the
// coins earned counting up; a rewarded video doubles them.
//
// States: Closed → Counting (Open, won) → Waiting (count-up over; _skip shows 2 s later)
// → Doubling (the "DoubleCoins" video watched; moves on by itself 2 s after its count-up)
// → Moved on (NoAd, Back, Reload or the end of doubling) → Closed (the shell's Close).
// Moving on happens once per opening.
#pragma once

#include <string>
#include <vector>

#include "engine/render/render_types.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "template/screens/panel.h"

namespace Tessary::HyperCasual::Template {

class CoinEffect;
class GameInfo;

class ResultUI : public Panel {
public:
    // Set by the scene.
    std::vector<eng::Ref<eng::GameObject>> _loseContent, _winContent;
    std::vector<eng::Ref<eng::GameObject>> _stars; // star i shows when the score's stars > i
    eng::Ref<eng::ui::Text> _coins;
    eng::Ref<eng::GameObject> _claim; // the double-coins offer
    eng::Ref<eng::GameObject> _skip;  // moves on without the video
    eng::Ref<eng::ui::RawImage> _img; // receives the photo
    eng::Ref<CoinEffect> _coinEffect;
    eng::Ref<eng::ui::RectTransform> _source; // where the coins fly from
    float _rewardTime = 1.0f;                 // seconds of the count-up

    // Stars 0..number of star objects; more than one shows the win content.
    void SetScore(float stars);
    // Opens with the coins to show (the shell credits them on a win).
    virtual void Open(bool won, int reward);
    using Panel::Open;
    // The double-coins button: the "DoubleCoins" video; watched, the coins are credited again.
    void Ad();
    // The decline button, the back key and the scene's reload button: move on.
    void NoAd() { MoveOn(); }
    void Back() { MoveOn(); }
    void Reload() { MoveOn(); }
    // Hides the screen and every win and lose object.
    void Close() override;
    // Renders the photo into _img from the ending scene's photo camera, else the main camera.
    void TakeShot();

    // The coins shown (doubled after the video).
    int reward() const { return _reward; }
    bool won() const { return _won; }
    // The last photo taken (owned by the photo image); null before the first.
    eng::TextureHandle Photo() const;

protected:
    void Update() override;

private:
    void MoveOn();
    void OnDoubled();

    GameInfo* _gameInfo = nullptr;
    float _rewardT = -1.0f; // count-up clock; −1 = none
    bool _done = true;
    bool _won = false;
    bool _firstPass = false;
    bool _ads = false;
    int _reward = 0;
    float _extraT = -1.0f; // the pause after the count-up; −1 = idle
};

} // namespace Tessary::HyperCasual::Template
