#pragma once
// The sorted merge of the data comparer: two row streams ordered the same way (the order of
// CompareFieldValues over the key columns) are walked once, one current row per side, and
// turned into the statements that make the target's rows equal to the master's.
#include "sync/data/DataValues.h"
#include "sync/data/ValueFormats.h"
#include "sync/engine/EngineTypes.h"

#include <QList>
#include <QString>
#include <functional>
#include <stdexcept>

/// A column both sides share, by name, in the order of both reads.
struct TDataColumn {
    QString Name;
    TValueKind Kind = TValueKind::Text;
    bool Key = false;        ///< part of the key the rows are matched by
    bool Generated = false;  ///< compared, never written
    bool Compared = true;    ///< false: written on INSERT, never a reason for an UPDATE nor a key
    bool TrimText = false;   ///< Text compared without blanks and control characters at both ends
    bool AutoUpdated = false; ///< the target server sets it on every UPDATE (ON UPDATE ...): an
                              ///< UPDATE of the row writes the master's value too
    bool Bit = false;         ///< a BIT column: matched by its number, never by its bytes
    bool TargetBit = false;   ///< the target's column is a BIT
    /// The target's column is an ENUM without an empty member: an empty value there is the
    /// invalid value (index 0), which a strict session refuses to store; a statement writing it
    /// runs outside strict mode (LooseModeSQL before it, StrictModeSQL after it).
    bool EnumZero = false;
    bool Unique = false;      ///< outside the key but in a unique index of the target: a row
                              ///< whose value changes is deleted and inserted again (after every
                              ///< other delete), so that any permutation of values applies
    /// A key read in its index's order: the select expression of its collation's sort weight,
    /// read after the shared columns (at WeightIndex) and compared in place of the value.
    QString SortWeight{};
    int WeightIndex = -1;
    /// Text read as the stored bytes of this character set (both sides use it); empty: text of
    /// the session (utf8mb4).
    QString Charset{};
    /// The column's type when both sides share it (information_schema's DATA_TYPE, lower case).
    QString DataType{};
    /// Where the two sides' types differ in precision or scale: how a master value is brought
    /// to the target's type before it is compared and written.
    TValueFit Fit{};
    /// The kind of the target's column (it differs from Kind for FLOAT against DOUBLE only).
    TValueKind TargetKind() const { return Fit.Active ? Fit.Target : Kind; }
};

/// One side's rows, in key order; Value(i) is the i-th column of the shared list.
class TRowSource {
public:
    virtual ~TRowSource() = default;
    /// Moves to the next row (the first at the first call); false past the last row.
    virtual bool Next() = 0;
    virtual const TDataValue& Value(int column) const = 0;
};

/// Raised when a side's rows break the agreed order, or a source fails.
class EDataMergeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Receives each statement; answers whether it was used (an event may veto it).
using TDataStatementSink = std::function<bool(const QString& sql, TStatType type, TDbOperation operation)>;

class TDataMerge {
public:
    /// Without a key, text and binary values are ordered by their first SortPrefix bytes (the
    /// reads cut them so in their ORDER BY, with max_sort_length at least as long, so the
    /// server sorts exactly these bytes whatever it does with longer values), then by the MD5
    /// digest of the whole value (so long values sharing a prefix still come in one agreed order).
    static constexpr int SortPrefix = 65536;
    /// The SQL mode around a statement that writes an ENUM's invalid value (index 0), and the
    /// strict mode scripts and the immediate apply otherwise run in.
    static constexpr const char* LooseModeSQL = "SET SQL_MODE='NO_AUTO_VALUE_ON_ZERO'";
    static constexpr const char* StrictModeSQL = "SET SQL_MODE='NO_AUTO_VALUE_ON_ZERO,STRICT_ALL_TABLES'";

    /// columns: the shared list; with no Key column every column is the key (a table without a
    /// primary or unique key) and duplicates are deleted one row at a time.
    TDataMerge(const QString& targetTable, const QList<TDataColumn>& columns);

    bool AllowInsert = true, AllowUpdate = true, AllowDelete = true;
    std::function<void(qint64 masterRows, qint64 targetRows)> OnProgress;
    /// Replaces the comparison of two values of a column that is not part of the key (0: equal).
    std::function<int(const TDataColumn& column, const TDataValue& master, const TDataValue& target)> OnCompareFields;
    /// May replace the literal of each master value written (INSERT values, UPDATE assignments).
    std::function<void(const TDataColumn& column, const TDataValue& value, QString& literal)> OnGetDataValue;
    /// The user's formats for the master values written (key conditions keep the exact text).
    TValueFormats Formats;

    /// Runs the merge: every DELETE and UPDATE as found, then every INSERT (so no insert can
    /// collide with a row still to be deleted). Throws EDataMergeError.
    void Run(TRowSource& master, TRowSource& target, const TDataStatementSink& sink);

    int RecEqual = 0, RecInserted = 0, RecUpdated = 0, RecDeleted = 0;
    /// While the sink has an UPDATE: its WHERE condition, which finds the one target row.
    QString UpdateCondition;
    /// Set: while the sink has an UPDATE or DELETE of a table with a key, RowCondition matches
    /// the target row only as it was read (its key and every compared column).
    bool WantRowCondition = false;
    QString RowCondition;

    QString InsertText(const TRowSource& master) const;
    QString UpdateText(const TRowSource& master, const TRowSource& target) const; ///< empty: no change to write
    QString DeleteText(const TRowSource& target) const;
    /// The sign of master key minus target key.
    int CompareKeys(const TRowSource& master, const TRowSource& target) const;

private:
    class StatementText;
    QString keyCondition(const TRowSource& target) const;
    QString wholeRowCondition(const TRowSource& target) const;
    /// Whether the statement writes an ENUM's invalid value (see TDataColumn::EnumZero); with
    /// a target row, only the columns an UPDATE of it writes count.
    bool writesEnumZero(const TRowSource& master, const TRowSource* target) const;
    /// The master value's literal, appended to a statement's text.
    void appendMasterValue(StatementText& out, int column, const TRowSource& master) const;
    /// acrossSides: a is the master's value and b the target's (else both of one side).
    int compareKeyColumn(int column, const TDataValue& a, const TDataValue& b, bool acrossSides) const;
    /// The key as it is compared: per key column the value index and the kind.
    QList<QPair<int, TValueKind>> m_order;
    QString masterLiteral(int column, const TRowSource& master) const;
    bool differs(int column, const TRowSource& master, const TRowSource& target) const;
    /// True when the UPDATE of this pair of rows changes a Unique column.
    bool changesUnique(const TRowSource& master, const TRowSource& target) const;
    QString m_table;  ///< quoted
    QList<TDataColumn> m_columns;
    QList<int> m_key;
    bool m_keyed = false;
};
