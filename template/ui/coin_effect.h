// CoinEffect: coins that fly from a rectangle to the coin counter.
//
// Show(source, n, seconds) releases n coins evenly over the first half of the time; each
// flies in a straight line from the source's position to _target's for half of the time
// and hides on arrival. Once all n have arrived the effect destroys them and deactivates
// its object. Coins are copies of the template _item (made from its factory when it has
// one, else a plain image like it), under the template's parent.
#pragma once

#include <utility>
#include <vector>

#include "engine/core/core.h"
#include "engine/ui/rect_transform.h"

namespace Tessary::HyperCasual::Template {

class CoinEffect : public eng::Behaviour {
public:
    eng::Ref<eng::GameObject> _item;          // the coin template
    eng::Ref<eng::ui::RectTransform> _target; // where the coins fly to

    // Starts the effect (any coins still flying are dropped).
    void Show(eng::ui::RectTransform* source, int numberOfCoins, float effectTime);
    // Coins alive now (flying or arrived), for tests and the counter.
    int CoinCount() const { return static_cast<int>(_children.size()); }

protected:
    void Update() override;
    void OnDisable() override;

private:
    eng::GameObject* Spawn();
    void DestroyCoins();

    std::vector<std::pair<eng::Ref<eng::GameObject>, float>> _children; // coin and its age, s
    eng::Vector2 _startPoint{0.0f};
    eng::Vector2 _endPoint{0.0f};
    int _numberOfCoins = 0;
    float _effectTime = 0.0f;
    float _timer = 0.0f;
};

} // namespace Tessary::HyperCasual::Template
