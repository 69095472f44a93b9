// Column type texts of the dialects other than MySQL.
#include "sync/engine/FldData.h"

namespace {

/// The expression in parentheses, unless one pair already encloses all of it.
QString enclosed(const QString& expression)
{
    // The scan looks for the point where the first parenthesis closes. In "(a + b)" that is the
    // last character, so the text comes back as it is. In "(a) + (b)" depth is back at 0 on the
    // third character, so the whole is wrapped to "((a) + (b))". Testing only the first and last
    // characters would take the second text for enclosed.
    const QString e = expression.trimmed();
    if (e.startsWith(QLatin1Char('(')) && e.endsWith(QLatin1Char(')'))) {
        int depth = 0;
        QChar quote;
        for (int i = 0; i < e.size(); ++i) {
            const QChar c = e.at(i);
            // Parentheses inside a quoted literal or identifier don't count, so a text such as "(x
            // || ')')" is still seen as one enclosed expression. A doubled quote closes and
            // reopens at once, which leaves the state right.
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
                quote = c;
            else if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')') && --depth == 0)
                return i == e.size() - 1 ? e : QLatin1Char('(') + e + QLatin1Char(')');
        }
    }
    // Reached for a text without outer parentheses, and for one whose depth never returns to 0.
    return QLatin1Char('(') + e + QLatin1Char(')');
}

bool isLargeObject(TDBFieldType type)
{
    return type == iftBlob || type == iftClob || type == iftDBClob;
}

} // namespace

QString TFldData::ArrayDef() const
{
    // ArrayBounds is empty unless a reader set dimensions, so a plain column gets no suffix.
    const QList<TDbArrayBound>& bounds = FldDialect().ArrayBounds;
    if (bounds.isEmpty())
        return QString();
    const TDatabaseType db = DatabaseType();
    if (db == dbInterBase) {
        QStringList parts;
        for (const TDbArrayBound& b : bounds)
            parts << QStringLiteral("%1:%2").arg(b.LowerBound).arg(b.UpperBound);
        return QStringLiteral(" [") + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (db == dbPostgreSQL) {
        QString s;
        for (const TDbArrayBound& b : bounds) {
            // PostgreSQL takes a size, not a pair of bounds, and a lower bound of 0 counts as 1.
            // So 0:5 and 1:5 both give "[5]", 2:5 gives "[4]", and 0:0 gives size 0, written "[]".
            const int size = b.UpperBound - (b.LowerBound != 0 ? b.LowerBound : 1) + 1;
            s += size > 0 ? QStringLiteral("[%1]").arg(size) : QStringLiteral("[]");
        }
        return s;
    }
    return QString();
}

QString TFldData::DialectTypeDef() const
{
    const TFldDialectFields& d = FldDialect();
    const TDatabaseType db = DatabaseType();
    // A function parameter has neither large-object options nor a computed form, so it leaves
    // before those are added.
    if (d.FncParameter != 0)
        return FieldTypeDef();

    // The type as a column states it.
    QString type;
    if (FieldType == iftDomain) {
        type = FieldTypeDef();
        if (db == dbOracle && d.RefToType)
            type = QStringLiteral("REF ") + type;
    } else if (db == dbSybaseASE && d.JavaLang && !d.JavaLangType.isEmpty()) {
        type = d.JavaLangType.startsWith(QLatin1String("java.")) ? d.JavaLangType.str()
                                                                 : QStringLiteral("java.lang.") + d.JavaLangType;
    } else if (db == dbMSSQL && FieldType == iftXml && !d.XmlBody.isEmpty()) {
        // XML([CONTENT | DOCUMENT] [schema.]collection)
        QString ref = d.XmlBody.str().trimmed();
        QString facet;
        // Each word carries its trailing blank, so a collection whose name merely begins with
        // CONTENT isn't taken for the keyword. "content dbo.Docs" gives the facet "CONTENT " and
        // leaves "dbo.Docs", whose parts are then quoted one by one.
        for (const char* word : {"CONTENT ", "DOCUMENT "})
            if (ref.startsWith(QLatin1String(word), Qt::CaseInsensitive)) {
                facet = QLatin1String(word);
                ref = ref.mid(facet.size()).trimmed();
            }
        QStringList parts;
        for (const QString& part : ref.split(QLatin1Char('.')))
            parts << QuoteIdent(part.trimmed());
        type = PlainTypeDef() + QLatin1Char('(') + facet + parts.join(QLatin1Char('.')) + QLatin1Char(')');
    } else {
        type = PlainTypeDef();
        if (db == dbOracle && d.RefToType)
            type = QStringLiteral("REF ") + type;
    }
    // Logged and Compact have three states: -1 was not stated and writes nothing, 0 writes the NOT
    // form, and a positive value the plain form.
    if (db == dbDB2 && isLargeObject(FieldType)) {
        if (d.Logged >= 0)
            type += d.Logged ? QStringLiteral(" LOGGED") : QStringLiteral(" NOT LOGGED");
        if (d.Compact >= 0)
            type += d.Compact ? QStringLiteral(" COMPACT") : QStringLiteral(" NOT COMPACT");
    }
    if (!Computed())
        return type;

    // From here on the column is computed. SQL Server, ASE and the default branch drop the type
    // text built above, while PostgreSQL, DB2 and SQL Anywhere put it in front of the expression.
    const QString body = enclosed(Body());
    switch (db) {
    case dbMSSQL:
        return QStringLiteral("AS ") + body + (Persisted ? QStringLiteral(" PERSISTED") : QString());
    case dbSybaseASE:
        return QStringLiteral("AS ") + body + (Persisted ? QStringLiteral(" MATERIALIZED") : QString());
    case dbPostgreSQL:
        return type + QStringLiteral(" GENERATED ALWAYS AS ") + body + QStringLiteral(" STORED");
    case dbOracle:
        // Oracle may leave the type out, so it is written only if the column states one, either as
        // a FieldType or as a NativeTypeName.
        return (FieldType == iftUnknown && NativeTypeName().isEmpty() ? QString() : type + QLatin1Char(' '))
            + QStringLiteral("GENERATED ALWAYS AS ") + body + QStringLiteral(" VIRTUAL");
    case dbDB2:
        return type + QStringLiteral(" GENERATED ALWAYS AS ") + body;
    case dbSybaseASA:
        return type + QStringLiteral(" COMPUTE ") + body;
    default:
        // InterBase and Firebird take the type from the expression.
        return QStringLiteral("COMPUTED BY ") + body;
    }
}
