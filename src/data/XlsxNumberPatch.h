#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

/// Rewrites the values of chosen number cells in a finished workbook. The workbook library
/// writes numbers with 16 significant digits; a double that needs 17 to read back the same is
/// written by it first and its value text replaced here afterwards. Entries of the zip archive
/// that hold no such cell are copied as they are; each changed worksheet is deflated again with
/// its new checksum and sizes.
class XlsxNumberPatch {
public:
    /// A cell of the worksheet `sheet` (1 for the first), `row` and `column` counted from 0,
    /// whose value becomes `text`. Cells of one sheet are added in the order they were written.
    void Add(int sheet, quint32 row, quint16 column, QByteArray text);
    bool IsEmpty() const { return m_cells.empty(); }

    /// Writes `source` with the cells changed to `target`, through a temporary file renamed over
    /// it at the end; `source` is left as it was. On failure `Error` says why and `target` is
    /// not touched.
    bool Apply(const QString& source, const QString& target);

    /// The cell's name in the sheet: "A1" for row 0, column 0.
    static QByteArray CellName(quint32 row, quint16 column);

    QString Error;

private:
    // Kept small: an export can hold millions of such cells.
    struct Cell {
        int Sheet;
        quint32 Row;
        quint16 Column;
        quint32 TextLength;
        qsizetype TextAt; // in m_texts
    };
    std::vector<Cell> m_cells;
    QByteArray m_texts;
};
