#pragma once
// An in-memory table (named fields, rows of values, a current row) that loads from and saves to
// a file of its own format. Used by the small local stores ("params.vtd", "history.vtd",
// "aqbfilters.vtd").
//
// File format (all numbers big-endian, strings as QDataStream UTF-16 strings):
//   "TSVT" magic, quint32 format version (1), quint32 payload length, quint32 CRC-32 of the
//   payload, then the payload: quint32 field count, per field its name, quint8 type and qint32
//   size; quint32 row count; per row and field a quint8 null flag and, when not null, the value
//   (QString, qint64, double, bool or qint64 milliseconds since the epoch in UTC).
// Files are written through a temporary file and renamed into place, so a crash never leaves
// half a file. A file that cannot be read (bad magic, newer version, wrong length or checksum)
// is renamed aside and reported; it is never taken as an empty table.
#include <QList>
#include <QString>
#include <QVariant>
#include <exception>

/// A failure of the table's file handling; the message names the file and what went wrong.
class EVirtualTableError : public std::exception {
public:
    explicit EVirtualTableError(const QString& message, const QString& setAsidePath = QString());
    QString Message() const { return m_message; }
    /// Where a damaged file was moved; empty when the file was left in place.
    QString SetAsidePath() const { return m_setAside; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_setAside;
    QByteArray m_utf8;
};

class TVirtualTable {
public:
    enum TFieldType : quint8 { ftString = 1, ftMemo = 2, ftInteger = 3, ftFloat = 4, ftBoolean = 5, ftDateTime = 6 };

    /// One field of the table.
    struct TFieldDef {
        QString Name;
        TFieldType DataType = ftString;
        int Size = 0;   ///< the longest text a string field takes (0: no limit)
    };

    /// Current file format version.
    static constexpr quint32 FormatVersion = 1;

    TVirtualTable() = default;

    // --- structure -----------------------------------------------------------------------------
    /// Adds a field; only while the table is closed or empty.
    void AddField(const QString& name, TFieldType type, int size = 0);
    const QList<TFieldDef>& FieldDefs() const { return m_fields; }
    int FieldCount() const { return int(m_fields.size()); }
    /// Index of the field named `name` (letter case ignored), -1 when none.
    int FieldIndex(const QString& name) const;

    // --- state ---------------------------------------------------------------------------------
    void Open() { m_active = true; }
    /// Closes the table; its rows stay until Clear.
    void Close() { m_active = false; }
    bool Active() const { return m_active; }
    int RecordCount() const { return int(m_rows.size()); }
    /// Removes every row.
    void Clear();

    // --- current row ---------------------------------------------------------------------------
    /// 0-based index of the current row; -1 when the table is empty.
    int RecNo() const { return m_current; }
    void SetRecNo(int row);
    void First() { SetRecNo(0); }
    void Last() { SetRecNo(RecordCount() - 1); }
    /// Moves to the next row; past the last one Eof becomes true.
    void Next();
    bool Eof() const { return m_eof || m_rows.isEmpty(); }
    /// Value of a field of the current row (an invalid QVariant for NULL).
    QVariant FieldValue(const QString& name) const;
    QString FieldAsString(const QString& name) const { return FieldValue(name).toString(); }
    /// Sets a field of the current row; string values longer than the field's size are cut.
    void SetFieldValue(const QString& name, const QVariant& value);
    /// Appends a row (values by field order, missing ones NULL) and makes it current.
    void Append(const QVariantList& values = {});
    /// Deletes the current row; the row after it (or the new last one) becomes current.
    void Delete();

    // --- whole rows ----------------------------------------------------------------------------
    QVariant Value(int row, int field) const;
    void SetValue(int row, int field, const QVariant& value);
    void DeleteRow(int row);

    // --- files ---------------------------------------------------------------------------------
    /// Writes every row to `path` atomically. Raises EVirtualTableError on failure.
    void SaveToFile(const QString& path) const;
    /// Replaces the rows with those of `path`. Fields are matched by name when the table has
    /// fields (fields the file lacks read as NULL), else taken from the file. A missing or
    /// unreadable file raises EVirtualTableError; a damaged one is also renamed aside
    /// ("<name>.damaged-<time>") before the error is raised.
    void LoadFromFile(const QString& path);

private:
    QVariant normalized(int field, const QVariant& value) const;

    QList<TFieldDef> m_fields;
    QList<QVariantList> m_rows;
    int m_current = -1;
    bool m_eof = true;
    bool m_active = false;
};
