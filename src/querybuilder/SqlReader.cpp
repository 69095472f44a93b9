/*
 * Turns the text of a SELECT into a Query, or gives a reason why it cannot. The text is parsed
 * into a tree, and a Reading walks that tree, mapping nodes back to tokens so that names and
 * expressions are cut from the text as typed. FROM is read before everything else, because column
 * references resolve against the objects found there. A construct without a place in the model
 * throws Unsupported from any depth, and read turns that into an error message. The result is then
 * written back to SQL and compared token by token, and the caller's Query is replaced only when
 * both agree.
 */
#include "querybuilder/SqlReader.h"

#include "formatter/parser/PLSQLParser.h"
#include "formatter/printer/Printer.h"
#include "formatter/scanner/LexxerScanner.h"
#include "formatter/scanner/YDataHolder.h"
#include "formatter/scanner/YList.h"
#include "querybuilder/SqlWriter.h"

#include <QHash>
#include <algorithm>
#include <vector>

namespace qb {

namespace {

// A range of characters with an exclusive end, so end - start is the length.
struct Token {
    qsizetype start = 0, end = 0;
};

/// Refusal of a construct the model cannot show.
struct Unsupported {
    QString reason;
};

// Throwing lets the nested readers stop at any depth without passing a status back. The
// half-filled Query is simply dropped on the way out.
[[noreturn]] void refuse(const QString& reason)
{
    throw Unsupported{reason};
}

std::vector<Token> scanTokens(const QString& text)
{
    std::vector<Token> tokens;
    TLexxerScanner scanner(text);
    for (;;) {
        const int t = scanner.yylex();
        if (t <= 0)
            break;
        // Tokens of zero length are left out, so later code may look at the first character of a
        // token without checking for an empty one.
        if (scanner.tokenEnd() > scanner.tokenStart())
            tokens.push_back({scanner.tokenStart(), scanner.tokenEnd()});
    }
    return tokens;
}

// Token indexes, with both ends included, unlike the character range of Token. A first of -1 means
// that no token was found.
struct Span {
    int first = -1, last = -1;
    bool valid() const { return first >= 0; }
};

const QStringList& aggregateNames()
{
    static const QStringList names = [] {
        QStringList n = aggregateFunctions();
        // The list offered by the grid contains an empty entry for no aggregate. It is removed
        // here so that an empty function name can never match.
        n.removeAll(QString());
        return n;
    }();
    return names;
}

/// One read: the source, its tokens and the tree.
class Reading {
public:
    Reading(const QString& source, const QString& parsed, const SqlSyntax& syntax)
        : m_source(source), m_parsed(parsed), m_syntax(syntax)
    {
        // The tokens come from the text as typed, while the tree refers to the parsed text.
        // Offsets agree because the two have the same length and differ only in quote characters.
        const std::vector<Token> t = scanTokens(source);
        m_tokens = t;
        for (int i = 0; i < int(m_tokens.size()); ++i)
            m_byStart.insert(m_tokens[size_t(i)].start, i);
    }

    Query readStatement(const YDataHolder* root)
    {
        const YDataHolder* select = nullptr;
        if (root && root->name == QLatin1String("select_expression"))
            select = root;
        for (int i = 0; root && i < root->childCount(); ++i) {
            const YDataHolder* c = root->child(i);
            if (!c || c->name == QLatin1String("empty"))
                continue;
            // Once a SELECT has been found, any further node that is not empty is refused, so a
            // second statement is not dropped silently.
            if (select || c->name != QLatin1String("select_expression"))
                refuse(QStringLiteral("Only a single SELECT statement can be shown."));
            select = c;
        }
        if (!select)
            refuse(QStringLiteral("Only a single SELECT statement can be shown."));
        Query q;
        readSelect(select, q, true);
        return q;
    }

private:
    // --- spans and texts -----------------------------------------------------------------------
    int tokenOf(const YDataHolder* n) const
    {
        if (n->yyString.isEmpty())
            return -1;
        // The text of a node is expected to point into the characters of the parsed text, so the
        // pointer difference is its offset. This holds only while m_parsed shares its buffer with
        // the text given to the parser; changing m_parsed would detach it and lose every position.
        // Text that lies elsewhere gives -1.
        const QChar* p = n->yyString.constData();
        const QChar* base = m_parsed.constData();
        if (p < base || p >= base + m_parsed.size())
            return -1;
        return m_byStart.value(p - base, -1);
    }

