/*
 * Turns two row streams sorted the same way into the statements that bring the target table in
 * line with the master. The constructor settles which columns match rows and how they are ordered.
 * Run() then walks both sides with one current row each, lets CompareKeys() choose between insert,
 * remove and update, and hands the texts to the sink, holding INSERTs in a temporary file until
 * the walk is over. The text builders read the sources' current rows, so they must run before
 * either side moves on. OrderGuard stops the run when a side breaks the order the walk relies on.
 */
#include "sync/data/DataMerge.h"
#include "sync/engine/DbObj.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QTemporaryFile>
#include <cstring>
#include <vector>

namespace {

/// The key of the current row of a side, kept to check that the next row does not sort before it.
class OrderGuard {
public:
    using Compare = std::function<int(int column, const TDataValue& a, const TDataValue& b)>;
    // With strict set, two neighbouring rows with equal keys are refused as well as a descending
    // step. Run() sets it for a table with a key; without one, equal rows are legal duplicates.
    OrderGuard(const Compare& compare, const QList<int>& key, bool strict, const char* side)
        : m_compare(compare), m_key(key), m_strict(strict), m_side(side) {}

    // The first row has no predecessor and only fills m_prev. With keys 1, 3, 2 the third call
    // compares 3 with 2, gets a positive result and throws.
    void check(const TRowSource& row)
    {
        if (m_have) {
            int c = 0;
            // The compare function gets the position i, Value() gets the index m_key[i]: both must
            // list the key columns in the same order.
            for (int i = 0; i < m_key.size() && c == 0; ++i)
                c = m_compare(int(i), m_prev[i], row.Value(m_key[i]));
            if (c > 0 || (c == 0 && m_strict))
                throw EDataMergeError(std::string("The ") + m_side
                    + " rows are not in key order (or the key is not unique); nothing was compared.");
        }
        m_prev.resize(m_key.size());
        for (int i = 0; i < m_key.size(); ++i)
            m_prev[i] = row.Value(m_key[i]);
        m_have = true;
    }

private:
    // Both references point at locals of Run(), which must outlive the guard.
    const Compare& m_compare;
    const QList<int>& m_key;
    bool m_strict;
    const char* m_side;
    QList<TDataValue> m_prev;
    bool m_have = false;
};

} // namespace

TDataMerge::TDataMerge(const QString& targetTable, const QList<TDataColumn>& columns)
    : m_table(MySQLQuoteIdent(targetTable)), m_columns(columns)
{
    // The matching columns are the Key ones, else the Compared ones, else all. Example: id (Key),
    // name and note match by id alone; with no Key flag and note not Compared, they match by id
    // and name.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].Key)
            m_key << i;
    m_keyed = !m_key.isEmpty();
    if (!m_keyed)
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].Compared)
                m_key << i;
    if (m_key.isEmpty())  // nothing compared at all: rows are still matched by every column
        for (int i = 0; i < columns.size(); ++i)
            m_key << i;
    // m_order runs parallel to m_key. A key column with a sort weight is compared by that extra
    // value as plain bytes: column 0 with WeightIndex 5 gives {5, Binary}, without a weight {0,
    // its Kind}.
    for (int i : m_key) {
        const TDataColumn& c = columns[i];
        if (m_keyed && c.WeightIndex >= 0)
            m_order.append({c.WeightIndex, TValueKind::Binary});
        else
            m_order.append({i, c.Kind});
    }
}

// Fits the value to the target's type, then tries the user's formats; a null string from there
// selects the exact literal. OnGetDataValue comes last and sees the master's unfitted value beside
// the finished literal, which it may replace.
QString TDataMerge::masterLiteral(int column, const TRowSource& master) const
{
    const TDataColumn& c = m_columns[column];
    const TDataValue value = FitValue(c.Kind, c.Fit, master.Value(column));
    const TValueKind kind = LiteralKindOf(c.TargetKind(), c.Fit);
    QString literal = Formats.IsDefault() ? QString() : FormattedLiteral(kind, c.DataType, value, Formats);
    if (literal.isNull())
        literal = ValueLiteral(kind, value, c.Charset);
    if (OnGetDataValue)
        OnGetDataValue(m_columns[column], master.Value(column), literal);
    return literal;
}

