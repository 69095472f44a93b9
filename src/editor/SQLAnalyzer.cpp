/*
 * Splits SQL text into classified tokens and derives from them the statements, their sections and
 * the tables and aliases they use. Analyze does all the work and replaces the earlier result: one
 * pass collects tokens, a second walks them with a little state (open statement, bracket depth,
 * whether a table name is due) and refines token kinds on the way. The lookup methods only read
 * what Analyze stored, and those returning pointers point into its lists, so such pointers must
 * not be kept across another Analyze. Positions are offsets in the whole text, even when just a
 * window of it was read.
 */
#include "editor/SQLAnalyzer.h"

#include "editor/MyParser.h"

#include <QSet>

namespace {

// Words that open a statement when none is open; inside an open one, such as the select of a
// subquery, they start nothing new.
const QSet<QString>& statementKeywords()
{
    static const QSet<QString> set{QStringLiteral("select"), QStringLiteral("insert"), QStringLiteral("update"),
                                   QStringLiteral("delete"), QStringLiteral("create"), QStringLiteral("drop")};
    return set;
}

const QSet<QString>& sectionKeywords()
{
    static const QSet<QString> set{QStringLiteral("from"), QStringLiteral("where"), QStringLiteral("group"),
                                   QStringLiteral("order"), QStringLiteral("having")};
    return set;
}

/// Words after which a table name follows.
const QSet<QString>& tableLeaders()
{
    // Some of these also occur elsewhere, such as desc in an ORDER BY; the comma handling in
    // Analyze takes the expectation back there.
    static const QSet<QString> set{QStringLiteral("from"),  QStringLiteral("join"),     QStringLiteral("straight_join"),
                                   QStringLiteral("update"), QStringLiteral("into"),    QStringLiteral("table"),
                                   QStringLiteral("desc"),   QStringLiteral("describe")};
    return set;
}

/// Words that are never a table name or an alias.
const QSet<QString>& stopWords()
{
    // Keeps the left of "from a left join b" from being read as an alias of a. Back-quoted names
    // are not checked against this set, so `order` can be a table.
    static const QSet<QString> set{
        QStringLiteral("on"),        QStringLiteral("using"),  QStringLiteral("where"),   QStringLiteral("join"),
        QStringLiteral("left"),      QStringLiteral("right"),  QStringLiteral("inner"),   QStringLiteral("outer"),
        QStringLiteral("cross"),     QStringLiteral("natural"), QStringLiteral("straight_join"),
        QStringLiteral("group"),     QStringLiteral("order"),  QStringLiteral("having"),  QStringLiteral("limit"),
        QStringLiteral("union"),     QStringLiteral("set"),    QStringLiteral("values"),  QStringLiteral("value"),
        QStringLiteral("select"),    QStringLiteral("force"),  QStringLiteral("ignore"),  QStringLiteral("use"),
        QStringLiteral("partition"), QStringLiteral("window"), QStringLiteral("for"),     QStringLiteral("lock"),
        QStringLiteral("into"),      QStringLiteral("procedure"), QStringLiteral("as"),   QStringLiteral("from"),
        QStringLiteral("if"),        QStringLiteral("not"),    QStringLiteral("exists"),  QStringLiteral("like"),
        QStringLiteral("with"),      QStringLiteral("low_priority"), QStringLiteral("delayed"),
        QStringLiteral("high_priority"), QStringLiteral("temporary"), QStringLiteral("returning"),
        QStringLiteral("fetch"),     QStringLiteral("offset"), QStringLiteral("and"),     QStringLiteral("or"),
        QStringLiteral("table"),     QStringLiteral("by"),     QStringLiteral("default"), QStringLiteral("select")};
    return set;
}

bool isWordCode(int code)
{
    // Lets keywords and names through alike; the callers tell them apart by their text.
    return code == TMyParser::lexIdent || code >= 100;
}

bool isQuotedName(const QString& text)
{
    return text.startsWith(QLatin1Char('`'));
}

} // namespace