    void collect(const YDataHolder* n, Span& s) const
    {
        if (!n || n->name == QLatin1String("empty"))
            return;
        const int t = tokenOf(n);
        if (t >= 0) {
            // Takes the lowest and highest token of the whole subtree, because the order of
            // children need not be the order of the text.
            s.first = s.first < 0 ? t : qMin(s.first, t);
            s.last = qMax(s.last, t);
        }
        for (int i = 0; i < n->childCount(); ++i)
            collect(n->child(i), s);
    }

    bool isToken(int i, QChar c) const
    {
        // Only a token of exactly one character can match, so a parenthesis inside a string
        // literal is not counted.
        const Token& t = m_tokens[size_t(i)];
        return t.end - t.start == 1 && m_source[t.start] == c;
    }

    /// The tokens of a node, widened to the parentheses the tree leaves out.
    Span span(const YDataHolder* n) const
    {
        Span s;
        collect(n, s);
        if (!s.valid())
            return s;
        // Counts unbalanced parentheses inside the range. For (a + b) * c with the first
        // parenthesis missing from the tree, the range starts at a, the closing one takes depth to
        // -1, and low becomes -1, so one opening parenthesis is needed on the left.
        int depth = 0, low = 0;
        for (int i = s.first; i <= s.last; ++i) {
            if (isToken(i, QLatin1Char('(')))
                ++depth;
            else if (isToken(i, QLatin1Char(')')))
                low = qMin(low, --depth);
        }
        for (int k = 0; k < -low && s.first > 0 && isToken(s.first - 1, QLatin1Char('(')); ++k)
            --s.first;
        // Adds back the parentheses opened on the left, so depth is now the number still open. For
        // a * (b + c) ending at c it is 1, and the loop takes in the closing parenthesis that
        // follows.
        depth -= low;
        while (depth > 0 && s.last + 1 < int(m_tokens.size()) && isToken(s.last + 1, QLatin1Char(')'))) {
            ++s.last;
            --depth;
        }
        return s;
    }

    QString text(const Span& s) const
    {
        if (!s.valid())
            return QString();
        // Cuts one continuous piece, so spacing and quotes between the first and last token stay
        // exactly as typed.
        const qsizetype a = m_tokens[size_t(s.first)].start, b = m_tokens[size_t(s.last)].end;
        return m_source.mid(a, b - a);
    }

    QString text(const YDataHolder* n) const { return text(span(n)); }

    /// A name as written, without its quotes.
    QString unquote(const QString& t) const
    {
        // A doubled quote inside the name stands for a single one, so `a``b` becomes a`b. Text in
        // single quotes is returned unchanged, since it is a string and not a name.
        if (t.size() >= 2 && (t.front() == QLatin1Char('`') || t.front() == QLatin1Char('"')) && t.back() == t.front()) {
            QString inner = t.mid(1, t.size() - 2);
            inner.replace(QString(2, t.front()), QString(t.front()));
            return inner;
        }
        return t;
    }

    // A null node gives false, so callers can test a child without checking it first.
    static bool is(const YDataHolder* n, const char* name) { return n && n->name == QLatin1String(name); }

    /// The children of a list node in text order (lists are built from the right).
    std::vector<const YDataHolder*> ordered(const YDataHolder* list) const
    {
        std::vector<std::pair<int, const YDataHolder*>> items;
        for (int i = 0; list && i < list->childCount(); ++i) {
            const YDataHolder* c = list->child(i);
            if (!c || is(c, "empty"))
                continue;
            // Sorting uses the first token of each child. A child without tokens has -1 and moves
            // to the front, and the stable sort keeps equal positions in their given order.
            items.push_back({span(c).first, c});
        }
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<const YDataHolder*> out;
        for (const auto& i : items)
            out.push_back(i.second);
        return out;
    }

