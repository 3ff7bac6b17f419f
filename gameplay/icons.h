// Icons by name: the pictures content records name ("Icon" fields). Content registers
// them at start (rendered from the 3D prefabs, or plain placeholders when headless);
// an unknown name gives an empty sprite, drawn as a plain colour.
#pragma once

#include <map>
#include <string>

#include "engine/ui/graphic.h"

namespace Tessary::HyperCasual::Gameplay {

class Icons {
public:
    static void Register(const std::string& name, eng::ui::Sprite sprite) { Map()[name] = sprite; }
    static eng::ui::Sprite Get(const std::string& name) {
        auto it = Map().find(name);
        return it == Map().end() ? eng::ui::Sprite{} : it->second;
    }
    static bool Has(const std::string& name) { return Map().count(name) > 0; }
    static void Clear() { Map().clear(); }

private:
    static std::map<std::string, eng::ui::Sprite>& Map() {
        static std::map<std::string, eng::ui::Sprite> m;
        return m;
    }
};

} // namespace Tessary::HyperCasual::Gameplay
