/*
 * Works out which column changes in a synchronization script round, cut or reject values already
 * stored. Find walks the script's statements, looks up each altered column in the master table and
 * in the table's RefObj counterpart, and hands both definitions to Why. Why compares them one type
 * family at a time and returns a reason, or empty text when it has none. The helpers above them
 * turn types into comparable numbers: bytes, digits, capacity, character set. RefObj must already
 * link the tables when Find is called, since a table without a counterpart yields no entry.
 */
#include "sync/wizards/SchemaNarrowing.h"

#include "sync/engine/CustomObjs.h"
#include "sync/engine/CustomSQLExec.h"
#include "sync/engine/FldData.h"
#include "sync/engine/Statement.h"
#include "sync/engine/TblData.h"

#include <QRegularExpression>
#include <QSet>

namespace {

/// Bytes of an integer type; 0 for any other type.
int integerBytes(TDBFieldType t)
{
    switch (t) {
    case iftTinyInt: return 1;
    case iftSmallInt: case iftInt2: return 2;
    case iftMediumInt: return 3;
    case iftInteger: case iftInt4: return 4;
    case iftBigInt: case iftInt8: return 8;
    default: return 0;
    }
}

/// Decimal digits the largest value of an integer type has.
int integerDigits(int bytes, bool isUnsigned)
{
    // The sign matters for two sizes only: MEDIUMINT reaches 8388607 or 16777215 (7 or 8 digits),
    // BIGINT 19 or 20 digits. INT has 10 either way. The default case serves 8 bytes, as digitsOf
    // doesn't call this for 0.
    switch (bytes) {
    case 1: return 3;
    case 2: return 5;
    case 3: return isUnsigned ? 8 : 7;
    case 4: return 10;
    default: return isUnsigned ? 20 : 19;
    }
}

bool isExact(TDBFieldType t)
{
    return t == iftDecimal || t == iftNumeric;
}

/// 1: single precision, 2: double precision, 0: no floating-point type.
int floatKind(TDBFieldType t)
{
    switch (t) {
    case iftFloat: case iftFloat4: return 1;
    case iftDouble: case iftDoublePrecision: case iftReal: case iftFloat8: return 2;
    default: return 0;
    }
}

/// The greatest number of characters (or bytes) a string or binary type holds; -1 for any
/// other type.
qint64 capacity(const TFldData* f)
{
    switch (f->FieldType) {
    case iftChar: case iftVarChar: case iftBinary: case iftVarBinary: case iftNationalChar:
    case iftNChar: case iftNVarChar:
        // A type declared without a length counts as length 1, as a plain CHAR does in MySQL.
        return f->CharLength > 0 ? f->CharLength : (f->Precision > 0 ? f->Precision : 1);
    case iftTinyText: case iftTinyBlob: return 255;
    case iftText: case iftBlob: return 65535;
    case iftMediumText: case iftMediumBlob: return 16777215;
    case iftLongText: case iftLongBlob: return 4294967295LL;
    default: return -1;
    }
}

// For these types Why reads Precision as the number of fractional-second digits, not as a length.
bool isTemporalWithFraction(TDBFieldType t)
{
    return t == iftDateTime || t == iftTimeStamp || t == iftTime;
}

/// The character set of a column: its own, else its collation's, else its table's.
QString charsetOf(const TFldData* f, const TTblData* table)
{
    // The part of a collation before its first underscore names the character set:
    // latin1_swedish_ci gives latin1. The result stays empty when neither column nor table states
    // one, and charsetLoses then reports nothing.
    QString cs = f->CharSet.str();
    const QString collation = f->Collation.str();
    if (cs.isEmpty() && !collation.isEmpty())
        cs = collation.section(QLatin1Char('_'), 0, 0);
    if (cs.isEmpty() && table) {
        cs = table->MySQLOptions().DefCharSet.str();
        if (cs.isEmpty())
            cs = table->MySQLOptions().DefCollate.str().section(QLatin1Char('_'), 0, 0);
    }
    cs = cs.toLower();
    // MySQL's utf8 is an alias of utf8mb3, so a change between the two spellings must compare as
    // equal.
    return cs == QLatin1String("utf8") ? QStringLiteral("utf8mb3") : cs;
}

/// True when text in character set `from` can hold characters that `to` cannot.
bool charsetLoses(const QString& from, const QString& to)
{
    if (from.isEmpty() || to.isEmpty() || from == to || from == QLatin1String("ascii") || to == QLatin1String("binary"))
        return false;
    static const QSet<QString> full = {QStringLiteral("utf8mb4"), QStringLiteral("utf16"), QStringLiteral("utf16le"),
                                       QStringLiteral("utf32")};
    static const QSet<QString> basic = {QStringLiteral("utf8mb3"), QStringLiteral("ucs2")};
    if (full.contains(to))
        return false;
    // These sets lack the supplementary characters: utf8mb4 to utf8mb3 can lose an emoji, while
    // latin1 to utf8mb3 loses nothing.
    if (basic.contains(to))
        return full.contains(from) || from == QLatin1String("binary");
    // Any other target is a limited set, so every differing source that gets this far is reported,
    // such as utf8mb4 to latin1 or latin1 to latin2.
    return true;
}

bool isText(const TFldData* f)
{
    switch (f->FieldType) {
    case iftChar: case iftVarChar: case iftNationalChar: case iftNChar: case iftNVarChar:
    case iftTinyText: case iftText: case iftMediumText: case iftLongText: case iftEnum: case iftSet:
        return true;
    default:
        return false;
    }
}

/// Precision and scale of a number column: digits in all and after the point; 0 digits for a
/// type that states none.
struct Digits {
    int all = 0, fraction = 0;
};

Digits digitsOf(const TFldData* f)
{
    if (const int bytes = integerBytes(f->FieldType))
        return {integerDigits(bytes, f->Unsigned), 0};
    // DECIMAL without a precision is DECIMAL(10,0) in MySQL; the scale is read only when a
    // precision is stated.
    if (isExact(f->FieldType))
        return {f->Precision > 0 ? f->Precision : 10, f->Precision > 0 ? f->Scale : 0};
    return {};
}

/// The column's type as the script states it, without its default, nullability and comment.
QString typeText(const TFldData* f)
{
    QString s = f->TypeDefMySQL(false, false);
    // " NOT NULL" has to be cut before " NULL"; the other way round, "INT NOT NULL" would end as
    // "INT NOT".
    for (const char* cut : {" GENERATED ", " NOT NULL", " NULL", " DEFAULT "})
        s = s.section(QLatin1String(cut), 0, 0);
    return s;
}

/// The statement with its back-quoted names and strings emptied.
QString withoutNames(const QString& sql)
{
    // Doubled back quotes, doubled single quotes and backslash escapes are matched as part of the
    // quoted text, so a name or string containing one is emptied as a whole.
    static const QRegularExpression quoted(QStringLiteral("`(?:[^`]|``)*`|'(?:[^'\\\\]|\\\\.|'')*'"));
    QString out = sql;
    out.replace(quoted, QStringLiteral("``"));
    return out;
}

} // namespace