    // --- FROM ----------------------------------------------------------------------------------
    int readSimpleSource(const YDataHolder* n, Query& q)
    {
        Source s;
        const YDataHolder* spec = n;
        // A sequence pairs the object with its alias. Without one the node is the object itself,
        // and the alias stays empty.
        if (is(n, "sequence")) {
            if (n->childCount() != 2)
                refuse(QStringLiteral("This FROM item cannot be shown."));
            spec = n->child(0);
            const YDataHolder* alias = n->child(1);
            s.alias = unquote(text(is(alias, "alias") ? alias->child(0) : alias));
        }
        if (is(spec, "identifier")) {
            s.name = unquote(text(spec));
        } else if (is(spec, "list_dot") && spec->childCount() == 2 && is(spec->child(0), "identifier")
                   && is(spec->child(1), "identifier")) {
            s.database = unquote(text(spec->child(0)));
            // Only a table name or database.table is accepted here; longer dotted names fall
            // through to the refusal below.
            s.name = unquote(text(spec->child(1)));
        } else if (is(spec, "parens") && spec->childCount() == 1 && is(spec->child(0), "select_expression")
                   && !s.alias.isEmpty()) {
            if (!m_syntax.derivedTables())
                refuse(QStringLiteral("Derived tables need a newer server."));
            Query sub;
            // The inner SELECT is read into a Query of its own with top set, so it may have its
            // own ORDER BY and LIMIT. Its names resolve against its own objects only.
            readSelect(spec->child(0), sub, true);
            q.subqueries.push_back(sub);
            s.derived = int(q.subqueries.size()) - 1;
            // The box of a derived table shows the names its output columns have from outside: the
            // alias when there is one, else the field, else the expression text. SELECT id, a + 1
            // AS n gives id and n.
            for (const Column& c : sub.columns)
                if (c.output)
                    s.columns << (c.alias.isEmpty() ? (c.source >= 0 ? c.field : c.expression) : c.alias);
        } else {
            refuse(QStringLiteral("This FROM item cannot be shown."));
        }
        q.sources.push_back(s);
        return int(q.sources.size()) - 1;
    }

    /// A column reference "alias.column" of an object of the query: its index, or -1.
    int sourceOf(const Query& q, const QString& qualifier) const
    {
        int found = -1;
        for (size_t i = 0; i < q.sources.size(); ++i)
            if (q.sources[i].refName().compare(qualifier, Qt::CaseInsensitive) == 0) {
                // Two objects with the same reference name make the qualifier ambiguous, so
                // neither is chosen. This happens with db1.t and db2.t when neither has an alias.
                if (found >= 0)
                    return -1;
                found = int(i);
            }
        return found;
    }

    bool columnRef(const Query& q, const YDataHolder* n, int& source, QString& field, bool& qualified) const
    {
        if (is(n, "identifier")) {
            // A bare name can be assigned to an object only when there is a single one. With more,
            // the catalogue would be needed to tell them apart, so callers outside joins keep the
            // name as an expression.
            if (q.sources.size() != 1)
                return false;
            source = 0;
            field = unquote(text(n));
            qualified = false;
            return true;
        }
        if (is(n, "list_dot") && n->childCount() == 2 && is(n->child(0), "identifier")
            && (is(n->child(1), "identifier") || is(n->child(1), "asterisk"))) {
            source = sourceOf(q, unquote(text(n->child(0))));
            if (source < 0)
                return false;
            field = is(n->child(1), "asterisk") ? QStringLiteral("*") : unquote(text(n->child(1)));
            // Remembering whether the qualifier was typed matters for the final comparison:
            // writing t.id where the text had id would add tokens.
            qualified = true;
            return true;
        }
        return false;
    }