namespace {
QByteArray trimmedText(const QByteArray& raw)
{
    // Cuts bytes 0 to 32 off both ends and leaves inner blanks alone. The cast to quint8 matters
    // where char is signed: the bytes of a multi-byte character would be negative there and be cut
    // as blanks.
    qsizetype b = 0, e = raw.size();
    while (b < e && quint8(raw[b]) <= 32)
        ++b;
    while (e > b && quint8(raw[e - 1]) <= 32)
        --e;
    return raw.mid(b, e - b);
}
} // namespace

// The first rule that applies decides: the caller's event, trimming, the fitted comparison, the
// plain one. A Null on either side skips the trimming, which would otherwise make it look like an
// empty text.
bool TDataMerge::differs(int column, const TRowSource& master, const TRowSource& target) const
{
    const TDataColumn& c = m_columns[column];
    const TDataValue& m = master.Value(column);
    const TDataValue& t = target.Value(column);
    if (OnCompareFields)
        return OnCompareFields(c, m, t) != 0;
    if (c.TrimText && c.Kind == TValueKind::Text && !m.Null && !t.Null)
        return trimmedText(m.Raw) != trimmedText(t.Raw);
    if (c.Fit.Active)
        return CompareFittedValues(c.Kind, c.Fit, m, t) != 0;
    return CompareFieldValues(c.Kind, m, t) != 0;
}

// The parameter order is a position in m_order, not a column index. The result must agree with the
// order the server sorted the rows in; otherwise Run() would take present rows for missing ones,
// or OrderGuard would reject a correct stream.
int TDataMerge::compareKeyColumn(int order, const TDataValue& a, const TDataValue& b, bool acrossSides) const
{
    const TValueKind kind = m_order[order].second;
    const TValueFit& fit = m_columns[m_order[order].first].Fit;
    if (acrossSides && fit.Active && !m_keyed)  // short values: the server sorts them whole
        return CompareFittedValues(kind, fit, a, b);
    if (m_keyed || a.Null || b.Null || (kind != TValueKind::Text && kind != TValueKind::Binary))
        return CompareFieldValues(kind, a, b);
    // As the server orders them: by the sort prefix, then by the digest of the whole value.
    const TDataValue pa = TDataValue::of(QByteArray::fromRawData(a.Raw.constData(), std::min<qsizetype>(a.Raw.size(), SortPrefix)));
    // fromRawData() shares the bytes instead of copying them, so pa and pb are valid only as long
    // as a and b.
    const TDataValue pb = TDataValue::of(QByteArray::fromRawData(b.Raw.constData(), std::min<qsizetype>(b.Raw.size(), SortPrefix)));
    if (int c = CompareFieldValues(kind, pa, pb))
        return c;
    // Equal bytes need no digest. Values that differ only past the prefix are ordered by their MD5
    // as raw bytes, which sorts the same way as its lower-case hex text.
    if (a.Raw == b.Raw)
        return 0;
    const QByteArray da = QCryptographicHash::hash(a.Raw, QCryptographicHash::Md5);
    const QByteArray db = QCryptographicHash::hash(b.Raw, QCryptographicHash::Md5);
    const int c = std::memcmp(da.constData(), db.constData(), size_t(da.size()));
    // Reduces memcmp()'s result to -1, 0 or 1: for 37 it is 1 - 0, for -5 it is 0 - 1.
    return (c > 0) - (c < 0);
}

