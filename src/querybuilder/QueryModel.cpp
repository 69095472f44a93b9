/*
 * Keeps the index-linked lists of a query consistent while objects, grid rows and joins come and
 * go. Links and rows refer to objects by position, and objects refer to derived tables by
 * position, so a removal has to renumber whatever follows it. An index handed out by an addition
 * therefore holds only until something before it in the same list is removed. Name lookups ignore
 * case.
 */
#include "querybuilder/QueryModel.h"

namespace qb {

// The comparison uses refName, so an alias counts as taken too. With orders and orders1 on the
// canvas, another orders finds its name taken, tries orders1, finds that used as well and becomes
// orders2.
int Query::addSource(const QString& database, const QString& name, const QStringList& cols)
{
    Source s;
    s.database = database;
    s.name = name;
    s.columns = cols;
    bool taken = false;
    for (const Source& o : sources)
        if (o.refName().compare(name, Qt::CaseInsensitive) == 0)
            taken = true;
    if (taken) {
        for (int n = 1;; ++n) {
            const QString alias = name + QString::number(n);
            bool used = false;
            for (const Source& o : sources)
                if (o.refName().compare(alias, Qt::CaseInsensitive) == 0)
                    used = true;
            if (!used) {
                s.alias = alias;
                break;
            }
        }
    }
    sources.push_back(s);
    return int(sources.size()) - 1;
}

void Query::removeSource(int index)
{
    if (index < 0 || index >= int(sources.size()))
        return;
    const int derived = sources[size_t(index)].derived;
    sources.erase(sources.begin() + index);
    const auto shift = [index](int& i) {
        if (i > index)
            --i;
    };
    // Walking backwards lets an entry be erased without skipping its neighbour. When object 1
    // goes, a link between 0 and 2 becomes a link between 0 and 1.
    for (size_t i = links.size(); i-- > 0;) {
        if (links[i].left == index || links[i].right == index) {
            links.erase(links.begin() + qsizetype(i));
            continue;
        }
        shift(links[i].left);
        shift(links[i].right);
    }
    for (size_t i = columns.size(); i-- > 0;) {
        if (columns[i].source == index) {
            columns.erase(columns.begin() + qsizetype(i));
            continue;
        }
        shift(columns[i].source);
    }
    // Derived table numbers close up in the same way. Ordinary objects hold -1, which is never
    // above the removed number, so they stay as they are.
    if (derived >= 0 && derived < int(subqueries.size())) {
        subqueries.erase(subqueries.begin() + derived);
        for (Source& s : sources)
            if (s.derived > derived)
                --s.derived;
    }
}

int Query::findColumn(int source, const QString& field) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].source == source && columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void Query::setColumnChecked(int source, const QString& field, bool checked)
{
    const int row = findColumn(source, field);
    if (checked) {
        // Ticking a hidden row only shows it again, so its sort, grouping and criteria survive.
        if (row >= 0) {
            columns[size_t(row)].output = true;
            return;
        }
        Column c;
        c.source = source;
        c.field = field;
        columns.push_back(c);
        return;
    }
    if (row < 0)
        return;
    Column& c = columns[size_t(row)];
    // A row that still sorts, groups or filters stays, hidden from the output.
    bool used = c.sort != SortType::None || c.grouping;
    for (const QString& k : c.criteria)
        used = used || !k.trimmed().isEmpty();
    if (used)
        c.output = false;
    else
        columns.erase(columns.begin() + row);
}

int Query::addLink(const Link& link)
{
    for (size_t i = 0; i < links.size(); ++i) {
        const Link& l = links[i];
        const bool same = l.left == link.left && l.right == link.right
            && l.leftColumn.compare(link.leftColumn, Qt::CaseInsensitive) == 0
            && l.rightColumn.compare(link.rightColumn, Qt::CaseInsensitive) == 0;
        // The same pair drawn the other way round also counts as a duplicate. The index of the
        // existing link is returned and its kind stays unchanged, whatever kind the new link
        // carries.
        const bool mirrored = l.left == link.right && l.right == link.left
            && l.leftColumn.compare(link.rightColumn, Qt::CaseInsensitive) == 0
            && l.rightColumn.compare(link.leftColumn, Qt::CaseInsensitive) == 0;
        if (same || mirrored)
            return int(i);
    }
    links.push_back(link);
    return int(links.size()) - 1;
}

int Query::criteriaRows() const
{
    int rows = 1;
    for (const Column& c : columns)
        rows = qMax(rows, int(c.criteria.size()));
    return rows;
}

QStringList aggregateFunctions()
{
    return {QString(), QStringLiteral("AVG"), QStringLiteral("COUNT"), QStringLiteral("MAX"),
            QStringLiteral("MIN"), QStringLiteral("SUM"), QStringLiteral("GROUP_CONCAT")};
}

} // namespace qb