    void readJoin(const YDataHolder* n, Query& q)
    {
        const int before = int(q.sources.size());
        const QString words = text(n->child(0)).toUpper();
        // The joined object is added before its ON condition is read, because the condition refers
        // to it by name.
        const int target = readSimpleSource(n->child(1), q);
        JoinKind kind = JoinKind::Inner;
        if (words.contains(QLatin1String("LEFT")))
            kind = JoinKind::Left;
        else if (words.contains(QLatin1String("RIGHT")))
            kind = JoinKind::Right;
        else if (words.contains(QLatin1String("CROSS")) || words.contains(QLatin1String("NATURAL"))
                 || words.contains(QLatin1String("STRAIGHT")))
            refuse(QStringLiteral("This join cannot be shown."));
        const YDataHolder* cond = n->childCount() > 2 ? n->child(2) : nullptr;
        if (!is(cond, "join_on") || cond->childCount() != 1 || !is(cond->child(0), "list_or")
            || ordered(cond->child(0)).size() != 1)
            refuse(QStringLiteral("Only joins on equal columns can be shown."));
        // The condition must be a single alternative, so an OR in ON is refused. Its AND terms
        // each become a link of their own: a.x = b.x AND a.y = b.y gives two links of the same
        // kind.
        const YDataHolder* andList = ordered(cond->child(0)).front();
        std::vector<const YDataHolder*> parts = is(andList, "list_and") ? ordered(andList)
                                                                         : std::vector<const YDataHolder*>{andList};
        for (const YDataHolder* p : parts) {
            if (!is(p, "sequence") || p->childCount() != 3 || text(p->child(1)) != QLatin1String("="))
                refuse(QStringLiteral("Only joins on equal columns can be shown."));
            Link l;
            bool qa = false, qb2 = false;
            // Both sides must be qualified columns of different objects, and one side must be the
            // object being joined. Anything else, such as a comparison with a constant, has no
            // place in a Link.
            if (!columnRef(q, p->child(0), l.left, l.leftColumn, qa) || !columnRef(q, p->child(2), l.right, l.rightColumn, qb2)
                || !qa || !qb2 || l.left == l.right || (l.left != target && l.right != target)
                || qMax(l.left, l.right) >= int(q.sources.size()) || l.leftColumn == QLatin1String("*")
                || l.rightColumn == QLatin1String("*"))
                refuse(QStringLiteral("Only joins on equal columns can be shown."));
            const int other = l.left == target ? l.right : l.left;
            if (other >= before && other != target)
                refuse(QStringLiteral("Only joins on equal columns can be shown."));
            if (kind == JoinKind::Inner)
                l.kind = JoinKind::Inner;
            else {
                // The kind is stored relative to the sides of the link, not to the order of the
                // FROM list. In a LEFT JOIN b ON b.id = a.id, b is the target and also the left
                // side, so the preserved object a is on the right and the link becomes Right.
                const int preserved = kind == JoinKind::Left ? other : target;
                l.kind = preserved == l.left ? JoinKind::Left : JoinKind::Right;
            }
            q.links.push_back(l);
        }
    }

    void readFromItem(const YDataHolder* n, Query& q)
    {
        if (is(n, "joined_table") && n->childCount() == 2) {
            // The left operand is read first, so objects are numbered in text order. For a JOIN b
            // JOIN c the recursion reaches a, then adds b and then c as 0, 1 and 2, and each
            // condition sees only the objects up to its own.
            readFromItem(n->child(0), q);
            if (!is(n->child(1), "join_clause") || n->child(1)->childCount() < 2)
                refuse(QStringLiteral("This join cannot be shown."));
            readJoin(n->child(1), q);
            return;
        }
        readSimpleSource(n, q);
    }

    // --- conditions ----------------------------------------------------------------------------
    /// The grid row for an expression: an existing one of the same text, else a hidden new one.
    Column& columnFor(Query& q, const YDataHolder* n, const QString& aggregate = QString())
    {
        int source = -1;
        QString field;
        bool qualified = true;
        const bool ref = columnRef(q, n, source, field, qualified);
        const QString t = text(n);
        // Rows with different aggregates stay apart, so a condition on SUM(x) does not land on the
        // row that shows x. A qualified and a bare spelling of a column are also kept apart, so
        // each can be written as it was typed.
        for (Column& c : q.columns) {
            if (c.aggregate.compare(aggregate, Qt::CaseInsensitive) != 0)
                continue;
            if (ref ? (c.source == source && c.field.compare(field, Qt::CaseInsensitive) == 0 && c.qualified == qualified)
                    : (c.source < 0 && c.expression == t))
                return c;
        }
        Column c;
        c.output = false;
        c.aggregate = aggregate;
        if (ref) {
            c.source = source;
            c.field = field;
            c.qualified = qualified;
        } else {
            c.expression = t;
        }
        // The returned reference points into the vector, so it is good only until the next row is
        // added. Callers finish with one row before asking for another.
        q.columns.push_back(c);
        return q.columns.back();
    }