int TDataMerge::CompareKeys(const TRowSource& master, const TRowSource& target) const
{
    // The first column that differs decides: (2, 9) against (3, 1) is negative on the first
    // column, and the second is not looked at.
    for (int k = 0; k < m_order.size(); ++k) {
        const int i = m_order[k].first;
        if (int c = compareKeyColumn(k, master.Value(i), target.Value(i), true))
            return c;
    }
    return 0;
}

bool TDataMerge::changesUnique(const TRowSource& master, const TRowSource& target) const
{
    // Key columns are left out because the rows already matched on them, generated ones because
    // they are never written.
    for (int i = 0; i < m_columns.size(); ++i) {
        const TDataColumn& c = m_columns[i];
        if (c.Unique && !c.Key && !c.Generated && c.Compared && differs(i, master, target))
            return true;
    }
    return false;
}

/// A statement's text built in one allocation: its parts are sized first, then copied in, each
/// let go of once copied; binary values go straight from their bytes into the text. A long
/// value is so held at most as its bytes, its literal and the statement.
class TDataMerge::StatementText {
public:
    void text(QString part)
    {
        m_size += part.size();
        m_parts.push_back({std::move(part), nullptr});
    }
    void binary(const QByteArray& raw)
    {
        // Two characters per byte and three more, so 10 bytes count as 23. Only the address is
        // kept: the row's value must stay in place until take().
        m_size += 2 * raw.size() + 3;
        m_parts.push_back({QString(), &raw});
    }
    QString take()
    {
        // The counted size lets the text grow without moving. The text parts are emptied on the
        // way, so take() is good for one call only.
        QString out;
        out.reserve(m_size);
        for (Part& p : m_parts) {
            if (p.raw) {
                AppendBinaryLiteral(out, *p.raw);
            } else {
                out += p.text;
                p.text = QString();
            }
        }
        return out;
    }

private:
    struct Part {
        QString text;
        const QByteArray* raw;
    };
    std::vector<Part> m_parts;
    qsizetype m_size = 0;
};

void TDataMerge::appendMasterValue(StatementText& out, int column, const TRowSource& master) const
{
    // Raw bytes may bypass masterLiteral() only if nothing there would change them: no fitting, no
    // event, no BIT number, no Null, no user format. A new step in masterLiteral() needs its
    // counterpart in this test.
    const TDataColumn& c = m_columns[column];
    const TDataValue& value = master.Value(column);
    if (c.TargetKind() == TValueKind::Binary && !c.Fit.Active && !value.Null && !OnGetDataValue && !c.Bit
        && (Formats.IsDefault() || FormattedLiteral(c.Kind, c.DataType, value, Formats).isNull()))
        out.binary(value.Raw);
    else
        out.text(masterLiteral(column, master));
}

QString TDataMerge::InsertText(const TRowSource& master) const
{
    // The name list and the value loop must skip the same generated columns, or values shift
    // against names. With nothing but generated columns the result is empty and Run() sends no
    // INSERT.
    QStringList names;
    for (const TDataColumn& c : m_columns)
        if (!c.Generated)
            names << MySQLQuoteIdent(c.Name);
    if (names.isEmpty())
        return {};
    StatementText text;
    text.text(QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") + names.join(QStringLiteral(", "))
              + QStringLiteral(")\r\nVALUES("));
    bool first = true;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].Generated)
            continue;
        if (!first)
            text.text(QStringLiteral(", "));
        first = false;
        appendMasterValue(text, i, master);
    }
    text.text(QStringLiteral(")"));
    return text.take();
}

