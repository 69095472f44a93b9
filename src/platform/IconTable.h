#pragma once
// The icon list: image indexes (as the action table and the navigator name them) mapped to
// icons of a free icon theme by one table, resources/icons/image-index.txt, read at start.
#include <QIcon>
#include <QString>

class TIconTable {
public:
    /// Reads the table (the shipped one when `path` is empty). False when it cannot be read;
    /// icons are then empty.
    static bool Load(const QString& path = QString());
    /// The icon of an image index; an empty icon for an index without a picture.
    static QIcon Icon(int image);
    /// The icon name of an image index (empty when none).
    static QString IconName(int image);
    /// The program's own window icon (the table's "program" line).
    static QIcon ProgramIcon();
};