const QStringList& TSQLAnalyzer::MainKeywords()
{
    static const QStringList list{QStringLiteral("create"), QStringLiteral("delete"), QStringLiteral("drop"),
                                  QStringLiteral("from"),   QStringLiteral("group"),  QStringLiteral("having"),
                                  QStringLiteral("insert"), QStringLiteral("order"),  QStringLiteral("select"),
                                  QStringLiteral("union"),  QStringLiteral("update"), QStringLiteral("values"),
                                  QStringLiteral("where")};
    return list;
}

QString TSQLAnalyzer::Unquote(const QString& name)
{
    // "`a``b`" becomes "a`b". A name that is still missing its closing quote just loses the
    // opening one.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('`')) && name.endsWith(QLatin1Char('`')))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("``"), QStringLiteral("`"));
    if (name.startsWith(QLatin1Char('`')))
        return name.mid(1);
    return name;
}

void TSQLAnalyzer::Analyze(const QString& text, qint64 focus)
{
    m_tokens.clear();
    m_statements.clear();
    qint64 from = 0;
    qint64 to = text.size();
    if (text.size() > MaxWindow) {
        // Centres the window on the focus and clamps it to the text, so a focus near either end
        // still gets a full window.
        from = qBound<qint64>(0, focus - MaxWindow / 2, text.size() - MaxWindow);
        to = from + MaxWindow;
        if (from > 0) {
            // Both ends are moved outwards to line breaks so that no line is cut in two; the
            // window may therefore be longer than MaxWindow.
            const qint64 nl = text.lastIndexOf(QLatin1Char('\n'), from);
            from = nl < 0 ? 0 : nl + 1;
        }
        const qint64 nl = text.indexOf(QLatin1Char('\n'), to);
        to = nl < 0 ? text.size() : nl;
    }
    m_windowStart = from;
    m_windowEnd = to;
    const QString part = (from == 0 && to == text.size()) ? text : text.mid(from, to - from);

    // Tokens with their kinds.
    TMyParser lexer(part);
    // Comments are kept as tokens because they get a kind of their own; the second pass steps over
    // them.
    lexer.SetOmitBlank(true);
    lexer.SetOmitComment(false);
    lexer.SetUppered(false);
    lexer.SetQuotedString(true);
    QList<int> codes;
    for (;;) {
        QString lexem;
        int code = 0;
        try {
            code = lexer.GetNext(lexem);
        } catch (const EParserError& e) {
            // Resumes one character past the reported position, so text the lexer rejects, as is
            // common while typing, does not stop the analysis of the rest.
            lexer.SetPosition(e.Position() + 1, false);
            continue;
        }
        if (code == TMyParser::lexEnd)
            break;
        // A doubled back quote inside a quoted name comes as two adjacent quoted names.
        if (code == TMyParser::lexIdent && !m_tokens.isEmpty() && isQuotedName(m_tokens.last().Text)
            && m_tokens.last().Start + m_tokens.last().Length == from + lexer.TokenStart()
            && part.at(lexer.TokenStart()) == QLatin1Char('`')) {
            // For "`a``b`" the lexer gives "`a`" at 0 and "`b`" at 3; as the first ends where the
            // second starts, they become one token of length 6. No code is added, since the first
            // half already has one and codes must stay parallel to m_tokens.
            m_tokens.last().Length += lexer.TokenLength();
            m_tokens.last().Text += part.mid(lexer.TokenStart(), lexer.TokenLength());
            continue;
        }
        TSQLToken token;
        token.Start = from + lexer.TokenStart();
        token.Length = lexer.TokenLength();
        token.Text = part.mid(lexer.TokenStart(), lexer.TokenLength());
        // Among numbers, a point in the text is what makes a float.
        if (code == TMyParser::lexComment)
            token.Kind = tkComment;
        else if (code == TMyParser::lexString)
            token.Kind = tkString;
        else if (code == TMyParser::lexNumber)
            token.Kind = token.Text.contains(QLatin1Char('.')) ? tkFloat : tkInteger;
        else if (isWordCode(code)) {
            // A quoted word is always an identifier here, even when it spells a keyword.
            const QString lower = token.Text.toLower();
            if (!isQuotedName(token.Text) && MainKeywords().contains(lower))
                token.Kind = tkMainKeyword;
            else if (!isQuotedName(token.Text) && lower == QLatin1String("as"))
                token.Kind = tkSecondaryKeyword;
            else
                token.Kind = tkIdentifier;
        } else
            token.Kind = tkSymbol;
        m_tokens << token;
        codes << code;
    }

    // Statements, sections, tables and aliases.
    TSQLStatement* stmt = nullptr;
    int depth = 0;
    // One entry per open bracket plus one for the top level, so the list is never empty and last()
    // is valid even after a stray closing bracket.
    QList<bool> inFrom{false};   // per bracket depth: inside a FROM list
    bool expectTable = false;
    const auto closeSection = [&](qint64 end) {
        // End is -1 while a section is open, so a section that was already closed keeps its end.
        if (stmt && !stmt->Sections.isEmpty() && stmt->Sections.last().End < 0)
            stmt->Sections.last().End = end;
    };
    const auto closeStatement = [&](qint64 end) {
        if (!stmt)
            return;
        closeSection(end);
        stmt->End = end;
        stmt = nullptr;
    };
    // Lower-case text of an unquoted word, and empty for anything else or an index out of range,
    // so callers can compare without further checks.
    const auto word = [&](int i) -> QString {
        if (i < 0 || i >= m_tokens.size() || !isWordCode(codes[i]))
            return QString();
        return isQuotedName(m_tokens[i].Text) ? QString() : m_tokens[i].Text.toLower();
    };
    const auto isName = [&](int i) {
        if (i >= m_tokens.size() || !isWordCode(codes[i]))
            return false;
        return isQuotedName(m_tokens[i].Text) || !stopWords().contains(m_tokens[i].Text.toLower());
    };
    const auto isSymbol = [&](int i, QChar c) {
        return i < m_tokens.size() && m_tokens[i].Kind == tkSymbol && m_tokens[i].Text == QString(c);
    };
    const auto nextSignificant = [&](int i) {
        while (i < m_tokens.size() && m_tokens[i].Kind == tkComment)
            ++i;
        return i;
    };

    for (int i = 0; i < m_tokens.size(); ++i) {
        TSQLToken& tok = m_tokens[i];
        if (tok.Kind == tkComment)
            continue;
        if (tok.Kind == tkSymbol) {
            if (tok.Text == QLatin1String(";")) {
                // The statement ends at the semicolon, and all state is reset so that an unclosed
                // bracket does not affect the next statement.
                closeStatement(tok.Start);
                depth = 0;
                inFrom = {false};
                expectTable = false;
            } else if (tok.Text == QLatin1String("(")) {
                ++depth;
                // A bracket starts outside any FROM list, so the commas in a function call's
                // arguments announce no tables. The matching close brings the outer state back.
                inFrom << false;
                expectTable = false;
            } else if (tok.Text == QLatin1String(")")) {
                if (depth > 0) {
                    --depth;
                    inFrom.removeLast();
                }
                expectTable = false;
            } else if (tok.Text == QLatin1String(",")) {
                // Assigns false as well as true: in "order by a desc, b" the word desc has just
                // announced a table, and the comma withdraws that.
                expectTable = inFrom.last();
            }
            continue;
        }
        const QString w = word(i);
        if (!stmt && statementKeywords().contains(w)) {
            m_statements << TSQLStatement{w, tok.Start, -1, {}, {}};
            stmt = &m_statements.last();
        }
        if (tok.Kind == tkMainKeyword) {
            // Sections are tracked at the top level only; a subquery's FROM does not end the outer
            // one. For "select a from t x where b=1" this gives FROM 9 to 18 and WHERE 18 to 27.
            if (depth == 0 && stmt) {
                closeSection(tok.Start);
                if (sectionKeywords().contains(w))
                    stmt->Sections << TSQLSection{w.toUpper(), tok.Start, -1};
            }
            // Every main keyword other than from ends the list at this depth, so commas after
            // where or group no longer lead to tables.
            inFrom.last() = (w == QLatin1String("from"));
        } else if (w == QLatin1String("set") || w == QLatin1String("limit")) {
            inFrom.last() = false;
        }
        if (tableLeaders().contains(w)) {
            expectTable = true;
            continue;
        }
        // A stop word leaves expectTable set, so in "drop table if exists t" the words if and
        // exists are passed over and t is still found.
        if (!expectTable || !isName(i))
            continue;

        // A table name, perhaps qualified, and its alias.
        expectTable = false;
        TSQLTableRef ref;
        ref.Start = tok.Start;
        ref.Table = Unquote(tok.Text);
        tok.Kind = tkTableName;
        int j = nextSignificant(i + 1);
        // With a dot and a word after it, the first name turns out to be the database: "db.t x"
        // gives database db, table t and alias x.
        if (isSymbol(j, QLatin1Char('.')) && isWordCode(j + 1 < m_tokens.size() ? codes[j + 1] : 0)) {
            ref.Database = ref.Table;
            ref.Table = Unquote(m_tokens[j + 1].Text);
            m_tokens[j + 1].Kind = tkTableName;
            i = j + 1;
            j = nextSignificant(i + 1);
        }
        // AS counts only when a name follows; otherwise j stays put and no alias is taken.
        if (j < m_tokens.size() && m_tokens[j].Kind == tkSecondaryKeyword && isName(nextSignificant(j + 1))) {
            j = nextSignificant(j + 1);
            ref.AliasViaAs = true;
        }
        // Without AS, a name followed by a dot is the start of another qualified name, not an
        // alias.
        if (isName(j) && (ref.AliasViaAs || !isSymbol(j + 1, QLatin1Char('.')))) {
            ref.Alias = Unquote(m_tokens[j].Text);
            m_tokens[j].Kind = tkAlias;
            // Moves the loop past the alias so that it is not looked at again as a name.
            i = j;
        }
        if (stmt)
            stmt->Tables << ref;
        else {
            // A table with no statement open, as in "desc t", gets a statement with an empty
            // keyword that starts at the table name.
            m_statements << TSQLStatement{QString(), ref.Start, -1, {}, {ref}};
            stmt = &m_statements.last();
        }
    }
    // Closes a last statement that has no semicolon at the end of the window, so no End is left at
    // -1.
    closeStatement(to);
}