QString TDataMerge::keyCondition(const TRowSource& target) const
{
    // The values come from the target's row, as that is what the server holds. A Null falls
    // through to ExactCondition() in each case, since "=" never matches a Null in SQL.
    QStringList parts;
    for (int i : m_key) {
        const TDataColumn& c = m_columns[i];
        const TDataValue& v = target.Value(i);
        // A key of a primary or unique index: plain "=" finds the one row and uses the index;
        // floating-point keys and rows of a table without a key match exactly, byte for byte.
        const TValueKind kind = c.TargetKind();
        const bool floating = kind == TValueKind::Float || kind == TValueKind::Double;
        if (c.Bit && !v.Null) {  // a BIT column never equals a binary string, only its number
            parts << MySQLQuoteIdent(c.Name) + QStringLiteral(" = ") + BitLiteral(v.Raw);
        } else if (m_keyed && !v.Null && !floating) {
            parts << MySQLQuoteIdent(c.Name) + QStringLiteral(" = ") + ValueLiteral(kind, v, c.Charset);
        } else {
            // A floating key: "=" with the value's exact double text, which the index serves
            // (a FLOAT's double converts back to that float), then the exact match.
            if (m_keyed && !v.Null)
                parts << MySQLQuoteIdent(c.Name) + QStringLiteral(" = ")
                        + (kind == TValueKind::Float ? QString::fromLatin1(v.Raw) : ValueLiteral(kind, v));
            parts << ExactCondition(kind, c.Name, v, c.Charset);
        }
    }
    return parts.join(QStringLiteral(" and "));
}

QString TDataMerge::wholeRowCondition(const TRowSource& target) const
{
    // Long values are matched by their length and digest, so the check stays short.
    constexpr qsizetype longValue = 256;
    // Starts from the key and adds the compared, writable columns outside it, so the statement
    // finds no row if one of them changed after the read.
    QStringList parts{keyCondition(target)};
    for (int i = 0; i < m_columns.size(); ++i) {
        const TDataColumn& c = m_columns[i];
        if (c.Key || !c.Compared || c.Generated)
            continue;
        const TDataValue& v = target.Value(i);
        const TValueKind kind = c.TargetKind();
        const bool bytes = kind == TValueKind::Text || kind == TValueKind::Binary;
        if (v.Null) {
            parts << MySQLQuoteIdent(c.Name) + QStringLiteral(" is Null");
        } else if (c.TargetBit) {
            parts << MySQLQuoteIdent(c.Name) + QStringLiteral(" = ") + BitLiteral(v.Raw);
        } else if (bytes && v.Raw.size() > longValue) {
            // A 300-byte text is matched by LENGTH(...) = 300 and 32 hex digits of MD5; one of
            // exactly 256 bytes is still compared in full below.
            const QString expression = OrderExpression(kind, c.Name, c.Charset);
            parts << QStringLiteral("LENGTH(%1) = %2 and MD5(%1) = '%3'")
                         .arg(expression).arg(v.Raw.size())
                         .arg(QString::fromLatin1(QCryptographicHash::hash(v.Raw, QCryptographicHash::Md5).toHex()));
        } else {
            parts << ExactCondition(kind, c.Name, v, c.Charset);
        }
    }
    return parts.join(QStringLiteral(" and "));
}

bool TDataMerge::writesEnumZero(const TRowSource& master, const TRowSource* target) const
{
    // Without a target row each column that is not generated counts, as in an INSERT. With one,
    // key columns do not count, nor do compared columns that are equal and not AutoUpdated.
    for (int i = 0; i < m_columns.size(); ++i) {
        const TDataColumn& c = m_columns[i];
        const TDataValue& v = master.Value(i);
        if (c.EnumZero && !c.Generated && !v.Null && v.Raw.isEmpty()
            && (!target || (!c.Key && (!c.Compared || c.AutoUpdated || differs(i, master, *target)))))
            return true;
    }
    return false;
}

