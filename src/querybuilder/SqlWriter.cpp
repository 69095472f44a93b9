/*
 * Turns a query model into SELECT text by recursion: writeSelect builds the clauses in order and
 * calls itself for each union member, and sourceText calls it again for each derived table.
 * fromClause hands the links it does not write as joins back through linkConditions, and
 * writeSelect puts them into WHERE, so FROM has to be built first. Criteria of columns without an
 * aggregate go to WHERE, the others to HAVING. The syntax is the sole state kept between calls and
 * decides quoting, join form and the row limit clause.
 */
#include "querybuilder/SqlWriter.h"

#include <QRegularExpression>
#include <algorithm>
#include <climits>

namespace qb {

namespace {

QString pad(int indent)
{
    return QString(indent, QLatin1Char(' '));
}

} // namespace

// Tests the beginning alone, so "<=" and ">=" match through "<" and ">". The word boundary keeps a
// value such as island or inner from being taken for IS or IN.
bool SqlWriter::startsWithOperator(const QString& criterion)
{
    static const QRegularExpression re(QStringLiteral(
        "^\\s*(=|<|>|!=|<>|(NOT|LIKE|IN|IS|BETWEEN|REGEXP|RLIKE|SOUNDS)\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(criterion).hasMatch();
}

// A blank criterion would leave "expr = " with nothing behind it; writeSelect skips blank cells
// before it calls this.
QString SqlWriter::condition(const QString& expression, const QString& criterion)
{
    const QString c = criterion.trimmed();
    if (startsWithOperator(c))
        return expression + QLatin1Char(' ') + c;
    return expression + QStringLiteral(" = ") + c;
}

// A source index outside the query's sources marks a free expression, which is written as typed.
// The star stays unquoted, since in quotes it would name a column called *.
QString SqlWriter::columnExpression(const Query& query, const Column& column) const
{
    if (column.source < 0 || column.source >= int(query.sources.size()))
        return column.expression;
    const QString field = column.field == QLatin1String("*") ? column.field : m_syntax.quote(column.field);
    if (!column.qualified)
        return field;
    return m_syntax.quote(query.sources[size_t(column.source)].refName()) + QLatin1Char('.') + field;
}

// Wraps the plain expression in the aggregate: SUM on the qualified field price of source o gives
// SUM(`o`.`price`) in MySQL.
QString SqlWriter::outputExpression(const Query& query, const Column& column) const
{
    const QString e = columnExpression(query, column);
    if (column.aggregate.isEmpty())
        return e;
    return column.aggregate + QLatin1Char('(') + e + QLatin1Char(')');
}

// The index must be valid, as it is not checked here. A derived table is written with its own
// ORDER BY and limit, four columns deeper than the surrounding SELECT.
QString SqlWriter::sourceText(const Query& query, int index, int indent) const
{
    const Source& s = query.sources[size_t(index)];
    QString text;
    if (s.derived >= 0 && s.derived < int(query.subqueries.size())) {
        text = QStringLiteral("(\n") + writeSelect(query.subqueries[size_t(s.derived)], indent + 4, true)
            + QLatin1Char('\n') + pad(indent + 2) + QLatin1Char(')');
    } else {
        if (!s.database.isEmpty())
            text = m_syntax.quote(s.database) + QLatin1Char('.');
        text += m_syntax.quote(s.name);
    }
    if (!s.alias.isEmpty())
        text += QStringLiteral(" AS ") + m_syntax.quote(s.alias);
    return text;
}

// Grows one join chain from each source not yet placed, until no joinable link leads out of it.
// Sources without such a link become separate items divided by commas. A chain takes in everything
// it can reach, so a later one never links back into an earlier one.
QString SqlWriter::fromClause(const Query& query, int indent, QStringList& linkConditions) const
{
    const int n = int(query.sources.size());
    std::vector<bool> placed(size_t(n), false);
    // Outer links stay joins even in ANSI 89, because a plain equality in WHERE would drop the
    // unmatched rows.
    const auto joinable = [this](const Link& l) {
        return m_syntax.joinSyntax() || l.kind != JoinKind::Inner;
    };
    const auto linkText = [&](const Link& l) {
        const Source& a = query.sources[size_t(l.left)];
        const Source& b = query.sources[size_t(l.right)];
        return m_syntax.quote(a.refName()) + QLatin1Char('.') + m_syntax.quote(l.leftColumn) + QStringLiteral(" = ")
            + m_syntax.quote(b.refName()) + QLatin1Char('.') + m_syntax.quote(l.rightColumn);
    };
    // Must be tested before linkText or placed is used with a link, as those index without a
    // check. A link from a source to itself is left out as well.
    const auto valid = [n](const Link& l) {
        return l.left >= 0 && l.left < n && l.right >= 0 && l.right < n && l.left != l.right;
    };
    QStringList items;
    for (int first = 0; first < n; ++first) {
        if (placed[size_t(first)])
            continue;
        placed[size_t(first)] = true;
        QString item = sourceText(query, first, indent);
        for (;;) {
            int next = -1;
            // Takes the lowest unplaced source linked to a placed one, then searches again from 0,
            // since each placement can open the way to an earlier source. With links 0-2 and 1-2
            // the order becomes 0, 2, 1.
            for (int j = 0; j < n && next < 0; ++j) {
                if (placed[size_t(j)])
                    continue;
                for (const Link& l : query.links) {
                    if (!valid(l) || !joinable(l))
                        continue;
                    if ((l.left == j && placed[size_t(l.right)]) || (l.right == j && placed[size_t(l.left)])) {
                        next = j;
                        break;
                    }
                }
            }
            if (next < 0)
                break;
            QString word;
            QStringList on;
            // Gathers all links between the new source and those already placed into one ON; the
            // first of them decides the join word.
            for (const Link& l : query.links) {
                if (!valid(l) || !joinable(l))
                    continue;
                const bool joinsNext = (l.left == next && placed[size_t(l.right)]) || (l.right == next && placed[size_t(l.left)]);
                if (!joinsNext)
                    continue;
                if (word.isEmpty()) {
                    // The word depends on which end of the link is written last. For a Left link
                    // from a to b, adding b gives LEFT OUTER JOIN b; if b was placed first, adding
                    // a gives RIGHT OUTER JOIN a, so the rows of a are still all kept.
                    if (l.kind == JoinKind::Inner)
                        word = QStringLiteral("INNER JOIN");
                    else if ((l.kind == JoinKind::Left) == (l.right == next))
                        word = QStringLiteral("LEFT OUTER JOIN");
                    else
                        word = QStringLiteral("RIGHT OUTER JOIN");
                }
                on << linkText(l);
            }
            placed[size_t(next)] = true;
            item += QLatin1Char('\n') + pad(indent + 2) + word + QLatin1Char(' ') + sourceText(query, next, indent + 2)
                + QStringLiteral(" ON ") + on.join(QStringLiteral(" AND "));
        }
        items << item;
    }
    for (const Link& l : query.links)
        if (valid(l) && !joinable(l))
            linkConditions << linkText(l);
    return items.join(QStringLiteral(",\n") + pad(indent + 2));
}

// Union members are written with withOrder false: ORDER BY and the limit belong to the whole union
// and come once, from the outer query, after the last member.
QString SqlWriter::writeSelect(const Query& query, int indent, bool withOrder) const
{
    const QString p = pad(indent);
    QStringList out;
    QStringList select;
    for (const Column& c : query.columns) {
        if (!c.output)
            continue;
        QString item = outputExpression(query, c);
        if (item.trimmed().isEmpty())
            continue;
        if (!c.alias.isEmpty())
            item += QStringLiteral(" AS ") + m_syntax.quote(c.alias);
        select << item;
    }
    if (select.isEmpty())
        select << QStringLiteral("*");
    out << p + QStringLiteral("SELECT ") + (query.distinct ? QStringLiteral("DISTINCT ") : QString())
            + select.join(QStringLiteral(",\n") + p + QStringLiteral("  "));

    QStringList linkConditions;
    if (!query.sources.empty())
        out << p + QStringLiteral("FROM ") + fromClause(query, indent, linkConditions);

    // Criteria rows: conditions of one row are joined by AND, the rows by OR.
    const int rows = query.criteriaRows();
    // Builds one text per criteria row from the columns with or without an aggregate. With "> 1"
    // and "5" under a and "2" beside the first under b, the rows are "a > 1 AND b = 2" and "a =
    // 5".
    const auto criteriaText = [&](bool aggregates) {
        QStringList rowTexts;
        for (int r = 0; r < rows; ++r) {
            QStringList conds;
            for (const Column& c : query.columns) {
                if (c.aggregate.isEmpty() == aggregates)
                    continue;
                if (r < c.criteria.size() && !c.criteria[r].trimmed().isEmpty())
                    conds << condition(outputExpression(query, c), c.criteria[r]);
            }
            if (!conds.isEmpty())
                rowTexts << conds.join(QStringLiteral(" AND "));
        }
        // The test looks at the text, so a lone BETWEEN 1 AND 5 gets parentheses too, which does
        // not change its meaning.
        if (rowTexts.size() > 1)
            for (QString& t : rowTexts)
                if (t.contains(QStringLiteral(" AND ")))
                    t = QLatin1Char('(') + t + QLatin1Char(')');
        return rowTexts;
    };
    QStringList where = criteriaText(false);
    if (!linkConditions.isEmpty()) {
        // AND binds tighter than OR: without the outer parentheses the link conditions would hold
        // for the first row alone.
        QString w = where.join(QStringLiteral(" OR "));
        if (where.size() > 1)
            w = QLatin1Char('(') + w + QLatin1Char(')');
        where = linkConditions;
        if (!w.isEmpty())
            where << w;
        out << p + QStringLiteral("WHERE ") + where.join(QStringLiteral(" AND "));
    } else if (!where.isEmpty()) {
        out << p + QStringLiteral("WHERE ") + where.join(QStringLiteral(" OR "));
    }

    QStringList group;
    for (const Column& c : query.columns)
        if (c.grouping)
            group << columnExpression(query, c);
    if (!group.isEmpty())
        out << p + QStringLiteral("GROUP BY ") + group.join(QStringLiteral(", "));
    const QStringList having = criteriaText(true);
    if (!having.isEmpty())
        out << p + QStringLiteral("HAVING ") + having.join(QStringLiteral(" OR "));

    QString text = out.join(QLatin1Char('\n'));
    for (size_t i = 0; i < query.unions.size(); ++i) {
        // A member without an entry in unionAll is joined by plain UNION.
        const bool all = qsizetype(i) < query.unionAll.size() && query.unionAll[qsizetype(i)];
        text += QLatin1Char('\n') + p + (all ? QStringLiteral("UNION ALL") : QStringLiteral("UNION")) + QLatin1Char('\n')
            + writeSelect(query.unions[i], indent, false);
    }
    if (!withOrder)
        return text;

    std::vector<const Column*> sorted;
    for (const Column& c : query.columns)
        if (c.sort != SortType::None)
            sorted.push_back(&c);
    // Columns with no positive sortOrder go last, and the stable sort keeps equal ones in grid
    // order: orders 2, 0, 1 give the third, first, second column.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Column* a, const Column* b) {
        const int x = a->sortOrder > 0 ? a->sortOrder : INT_MAX;
        const int y = b->sortOrder > 0 ? b->sortOrder : INT_MAX;
        return x < y;
    });
    QStringList order;
    for (const Column* c : sorted) {
        QString e;
        // After a union, ORDER BY refers to result columns, so the field is written without its
        // source.
        if (!c->alias.isEmpty() && c->output)
            e = m_syntax.quote(c->alias);
        else if (!query.unions.empty() && c->source >= 0)
            e = m_syntax.quote(c->field);
        else
            e = outputExpression(query, *c);
        if (c->sort == SortType::Desc)
            e += QStringLiteral(" DESC");
        order << e;
    }
    if (!order.isEmpty())
        text += QLatin1Char('\n') + p + QStringLiteral("ORDER BY ") + order.join(QStringLiteral(", "));
    if (!query.limit.isEmpty() || !query.offset.isEmpty()) {
        if (m_syntax.kind() == SqlSyntax::Ansi2003) {
            if (!query.offset.isEmpty())
                text += QLatin1Char('\n') + p + QStringLiteral("OFFSET ") + query.offset + QStringLiteral(" ROWS");
            if (!query.limit.isEmpty())
                text += QLatin1Char('\n') + p + QStringLiteral("FETCH FIRST ") + query.limit + QStringLiteral(" ROWS ONLY");
        } else if (query.offset.isEmpty()) {
            text += QLatin1Char('\n') + p + QStringLiteral("LIMIT ") + query.limit;
        } else if (query.limitComma || query.limit.isEmpty()) {
            // MySQL has no offset without a count, so the largest unsigned 64-bit number stands
            // for "all remaining rows".
            const QString count = query.limit.isEmpty() ? QStringLiteral("18446744073709551615") : query.limit;
            text += QLatin1Char('\n') + p + QStringLiteral("LIMIT ") + query.offset + QStringLiteral(", ") + count;
        } else {
            text += QLatin1Char('\n') + p + QStringLiteral("LIMIT ") + query.limit + QStringLiteral(" OFFSET ") + query.offset;
        }
    }
    return text;
}

QString SqlWriter::write(const Query& query) const
{
    // Nested queries go straight to writeSelect, so this test covers the outermost query alone.
    if (query.isEmpty())
        return QString();
    return writeSelect(query, 0, true);
}

} // namespace qb
