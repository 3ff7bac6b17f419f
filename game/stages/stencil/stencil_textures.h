// StencilTextures: the stencil pictures by name (a stencil record's Object). Content
// draws and registers them per renderer; an unknown name — the clear stencil's — is no
// picture.
#pragma once

#include <map>
#include <string>

#include "engine/render/render_types.h"

namespace Tessary::HyperCasual::Glacimel {

class StencilTextures {
public:
    static void Register(const std::string& name, eng::TextureHandle texture) { Map()[name] = texture; }
    // Null for an unknown name.
    static eng::TextureHandle Get(const std::string& name) {
        auto it = Map().find(name);
        return it == Map().end() ? eng::TextureHandle{} : it->second;
    }
    static bool Has(const std::string& name) { return Map().count(name) > 0; }
    static void Clear() { Map().clear(); }

private:
    static std::map<std::string, eng::TextureHandle>& Map() {
        static std::map<std::string, eng::TextureHandle> m;
        return m;
    }
};

} // namespace Tessary::HyperCasual::Glacimel