QString TDataMerge::UpdateText(const TRowSource& master, const TRowSource& target) const
{
    StatementText text;
    text.text(QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET "));
    bool any = false;
    for (int i = 0; i < m_columns.size(); ++i) {
        const TDataColumn& c = m_columns[i];
        // A key matched by its collation keeps the target's bytes unless they are written too.
        const bool keyBytes = c.Key && c.WeightIndex >= 0 && CompareFieldValues(c.Kind, master.Value(i), target.Value(i)) != 0;
        // Under a collation that ignores case, master ABC and target abc share a sort weight and
        // pair up; their bytes differ, so keyBytes puts the column into SET. Other key columns are
        // left out.
        if ((c.Key && !keyBytes) || c.Generated || !c.Compared || (!keyBytes && !differs(i, master, target)))
            continue;
        text.text((any ? QStringLiteral(",\r\n") : QStringLiteral("\r\n")) + MySQLQuoteIdent(c.Name) + QLatin1Char('='));
        appendMasterValue(text, i, master);
        any = true;
    }
    // An empty text makes Run() count the row as equal. The columns added below therefore never
    // cause an UPDATE by themselves.
    if (!any)
        return {};
    // A column the server stamps on every UPDATE would take the time of the apply otherwise.
    for (int i = 0; i < m_columns.size(); ++i) {
        const TDataColumn& c = m_columns[i];
        // For a writable column outside the key this is the exact opposite of the first loop's
        // test, so no column appears twice in SET.
        if (c.AutoUpdated && !c.Key && !c.Generated && (!c.Compared || !differs(i, master, target))) {
            text.text(QStringLiteral(",\r\n") + MySQLQuoteIdent(c.Name) + QLatin1Char('='));
            appendMasterValue(text, i, master);
        }
    }
    // The condition uses the target's key values, which the row still carries even when SET
    // rewrites the key's bytes.
    text.text(QStringLiteral("\r\nWHERE ") + keyCondition(target));
    return text.take();
}

QString TDataMerge::DeleteText(const TRowSource& target) const
{
    QString sql = QStringLiteral("DELETE FROM ") + m_table + QStringLiteral(" WHERE ") + keyCondition(target);
    // With three identical target rows and one in the master, the first pair matches and the other
    // two each yield a DELETE. LIMIT 1 makes each remove a single row, so one stays.
    if (!m_keyed)
        sql += QStringLiteral(" LIMIT 1");
    return sql;
}

void TDataMerge::Run(TRowSource& master, TRowSource& target, const TDataStatementSink& sink)
{
    RecEqual = RecInserted = RecUpdated = RecDeleted = 0;
    QTemporaryFile inserts;  // INSERTs wait here until every DELETE is out: memory stays bounded
    // UPDATE needs the file too, because a changed unique column becomes a DELETE now and an
    // INSERT later.
    if ((AllowInsert || AllowUpdate) && !inserts.open())
        throw EDataMergeError("Cannot create a temporary file: " + inserts.errorString().toStdString());
    QDataStream pending(&inserts);
    pending.setByteOrder(QDataStream::LittleEndian);  // texts are written as they are held, not swapped
    qint64 pendingCount = 0, mRows = 0, tRows = 0;
    // The guards keep a reference to this std::function, so it has to be a named object that lives
    // through the run. The false says that both values come from the same side.
    const OrderGuard::Compare compare = [this](int column, const TDataValue& a, const TDataValue& b) {
        return compareKeyColumn(column, a, b, false);
    };
    QList<int> orderValues;
    for (const auto& o : std::as_const(m_order))
        orderValues << o.first;
    OrderGuard mGuard(compare, orderValues, m_keyed, "master"), tGuard(compare, orderValues, m_keyed, "target");

    auto advance = [](TRowSource& src, OrderGuard& guard, qint64& rows) {
        const bool more = src.Next();
        if (more) {
            guard.check(src);
            ++rows;
        }
        return more;
    };
    auto insert = [&] {
        if (!AllowInsert)
            return;
        const QString sql = InsertText(master);
        if (sql.isEmpty())
            return;
        // One record: the text, whether it brings back a row deleted for an update, and whether it
        // needs loose mode. The last loop reads the fields in this order.
        pending << sql << false << writesEnumZero(master, nullptr);
        ++pendingCount;
    };
    auto rowCondition = [&] {
        if (WantRowCondition && m_keyed)
            RowCondition = wholeRowCondition(target);
    };
    auto remove = [&] {
        if (!AllowDelete)
            return;
        rowCondition();
        if (sink(DeleteText(target), stDelete, odbDelete))
            ++RecDeleted;
        RowCondition.clear();
    };
    // A statement writing an ENUM's invalid value runs outside strict mode.
    auto loose = [&](bool on, const std::function<bool()>& statement) {
        // The answers to the two SET statements are ignored; the statement between them alone
        // decides whether the row is counted.
        if (on)
            sink(QString::fromLatin1(LooseModeSQL), stSet, odbSet);
        const bool used = statement();
        if (on)
            sink(QString::fromLatin1(StrictModeSQL), stSet, odbSet);
        return used;
    };

    bool mMore = advance(master, mGuard, mRows);
    bool tMore = advance(target, tGuard, tRows);
    while (mMore && tMore) {
        if (OnProgress)
            OnProgress(mRows, tRows);
        // Master keys 1, 3 and target keys 2, 3: 1 against 2 queues an INSERT and moves the master
        // to 3; 3 against 2 deletes 2 and moves the target to 3; then both match. The sink sees
        // the DELETE, an UPDATE if 3 changed, and last the INSERT.
        const int c = CompareKeys(master, target);
        if (c < 0) {
            insert();
            mMore = advance(master, mGuard, mRows);
        } else if (c > 0) {
            remove();
            tMore = advance(target, tGuard, tRows);
        } else {
            // Without a key a match already covers the compared columns, so there is nothing left
            // to update.
            const QString sql = m_keyed ? UpdateText(master, target) : QString();
            if (sql.isEmpty()) {
                ++RecEqual;
            } else if (AllowUpdate && changesUnique(master, target)) {
                // A new value of a unique column may still belong to a row changed later (two
                // rows that swap values): the row goes now and comes back after every delete.
                const QString back = InsertText(master);
                rowCondition();
                // The INSERT is queued only if the sink used the DELETE; otherwise the old row
                // still stands and its key would collide. The flag true keeps the row out of
                // RecInserted, as it counts here as updated.
                if (!back.isEmpty() && sink(DeleteText(target), stDelete, odbDelete)) {
                    pending << back << true << writesEnumZero(master, nullptr);
                    ++pendingCount;
                    ++RecUpdated;
                }
                RowCondition.clear();
            } else if (AllowUpdate) {
                UpdateCondition = keyCondition(target);
                rowCondition();
                if (loose(writesEnumZero(master, &target), [&] { return sink(sql, stUpdate, odbUpdate); }))
                    ++RecUpdated;
                UpdateCondition.clear();
                RowCondition.clear();
            }
            mMore = advance(master, mGuard, mRows);
            tMore = advance(target, tGuard, tRows);
        }
    }
    // At most one side still has rows. Those of the master are missing in the target; those of the
    // target have no counterpart in the master.
    for (; mMore; mMore = advance(master, mGuard, mRows))
        insert();
    for (; tMore; tMore = advance(target, tGuard, tRows))
        remove();
    if (OnProgress)
        OnProgress(mRows, tRows);

    if (pendingCount == 0)
        return;
    // The same file now turns from writing to reading. A failed write shows in the stream's status
    // here, before the first INSERT goes out.
    if (pending.status() != QDataStream::Ok || !inserts.seek(0))
        throw EDataMergeError("Cannot write the temporary file: " + inserts.errorString().toStdString());
    for (qint64 i = 0; i < pendingCount; ++i) {
        QString sql;
        bool again = false, enumZero = false;
        pending >> sql >> again >> enumZero;
        if (pending.status() != QDataStream::Ok)
            throw EDataMergeError("Cannot read the temporary file back.");
        if (loose(enumZero, [&] { return sink(sql, stInsert, odbInsert); }) && !again)
            ++RecInserted;
    }
}
