// Placeholder icons: small drawn pictures (a silhouette of the item's kind in its colour)
// for every "Icon" name of the content tables that nothing has registered yet, so the
// order hint and the item lists show something readable until icons are rendered from
// the 3D prefabs.
#pragma once

namespace Tessary::Content::Art {

// Registers the missing icons on the current renderer (nothing without one). Safe to call
// again: icons already registered with a live texture are kept.
void RegisterPlaceholderIcons();

} // namespace Tessary::Content::Art