    /// Splits an expression into its aggregate (when it is one) and its argument.
    const YDataHolder* aggregateOf(const YDataHolder* n, QString& aggregate, bool& star) const
    {
        star = false;
        aggregate.clear();
        if ((is(n, "function_call") || is(n, "function_call_asterisk")) && n->childCount() >= 1) {
            const QString name = text(n->child(0)).toUpper();
            // Functions outside the grid's list return the whole node with an empty aggregate, so
            // the call is kept as plain expression text.
            if (!aggregateNames().contains(name))
                return n;
            if (is(n, "function_call_asterisk")) {
                if (name != QLatin1String("COUNT"))
                    return n;
                aggregate = name;
                star = true;
                return nullptr;
            }
            // The aggregate is split off only when the call has one argument. SUM(x) gives SUM and
            // x, while a call with two arguments stays a single expression.
            if (n->childCount() == 2 && is(n->child(1), "list_comma") && ordered(n->child(1)).size() == 1) {
                aggregate = name;
                return ordered(n->child(1)).front();
            }
        }
        return n;
    }

    Column& columnForExpression(Query& q, const YDataHolder* n)
    {
        QString aggregate;
        bool star = false;
        const YDataHolder* arg = aggregateOf(n, aggregate, star);
        // COUNT(*) has no argument node to look up, so its row is found by the expression *
        // together with the aggregate.
        if (star) {
            for (Column& c : q.columns)
                if (c.source < 0 && c.expression == QLatin1String("*") && c.aggregate == aggregate)
                    return c;
            Column c;
            c.output = false;
            c.aggregate = aggregate;
            c.expression = QStringLiteral("*");
            q.columns.push_back(c);
            return q.columns.back();
        }
        return columnFor(q, arg, aggregate);
    }

    void readCriteria(const YDataHolder* listOr, Query& q, bool having)
    {
        if (!is(listOr, "list_or"))
            refuse(QStringLiteral("This condition cannot be shown."));
        const std::vector<const YDataHolder*> rows = ordered(listOr);
        // HAVING conditions are placed below the WHERE rows, so WHERE has to be read first. After
        // two WHERE alternatives HAVING starts at index 2; without a WHERE it starts at 1, because
        // criteriaRows never returns less than 1.
        const int base = having ? q.criteriaRows() : 0;
        int rowIndex = 0;
        for (const YDataHolder* row : rows) {
            // Each OR alternative fills one criteria row, and its AND terms go to different
            // columns of that row. WHERE a > 1 AND b < 2 OR c = 3 puts conditions on a and b in
            // row 0 and the one on c in row 1.
            std::vector<const YDataHolder*> conds = is(row, "list_and") ? ordered(row)
                                                                        : std::vector<const YDataHolder*>{row};
            // A parenthesised row of several conditions, as the writer puts it.
            if (conds.size() == 1 && is(conds[0], "parens") && conds[0]->childCount() == 1 && rows.size() > 1
                && is(conds[0]->child(0), "list_or") && ordered(conds[0]->child(0)).size() == 1) {
                // Parentheses are opened only when there are several rows. Around a lone condition
                // they stay in place, and the check of node names below refuses them.
                const YDataHolder* inner = ordered(conds[0]->child(0)).front();
                conds = is(inner, "list_and") ? ordered(inner) : std::vector<const YDataHolder*>{inner};
            }
            for (const YDataHolder* c : conds) {
                static const QStringList predicates = {
                    QStringLiteral("sequence"), QStringLiteral("logical_factor_like"), QStringLiteral("logical_factor_in"),
                    QStringLiteral("logical_factor_is_null"), QStringLiteral("logical_factor_between"),
                    QStringLiteral("logical_factor_regexp")};
                if (!c || !predicates.contains(c->name) || c->childCount() < 2)
                    refuse(QStringLiteral("This condition cannot be shown."));
                if (is(c, "sequence") && (c->childCount() != 3 || !is(c->child(1), "relation_op")))
                    refuse(QStringLiteral("This condition cannot be shown."));
                const Span whole = span(c);
                const Span lhs = span(c->child(0));
                // The left operand must start the condition and leave something after it, because
                // only the text behind it is stored. For a > 5 the operand is a and the criterion
                // is "> 5".
                if (!lhs.valid() || lhs.first != whole.first || lhs.last >= whole.last)
                    refuse(QStringLiteral("This condition cannot be shown."));
                const QString criterion = text(Span{lhs.last + 1, whole.last});
                // The grid compares a criterion without a leading operator using "=", so storing
                // such a remainder would change the meaning of the condition.
                if (!SqlWriter::startsWithOperator(criterion))
                    refuse(QStringLiteral("This condition cannot be shown."));
                Column& col = columnForExpression(q, c->child(0));
                // A row does not record which clause its criteria came from; having an aggregate
                // is the only sign. An aggregate in WHERE or a plain column in HAVING is therefore
                // refused.
                if (!col.aggregate.isEmpty() != having)
                    refuse(QStringLiteral("This condition cannot be shown."));
                const int r = base + rowIndex;
                // Fills the rows above with empty criteria, so a column used only in the second
                // alternative holds an empty entry at 0 and its condition at 1.
                while (col.criteria.size() <= r)
                    col.criteria << QString();
                // Each column has one cell per row, so a > 1 AND a < 5 is refused here.
                if (!col.criteria[r].isEmpty())
                    refuse(QStringLiteral("Two conditions on one column in one row cannot be shown."));
                col.criteria[r] = criterion;
            }
            ++rowIndex;
        }
    }

