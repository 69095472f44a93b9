/*
 * Generates select, insert, update and delete texts for one table, with named placeholders in
 * place of values. Insert and update derive the same names from UpdateFields, so one set of bound
 * values fits both. The where clause shared by update and delete prefixes its names with OLD_,
 * which keeps a key's old value apart from the new value of the same field.
 */
#include "designers/TableStatementGenerator.h"

#include "driver/MySQLText.h"

#include <QSet>

QString TTableStatementGenerator::PlaceholderName(const QString& field)
{
    QString out;
    out.reserve(field.size());
    // Placeholders cannot be quoted the way identifiers are, so other characters become
    // underscores: "unit price" gives unit_price.
    for (const QChar c : field)
        out += c.isLetterOrNumber() || c == u'_' || c == u'$' ? c : QChar(u'_');
    return out.isEmpty() ? QStringLiteral("_") : out;
}

QStringList TTableStatementGenerator::PlaceholderNames(const QStringList& fields, const QString& prefix)
{
    QStringList out;
    QSet<QString> used;
    for (const QString& f : fields) {
        const QString base = prefix + PlaceholderName(f);
        QString name = base;
        // Different fields can end up alike: "a b" and "a-b" give a_b and a_b_2. Lower case is
        // compared, so Id and ID are told apart too. Each field yields one name in the same order,
        // which lets callers pair names[i] with field i.
        for (int n = 2; used.contains(name.toLower()); ++n)
            name = base + QLatin1Char('_') + QString::number(n);
        used.insert(name.toLower());
        out << name;
    }
    return out;
}

QString TTableStatementGenerator::fieldRef(const QString& field) const
{
    const QString f = MySQLText::QuoteIdentifier(field);
    return QualifyFields ? MySQLText::QuoteIdentifier(Table) + QLatin1Char('.') + f : f;
}

QStringList TTableStatementGenerator::whereClause() const
{
    QStringList lines{QStringLiteral("where")};
    const QStringList names = PlaceholderNames(KeyFields, QStringLiteral("OLD_"));
    for (int i = 0; i < KeyFields.size(); ++i)
        lines << QStringLiteral("  ") + fieldRef(KeyFields[i]) + QStringLiteral(" = ") + Bind + names[i]
                     + (i + 1 < KeyFields.size() ? QStringLiteral(" and") : QString());
    return lines;
}

QStringList TTableStatementGenerator::UpdateSQL() const
{
    QStringList lines{QStringLiteral("update ") + MySQLText::QuoteIdentifier(Table), QStringLiteral("set")};
    const QStringList names = PlaceholderNames(UpdateFields);
    for (int i = 0; i < UpdateFields.size(); ++i)
        lines << QStringLiteral("  ") + fieldRef(UpdateFields[i]) + QStringLiteral(" = :") + names[i]
                     + (i + 1 < UpdateFields.size() ? QStringLiteral(",") : QString());
    return lines + whereClause();
}

QStringList TTableStatementGenerator::wrappedList(const QStringList& items)
{
    QStringList lines;
    QString line = QStringLiteral("  (");
    for (int i = 0; i < items.size(); ++i) {
        const bool last = i + 1 == items.size();
        line += items[i];
        if (!last)
            line += QStringLiteral(", ");
        // The width is tested after an item is added, so a line can run past WrapWidth. The last
        // item never causes a break, which keeps the closing bracket on its line.
        if (!last && line.size() > WrapWidth) {
            while (line.endsWith(u' '))
                line.chop(1);
            lines << line;
            line = QStringLiteral("   ");
        }
    }
    lines << line + QLatin1Char(')');
    return lines;
}

QStringList TTableStatementGenerator::InsertSQL() const
{
    QStringList fields;
    for (const QString& f : UpdateFields)
        fields << fieldRef(f);
    QStringList binds;
    for (const QString& name : PlaceholderNames(UpdateFields))
        binds << Bind + name;
    // Both lists follow the order of UpdateFields, so each placeholder lines up with its column.
    return QStringList{QStringLiteral("insert into ") + MySQLText::QuoteIdentifier(Table)} + wrappedList(fields)
        + QStringList{QStringLiteral("values")} + wrappedList(binds);
}

QStringList TTableStatementGenerator::DeleteSQL() const
{
    return QStringList{QStringLiteral("delete from ") + MySQLText::QuoteIdentifier(Table)} + whereClause();
}

QString TTableStatementGenerator::SelectSQL() const
{
    return QStringLiteral("select * from ") + MySQLText::QuoteIdentifier(Table);
}
