// The shell's authored interface, wired into the level flow's references.
#pragma once

namespace Tessary::HyperCasual::Glacimel {
class Flow;
}

namespace Tessary::Content {

void BuildShellInterface(HyperCasual::Glacimel::Flow& flow);

} // namespace Tessary::Content
