#pragma once
// Which entries of the navigator's popup menu a node shows, by its kind.
#include "app/NavigatorNodes.h"

#include <QStringList>

namespace NavigatorPopup {

/// The action names of the popup entries visible for a node of that kind and image, in menu
/// order; "actCopyTree" is always among them.
QStringList VisibleEntries(TNavKind kind, int image);
/// The entries whose actions are on the main menus as well: the popup shows or hides its own
/// item for them, so the main menus keep them.
QStringList MenuItemEntries();

} // namespace NavigatorPopup
