#pragma once
// Comments set aside by the scanner and the map that files them under tokens.

#include <QHash>
#include <QList>
#include <QString>

/// One comment set aside by the scanner: its text, trimmed, with its comment marks.
class YComment {
public:
    YComment() = default;
    explicit YComment(const QString& text) : data(text) {}
    QString data; ///< the comment's text
};

/// A comment map: token key → the comments filed under it, in the order read.
using YCommentMap = QHash<qint32, QList<YComment>>;
