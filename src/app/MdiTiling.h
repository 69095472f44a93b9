#pragma once
// Places for the document windows of the Window menu's tiling commands.
#include <QList>
#include <QRect>
#include <QSize>

namespace MdiTiling {
/// `count` rectangles filling `area`: side by side, each the full height, when `vertical`
/// (Tile Vertically); one above the other, each the full width, otherwise (Tile Horizontally).
/// The last one takes what the division leaves over.
QList<QRect> Tile(const QSize& area, int count, bool vertical);
} // namespace MdiTiling
