/*
 * Splits an area into equal strips along one axis.
 */
#include "app/MdiTiling.h"

QList<QRect> MdiTiling::Tile(const QSize& area, int count, bool vertical)
{
    QList<QRect> out;
    if (count <= 0 || area.isEmpty())
        return out;
    const int total = vertical ? area.width() : area.height();
    const int step = total / count;
    for (int i = 0; i < count; ++i) {
        const int start = i * step;
        // With a width of 100 and three windows, step is 33 and the strips are 33, 33 and 34 wide.
        const int length = i == count - 1 ? total - start : step;
        out << (vertical ? QRect(start, 0, length, area.height()) : QRect(0, start, area.width(), length));
    }
    return out;
}