QString TSchemaNarrowing::Text() const
{
    // The arguments are filled in by a single call, so a "%1" inside a table or column name isn't
    // taken for a placeholder.
    return QStringLiteral("`%1`.`%2` %3 to %4: %5").arg(Table, Column, From, To, Why);
}

namespace schemanarrowing {

// `from` is the definition the stored data has now and `to` the one it will get. The first rule
// that finds a loss decides the text, so a column that loses both length and character set is
// reported for its length. A null field gives empty text.
QString Why(const TFldData* from, const TTblData* fromTable, const TFldData* to, const TTblData* toTable)
{
    if (!from || !to)
        return {};
    const TDBFieldType a = from->FieldType, b = to->FieldType;
    const int ia = integerBytes(a), ib = integerBytes(b);
    // Integers: size and sign.
    if (ia && ib) {
        if (ib < ia)
            return QStringLiteral("a smaller integer type");
        // With equal sizes either direction loses half the range: INT to INT UNSIGNED loses the
        // negatives, INT UNSIGNED to INT everything above 2147483647.
        if (ib == ia && from->Unsigned != to->Unsigned)
            return to->Unsigned ? QStringLiteral("negative values out of range")
                                : QStringLiteral("the upper half of the range out of range");
        // Only a wider target gets here. SMALLINT to INT UNSIGNED still loses negatives, while INT
        // UNSIGNED to BIGINT fits.
        if (!from->Unsigned && to->Unsigned)
            return QStringLiteral("negative values out of range");
        return {};
    }
    // Exact numbers (an integer is one with no scale).
    if ((ia || isExact(a)) && (ib || isExact(b))) {
        const Digits x = digitsOf(from), y = digitsOf(to);
        if (y.fraction < x.fraction)
            return QStringLiteral("scale %1 to %2").arg(x.fraction).arg(y.fraction);
        // Digits before the point are compared, not the totals: INT to DECIMAL(10,2) has 10 digits
        // on both sides, but only 8 remain for the whole part.
        if (y.all - y.fraction < x.all - x.fraction)
            return QStringLiteral("precision %1 to %2").arg(x.all).arg(y.all);
        if (!from->Unsigned && to->Unsigned)
            return QStringLiteral("negative values out of range");
        return {};
    }
    const int fa = floatKind(a), fb = floatKind(b);
    if (fa && fb) {
        if (fb < fa)
            return QStringLiteral("FLOAT from DOUBLE");
        if (to->Precision > 0 && to->Scale >= 0 && from->Precision > 0 && to->Scale < from->Scale)
            return QStringLiteral("scale %1 to %2").arg(from->Scale).arg(to->Scale);
        if (to->Precision > 0 && from->Precision == 0)
            return QStringLiteral("precision to %1").arg(to->Precision);
        return {};
    }
    if (fa && (ib || isExact(b)))
        return QStringLiteral("floating-point values rounded to a fixed scale");
    if ((ia || isExact(a)) && fb) {
        const int kept = fb == 1 ? 7 : 15; // significant digits the type keeps
        // INT (10 digits) is reported for FLOAT but fits DOUBLE; BIGINT (19) is reported for both.
        if (digitsOf(from).all > kept)
            return QStringLiteral("precision %1 to about %2 significant digits").arg(digitsOf(from).all).arg(kept);
        return {};
    }
    // Date and time.
    if (isTemporalWithFraction(a) && isTemporalWithFraction(b) && to->Precision < from->Precision)
        return QStringLiteral("fraction of a second %1 to %2 digits").arg(from->Precision).arg(to->Precision);
    if ((a == iftDateTime || a == iftTimeStamp) && (b == iftDate || b == iftTime))
        return b == iftDate ? QStringLiteral("the time of day is cut") : QStringLiteral("the date is cut");
    // Strings and binary strings: length, then character set.
    const qint64 ca = capacity(from), cb = capacity(to);
    // A capacity of -1 on either side skips the test, so it applies only between string and binary
    // types. VARCHAR(100) to VARCHAR(50) gives "length 100 to 50".
    if (ca >= 0 && cb >= 0 && cb < ca)
        return QStringLiteral("length %1 to %2").arg(ca).arg(cb);
    if (a == iftEnum || a == iftSet) {
        // Only ENUM to ENUM and SET to SET compare their values, case-sensitively. The first value
        // missing from the new list is named; added or reordered values aren't reported.
        if (a == b) {
            const QStringList kept = to->EnumValues().toList();
            for (const QString& v : from->EnumValues().toList())
                if (!kept.contains(v))
                    return QStringLiteral("value %1 no longer allowed").arg(v);
        }
    }
    if (isText(from) && isText(to)) {
        const QString sa = charsetOf(from, fromTable), sb = charsetOf(to, toTable);
        if (charsetLoses(sa, sb))
            return QStringLiteral("character set %1 to %2").arg(sa, sb);
    }
    return {};
}

// Returns at most one entry per column, in script order; without a master the list is empty.
QList<TSchemaNarrowing> Find(const TCustomSQLExec& list, const TCustomObjs* master)
{
    // Matched as a whole word, and only after withoutNames, so a column called `drop` or a default
    // text containing the word doesn't count.
    static const QRegularExpression readded(QStringLiteral("\\bDROP\\b"), QRegularExpression::CaseInsensitiveOption);
    QList<TSchemaNarrowing> out;
    if (!master)
        return out;
    QSet<QString> seen;
    for (const TStatement* st : list.StatSeq) {
        if (st->Disabled || st->Typ != stStatement || st->ObjType != dboField || st->Operation != odbAlter)
            continue;
        // The separator keeps table "ab" with column "c" apart from "a" with "bc". The column is
        // lowercased because MySQL compares column names without regard to case.
        const QString key = st->OwnName + QLatin1Char('\x1f') + st->ObjName.toLower();
        if (seen.contains(key))
            continue;
        const TTblData* mt = nullptr;
        for (int i = 0; i < master->Tbl.Count() && !mt; ++i)
            if (master->Tbl.Objects(i)->ObjName() == st->OwnName)
                mt = dynamic_cast<const TTblData*>(master->Tbl.Objects(i));
        // The master table holds the new definition and its RefObj the present one, which is why
        // tf and tt go to Why as `from`.
        const auto* tt = mt ? dynamic_cast<const TTblData*>(mt->RefObj()) : nullptr;
        const TFldData* mf = mt ? mt->FindField(st->ObjName) : nullptr;
        const TFldData* tf = tt ? tt->FindField(st->ObjName) : nullptr;
        // A column dropped and added again is counted among the dropped ones.
        if (!mf || !tf || readded.match(withoutNames(st->SQL())).hasMatch())
            continue;
        const QString why = Why(tf, tt, mf, mt);
        if (why.isEmpty())
            continue;
        // Marked only once a reason is found, so a skipped or harmless statement doesn't hide a
        // later narrowing of the same column.
        seen.insert(key);
        out.append({mt->ObjName(), mf->ObjName(), typeText(tf), typeText(mf), why});
    }
    return out;
}

} // namespace schemanarrowing
