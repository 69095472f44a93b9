#pragma once
// The line comparison behind "Visual Compare": two texts split into lines, the shortest edit
// script between them (Myers), and the rows of a side-by-side view. No widgets.
#include <QList>
#include <QString>
#include <QStringList>

/// One row of the side-by-side view. Line numbers are 0-based; -1 where a side has no line.
struct TCompareRow {
    enum Kind { Same, Changed, Deleted, Inserted };
    Kind kind = Same;
    int left = -1;
    int right = -1;
    bool operator==(const TCompareRow&) const = default;
};

class TFileCompare {
public:
    /// The lines of a text: split at LF, CR LF or CR; a final line break adds no empty line.
    static QStringList SplitLines(const QString& text);
    /// Reads a file as UTF-8 text and splits it; false (with `error`) when it cannot be read.
    static bool ReadLines(const QString& path, QStringList* lines, QString* error);
    /// The rows of the side-by-side view: equal lines side by side, a run of deleted lines next
    /// to the run of inserted lines that replaces it ("Changed"), the rest alone.
    static QList<TCompareRow> Compare(const QStringList& left, const QStringList& right);
    /// The number of differing blocks (runs of rows that are not Same).
    static int DifferenceCount(const QList<TCompareRow>& rows);
};