    // --- SELECT --------------------------------------------------------------------------------
    void readSelect(const YDataHolder* sel, Query& q, bool top)
    {
        const YDataHolder* from = nullptr;
        // FROM is looked up ahead of the main loop, because columns, conditions and grouping all
        // need the complete list of objects to resolve their names.
        for (int i = 0; i < sel->childCount(); ++i)
            if (is(sel->child(i), "table_reference_list_from"))
                from = sel->child(i);
        if (from) {
            if (from->childCount() != 1 || !is(from->child(0), "list_comma"))
                refuse(QStringLiteral("This FROM clause cannot be shown."));
            for (const YDataHolder* item : ordered(from->child(0)))
                readFromItem(item, q);
        }
        for (int i = 0; i < sel->childCount(); ++i) {
            const YDataHolder* c = sel->child(i);
            if (!c || is(c, "empty") || c == from)
                continue;
            if (is(c, "opt_select_prefix")) {
                if (text(c).toUpper() != QLatin1String("DISTINCT"))
                    refuse(QStringLiteral("This select option cannot be shown."));
                q.distinct = true;
            } else if (is(c, "asterisk")) {
                Column col;
                col.expression = QStringLiteral("*");
                q.columns.push_back(col);
            } else if (is(c, "list_columns")) {
                readColumns(c, q);
            } else if (is(c, "where_condition_whole") && c->childCount() == 1) {
                readCriteria(c->child(0), q, false);
            } else if (is(c, "group_clause")) {
                for (const YDataHolder* g : ordered(c->child(0))) {
                    // Grouping marks the row already showing the expression, or adds a hidden row
                    // when the select list does not contain it. The select list must have been
                    // read by then, or the output row would be added a second time.
                    Column& col = columnForExpression(q, g);
                    if (!col.aggregate.isEmpty())
                        refuse(QStringLiteral("This GROUP BY cannot be shown."));
                    col.grouping = true;
                }
                if (c->childCount() > 1 && is(c->child(1), "opt_having_clause"))
                    readCriteria(c->child(1)->child(0), q, true);
            } else if (is(c, "opt_having_clause")) {
                readCriteria(c->child(0), q, true);
            } else if ((is(c, "set_clause_union") || is(c, "set_clause_union_all")) && c->childCount() == 1
                       && is(c->child(0), "select_expression")) {
                Query part;
                readSelect(c->child(0), part, false);
                // Later parts arrive nested inside the part before them and are flattened here.
                // For A UNION B UNION ALL C, part is B holding C, and A ends up with B and C in
                // unions and with false and true in unionAll. Both lists must stay the same
                // length.
                std::vector<Query> more = std::move(part.unions);
                QList<bool> moreAll = part.unionAll;
                part.unions.clear();
                part.unionAll.clear();
                q.unions.push_back(part);
                q.unionAll << is(c, "set_clause_union_all");
                for (Query& m : more)
                    q.unions.push_back(std::move(m));
                q.unionAll << moreAll;
            } else if (is(c, "order_clause") && top) {
                readOrder(c, q);
            } else if ((is(c, "limit_clause") || is(c, "limit_clause_comma") || is(c, "limit_clause_offset")) && top) {
                std::vector<const YDataHolder*> parts = ordered(c);
                if (is(c, "limit_clause") && parts.size() == 1) {
                    q.limit = text(parts[0]);
                } else if (is(c, "limit_clause_comma") && parts.size() == 2) {
                    // In the comma form the offset comes first: LIMIT 5, 10 skips 5 rows and
                    // returns 10. limitComma keeps that form for writing, since the other one
                    // would give different tokens.
                    q.offset = text(parts[0]);
                    q.limit = text(parts[1]);
                    q.limitComma = true;
                } else if (is(c, "limit_clause_offset") && parts.size() == 3) {
                    q.limit = text(parts[0]);
                    // The middle item is the keyword between the two numbers, so the offset is the
                    // third one.
                    q.offset = text(parts[2]);
                } else {
                    refuse(QStringLiteral("This LIMIT cannot be shown."));
                }
            } else {
                // Whatever has no branch above is refused instead of ignored, and the message
                // quotes at most 40 characters of it.
                refuse(QStringLiteral("This part of the statement cannot be shown: ") + text(c).left(40));
            }
        }
    }