QList<TSQLTableRef> TSQLAnalyzer::AliasRefs() const
{
    QList<TSQLTableRef> out;
    for (const TSQLStatement& s : m_statements)
        for (const TSQLTableRef& t : s.Tables)
            if (!t.Alias.isEmpty())
                out << t;
    return out;
}

void TSQLAnalyzer::GetAliases(QStringList& list, QStringList* tables) const
{
    // Both lists grow in step, so an alias and its table share the same index if the lists were
    // equally long before. Existing entries are kept.
    for (const TSQLTableRef& t : AliasRefs()) {
        list << t.Alias;
        if (tables)
            *tables << t.QualifiedName();
    }
}

const TSQLTableRef* TSQLAnalyzer::FindAlias(const QString& alias) const
{
    // The alias may come quoted; letter case is ignored, and the first match in text order wins
    // when several statements use the same alias.
    const QString name = Unquote(alias);
    for (const TSQLStatement& s : m_statements)
        for (const TSQLTableRef& t : s.Tables)
            if (!t.Alias.isEmpty() && t.Alias.compare(name, Qt::CaseInsensitive) == 0)
                return &t;
    return nullptr;
}

const TSQLToken* TSQLAnalyzer::TokenAt(qint64 pos) const
{
    // Binary search over the tokens, which stand in text order.
    qsizetype lo = 0, hi = m_tokens.size() - 1;
    // A token holding pos, if there is one, lies between lo and hi. With no tokens hi starts at -1
    // and the loop does not run; a position in the blanks between tokens ends with null.
    while (lo <= hi) {
        const qsizetype mid = (lo + hi) / 2;
        const TSQLToken& t = m_tokens[mid];
        if (pos < t.Start)
            hi = mid - 1;
        else if (pos >= t.Start + t.Length)
            lo = mid + 1;
        else
            return &t;
    }
    return nullptr;
}

const TSQLStatement* TSQLAnalyzer::StatementAt(qint64 pos) const
{
    // The end is included, so a cursor right before the semicolon still belongs to the statement.
    for (const TSQLStatement& s : m_statements)
        if (pos >= s.Start && pos <= s.End)
            return &s;
    return nullptr;
}