    void readColumns(const YDataHolder* list, Query& q)
    {
        // Children come in pairs: expression, alias (or an empty node).
        std::vector<std::pair<int, std::pair<const YDataHolder*, const YDataHolder*>>> items;
        // The pairs are collected by hand because ordered would drop the empty alias nodes and
        // break the pairing. Each pair is sorted by the position of its expression.
        for (int i = 0; i + 1 < list->childCount(); i += 2)
            items.push_back({span(list->child(i)).first, {list->child(i), list->child(i + 1)}});
        std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& item : items) {
            const YDataHolder* e = item.second.first;
            const YDataHolder* a = item.second.second;
            Column col;
            QString aggregate;
            bool star = false;
            const YDataHolder* arg = aggregateOf(e, aggregate, star);
            col.aggregate = aggregate;
            if (star) {
                col.expression = QStringLiteral("*");
            } else if (!columnRef(q, arg, col.source, col.field, col.qualified)) {
                // columnRef may have changed source before giving up, so it is set back to -1 to
                // mark an expression.
                col.source = -1;
                col.expression = text(arg);
            }
            if (a && !is(a, "empty"))
                col.alias = unquote(text(is(a, "alias") ? a->child(0) : a));
            // Rows of the select list are added without looking for an equal one, so SELECT a, a
            // keeps both columns.
            q.columns.push_back(col);
        }
    }

    void readOrder(const YDataHolder* order, Query& q)
    {
        int position = 0;
        for (const YDataHolder* item : ordered(order->child(0))) {
            if (!is(item, "sequence") || item->childCount() != 2)
                refuse(QStringLiteral("This ORDER BY cannot be shown."));
            const YDataHolder* e = item->child(0);
            // A missing direction and a written ASC both become Asc, and comparableTokens ignores
            // the word ASC to match.
            const SortType sort = is(item->child(1), "desc") ? SortType::Desc : SortType::Asc;
            Column* target = nullptr;
            // An output column named by its alias.
            const QString t = unquote(text(e));
            for (Column& c : q.columns)
                if (c.output && !c.alias.isEmpty() && c.alias.compare(t, Qt::CaseInsensitive) == 0)
                    target = &c;
            // With UNION parts, ORDER BY applies to the combined result, so no hidden row is added
            // for it. A name that matches neither an output alias nor the field of a plain column
            // is refused.
            if (!target && !q.unions.empty()) {
                for (Column& c : q.columns)
                    if (c.source >= 0 && c.field.compare(t, Qt::CaseInsensitive) == 0)
                        target = &c;
                if (!target)
                    refuse(QStringLiteral("This ORDER BY cannot be shown."));
            }
            if (!target)
                target = &columnForExpression(q, e);
            // A row has room for one direction and one position, so sorting twice by the same
            // column is refused. ORDER BY b DESC, a gives b position 1 and a position 2.
            if (target->sort != SortType::None)
                refuse(QStringLiteral("This ORDER BY cannot be shown."));
            target->sort = sort;
            target->sortOrder = ++position;
        }
    }

    // The text as typed, from which names and expressions are cut.
    QString m_source;
    // The text the parser read, used only to turn node pointers into offsets.
    QString m_parsed;
    SqlSyntax m_syntax;
    std::vector<Token> m_tokens;
    // Start offset of each token to its index in m_tokens.
    QHash<qsizetype, int> m_byStart;
};

} // namespace

// Reduces a text to what must survive reading and writing. Names lose their quotes and case and
// get a prefix, so `Id` and id both become N:ID, while numbers and string literals must match
// exactly.
QStringList SqlReader::comparableTokens(const QString& sql) const
{
    QStringList out;
    std::vector<Token> tokens;
    try {
        tokens = scanTokens(sql);
    } catch (...) {
        return {QStringLiteral("\x01unscannable")};
    }
    const QChar q = m_syntax.quoteChar();
    for (const Token& t : tokens) {
        QString s = sql.mid(t.start, t.end - t.start);
        if (s.size() >= 2 && s.front() == q && s.back() == q) {
            s = s.mid(1, s.size() - 2);
            s.replace(QString(2, q), QString(q));
            out << QStringLiteral("N:") + s.toUpper();
            continue;
        }
        if (s.front().isLetter() || s.front() == QLatin1Char('_')) {
            s = s.toUpper();
            // These words may be left out or added without changing the statement. A quoted name
            // such as `asc` was handled above and still counts.
            if (s == QLatin1String("AS") || s == QLatin1String("INNER") || s == QLatin1String("OUTER")
                || s == QLatin1String("ASC"))
                continue;
            out << QStringLiteral("N:") + s;
            continue;
        }
        out << s;
    }
    // The caller passes the text as typed, which may end in semicolons that the written text
    // lacks.
    while (!out.isEmpty() && out.last() == QLatin1String(";"))
        out.removeLast();
    return out;
}

bool SqlReader::read(const QString& sql, Query& query, QString* error) const
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (sql.trimmed().isEmpty())
        return fail(QStringLiteral("The text is empty."));
    // The grammar reads names in back quotes; ANSI names in double quotes are read as such
    // (same length, so positions stay those of the text as typed).
    QString body = sql;
    // The end of the text is trimmed before parsing. Nothing is removed at the front, so offsets
    // stay valid.
    while (!body.isEmpty() && (body.back().isSpace() || body.back() == QLatin1Char(';')))
        body.chop(1);
    QString parsed = body;
    if (m_syntax.kind() != SqlSyntax::MySQL) {
        try {
            for (const Token& t : scanTokens(body))
                if (t.end - t.start >= 2 && body[t.start] == QLatin1Char('"') && body[t.end - 1] == QLatin1Char('"')
                    && !body.mid(t.start, t.end - t.start).contains(QLatin1Char('`'))) {
                    // Both quotes are replaced in place, so "my col" keeps its length. A name that
                    // contains a back quote is left alone, because the new quotes would end inside
                    // it.
                    parsed[t.start] = QLatin1Char('`');
                    parsed[t.end - 1] = QLatin1Char('`');
                }
        } catch (...) {
            return fail(QStringLiteral("The text cannot be read."));
        }
    }
    try {
        TPLSQLParser parser(parsed);
        parser.Execute();
        if (parser.yyerrorline != -1 || !parser.yyprinter())
            return fail(QStringLiteral("Syntax error on line %1.").arg(parser.yyerrorline));
        // The parser and the parsed text stay in scope during the walk, because the nodes are
        // matched to tokens through pointers into that text.
        Reading reading(body, parsed, m_syntax);
        Query q = reading.readStatement(parser.yyprinter()->root());
        // What was read must write back to the same tokens, or the builder would change it.
        const QString written = SqlWriter(m_syntax).write(q);
        if (comparableTokens(written) != comparableTokens(sql))
            return fail(QStringLiteral("The statement cannot be shown exactly."));
        // The caller's query is assigned only here, after the comparison, so each failure before
        // this leaves it untouched.
        query = std::move(q);
        return true;
    } catch (const Unsupported& u) {
        // Unsupported does not derive from std::exception, so it needs its own handler.
        return fail(u.reason);
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()));
    }
}

} // namespace qb
