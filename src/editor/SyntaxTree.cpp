/*
 * Turns a text into nested TSyntaxNode values with captions and 0-based line ranges, by three
 * separate routes. BuildSql has the formatter's parser read the text and walks the resulting tree
 * with TSqlWalker, falling back to one statement at a time when the whole text fails. BuildMarkup
 * and BuildBraces scan characters themselves, collect flat nodes with a stack of open ones, and
 * let nest build the result. The routes share TLineIndex for turning positions into lines, and
 * PathAt searches a finished tree by line.
 */
#include "editor/SyntaxTree.h"

#include "formatter/ScriptSplitter.h"
#include "formatter/parser/PLSQLParser.h"
#include "formatter/printer/Printer.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <iterator>
#include <algorithm>

namespace {

constexpr int CaptionWidth = 60;

/// The 0-based line of a character position, by the starts of the lines.
class TLineIndex {
public:
    explicit TLineIndex(const QString& text)
    {
        m_starts << 0;
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text.at(i) == QLatin1Char('\n'))
                m_starts << i + 1;
    }
    int lineOf(qsizetype pos) const
    {
        const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), pos);
        return int(it - m_starts.begin()) - 1;
    }
    int lastLine() const { return int(m_starts.size()) - 1; }

private:
    QList<qsizetype> m_starts;
};

QString shortened(const QString& text)
{
    // Runs of blanks and line breaks become one space before measuring, so a caption stays on one
    // line. A text of 61 characters is cut to 57 plus the three dots.
    QString s = text.simplified();
    if (s.size() > CaptionWidth)
        s = s.left(CaptionWidth - 3) + QStringLiteral("...");
    return s;
}

// --- SQL -------------------------------------------------------------------------------------------

/// Kinds that only group words, names, lists and literals: their parts are shown in their place.
bool lexicalKind(const QString& kind)
{
    static const QSet<QString> kinds{
        QStringLiteral("words"),       QStringLiteral("phrase"),     QStringLiteral("mysql_words"),
        QStringLiteral("operator"),    QStringLiteral("list_comma"), QStringLiteral("list"),
        QStringLiteral("list_dot"),    QStringLiteral("literal"),    QStringLiteral("number"),
        QStringLiteral("empty"),       QStringLiteral("identifier"), QStringLiteral("sequence"),
        QStringLiteral("asterisk"),    QStringLiteral("datatype_mysql")};
    return kinds.contains(kind);
}

// Makes a readable caption from a kind: "mysql_create_table" becomes "create table".
QString kindCaption(const QString& kind)
{
    QString k = kind;
    if (k.startsWith(QLatin1String("mysql_")))
        k.remove(0, 6);
    k.replace(QLatin1Char('_'), QLatin1Char(' '));
    return k;
}

// A half-open range of positions: End is one past the last character, and First below 0 means the
// range has no place in the text.
struct TSpan {
    qsizetype First = -1;
    qsizetype End = -1;
    void add(const TSpan& other)
    {
        // A part without a place must not pull the range down to -1. Adding {2, 4} to {5, 9} gives
        // {2, 9}.
        if (other.First < 0)
            return;
        First = First < 0 ? other.First : qMin(First, other.First);
        End = qMax(End, other.End);
    }
};

// Works on one parser tree in a fixed order: setRoot, collect, walk. collect sorts the tokens when
// it gets back to the root, and widened needs them sorted for its binary searches.
class TSqlWalker {
public:
    // The source, the whole text and the line index are held by reference and must outlive the
    // walker. Spans are positions in the source; adding the base gives positions in the whole
    // text.
    TSqlWalker(const QString& source, qsizetype base, const QString& whole, const TLineIndex& lines)
        : m_source(source), m_base(base), m_whole(whole), m_lines(lines)
    {
    }

    /// Notes where every token of the tree stands, before `walk`.
    void collect(const YDataHolder* node)
    {
        if (!node)
            return;
        if (node->childCount() == 0) {
            const TSpan span = tokenSpan(node);
            if (span.First >= 0) {
                m_leaves.insert(node, span);
                m_tokens << span;
            }
            return;
        }
        for (int i = 0; i < node->childCount(); ++i)
            collect(node->child(i));
        // Tokens are stored in tree order, which need not be text order, so they are sorted once
        // when the outermost call ends.
        if (node == m_root)
            std::sort(m_tokens.begin(), m_tokens.end(), [](const TSpan& a, const TSpan& b) { return a.First < b.First; });
    }

    void setRoot(const YDataHolder* root) { m_root = root; }

    // Adds the node, or the shown nodes below it, to the list and returns the range of its real
    // tokens. A leaf adds no entry; its range only counts towards the nodes above it.
    TSpan walk(const YDataHolder* node, QList<TSyntaxNode>& out)
    {
        if (!node)
            return {};
        // The leaves are the tokens (a keyword, a name, a symbol).
        if (node->childCount() == 0)
            return m_leaves.value(node);
        // A node that only wraps one other shows as that one; word groups show their parts.
        const bool wrapper = node->childCount() == 1 && node->child(0) && node->child(0)->childCount() > 0;
        const bool shown = !wrapper && !lexicalKind(node->name);
        TSyntaxNode item;
        // A node that is not shown hands the caller's list on, so its shown parts land in the
        // nearest shown node above.
        QList<TSyntaxNode>& target = shown ? item.Children : out;
        TSpan span;
        for (int i = 0; i < node->childCount(); ++i)
            span.add(walk(node->child(i), target));
        if (!shown)
            return span;
        // None of the tokens below was found in the source, so there is no line to give this node
        // and it gets no entry.
        if (span.First < 0) {
            out += item.Children;
            return span;
        }
        // Parts are kept in text order, whatever order the parser stored them in.
        std::stable_sort(item.Children.begin(), item.Children.end(),
                         [](const TSyntaxNode& a, const TSyntaxNode& b) { return a.FirstLine < b.FirstLine; });
        // The widened range serves the caption and lines only. The plain one is returned, so that
        // a parent widens from its own tokens and not from ranges already stretched.
        const TSpan whole = widened(span);
        const qsizetype first = m_base + whole.First;
        const qsizetype end = m_base + whole.End;
        // Up to 240 raw characters are taken, since shrinking the blanks may bring them well below
        // the 60 a caption can hold.
        item.Caption = kindCaption(node->name) + QStringLiteral(": ")
                       + shortened(m_whole.mid(first, qMin<qsizetype>(end - first, CaptionWidth * 4)));
        item.FirstLine = m_lines.lineOf(first);
        // The range end is exclusive; taking the character before it keeps a node that ends with a
        // line break from reaching into the next line.
        item.LastLine = m_lines.lineOf(qMax(first, end - 1));
        out << item;
        return span;
    }

private:
    /// Where a token's text stands in the source. Tokens come in text order, so each is looked
    /// for where the one before it ended (past blanks and comments); a text a rule made up, found
    /// nowhere near, has no place.
    TSpan tokenSpan(const YDataHolder* node)
    {
        const QString& token = node->yyString;
        if (token.isEmpty())
            return {};
        // Three attempts follow, from the surest to the loosest: the token's address, the text
        // right after the previous token, then a short search ahead. Each success moves m_pos,
        // from which the next token is looked for.
        const QStringView source(m_source);
        // Most token texts are views into the parsed source: their place is exact.
        const quintptr begin = reinterpret_cast<quintptr>(m_source.constData());
        const quintptr at = reinterpret_cast<quintptr>(token.constData());
        // The address difference is in bytes, so 20 bytes mean position 10. The text is compared
        // as well before the position is taken.
        if (at >= begin && at < begin + quintptr(m_source.size()) * sizeof(QChar)) {
            const qsizetype pos = qsizetype((at - begin) / sizeof(QChar));
            if (pos + token.size() <= m_source.size() && source.mid(pos, token.size()) == token) {
                m_pos = pos + token.size();
                return {pos, m_pos};
            }
        }
        // Case is ignored here because a token's text may differ in case from the source.
        const qsizetype from = skipBlanks(m_pos);
        if (source.mid(from, token.size()).compare(token, Qt::CaseInsensitive) == 0) {
            m_pos = from + token.size();
            return {from, m_pos};
        }
        // A match further off than this is more likely another occurrence of the same text. It is
        // refused and m_pos stays put, so the following tokens are still looked for from the right
        // place.
        constexpr qsizetype Reach = 256;
        const qsizetype found = m_source.indexOf(token, from, Qt::CaseInsensitive);
        if (found < 0 || found - from > Reach)
            return {};
        m_pos = found + token.size();
        return {found, m_pos};
    }

    /// The printer writes some words of a construct itself (UPDATE, SET, END ...): they have no
    /// token in the tree. A node's text takes in the words between the tokens around it.
    TSpan widened(const TSpan& span) const
    {
        // In "UPDATE t SET a = 1" with "t" as first token, the range starts at 7. No token stands
        // before it, so it is moved back to 0 and takes in UPDATE. Words between two neighbouring
        // nodes are taken in by both.
        TSpan out = span;
        const auto before = std::lower_bound(m_tokens.begin(), m_tokens.end(), span.First,
                                             [](const TSpan& t, qsizetype pos) { return t.First < pos; });
        // Starts where the previous token ended, past blanks and comments, so a comment ahead of a
        // node does not open its caption.
        out.First = skipBlanks(before == m_tokens.begin() ? 0 : std::prev(before)->End);
        if (out.First > span.First)
            out.First = span.First;
        // Finds the first token starting at or after the range's end. The text up to it is taken
        // in, less the blanks at its end.
        const auto after = std::upper_bound(m_tokens.begin(), m_tokens.end(), span.End - 1,
                                            [](qsizetype pos, const TSpan& t) { return pos < t.First; });
        qsizetype end = after == m_tokens.end() ? m_source.size() : after->First;
        while (end > span.End && m_source.at(end - 1).isSpace())
            --end;
        out.End = qMax(end, span.End);
        return out;
    }

    /// The first character at or after `pos` that is neither a blank nor in a comment.
    qsizetype skipBlanks(qsizetype pos) const
    {
        // A comment without an end runs to the end of the text, so the result can be the text's
        // length; callers must not read a character there unchecked.
        const qsizetype n = m_source.size();
        while (pos < n) {
            const QChar c = m_source.at(pos);
            const QChar next = pos + 1 < n ? m_source.at(pos + 1) : QChar();
            if (c.isSpace()) {
                ++pos;
            } else if (c == QLatin1Char('#') || (c == QLatin1Char('-') && next == QLatin1Char('-'))) {
                const qsizetype end = m_source.indexOf(QLatin1Char('\n'), pos);
                pos = end < 0 ? n : end + 1;
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                const qsizetype end = m_source.indexOf(QLatin1String("*/"), pos + 2);
                pos = end < 0 ? n : end + 2;
            } else {
                break;
            }
        }
        return pos;
    }

    const QString& m_source;
    const YDataHolder* m_root = nullptr;
    QHash<const YDataHolder*, TSpan> m_leaves;
    QList<TSpan> m_tokens;
    qsizetype m_pos = 0;
    qsizetype m_base;
    const QString& m_whole;
    const TLineIndex& m_lines;
};

/// Parses one text standing at `base` in the whole text; false when the parser cannot take it.
bool parseInto(const QString& source, qsizetype base, const QString& whole, const TLineIndex& lines,
               QList<TSyntaxNode>& out)
{
    // The tree is reached through the parser's printer, so the walk is done while the parser is
    // still in scope.
    TPLSQLParser parser(source);
    try {
        parser.Execute();
    } catch (const std::exception&) {
        return false;
    }
    // A failure can also come without an exception, as an error line or a missing printer. Nothing
    // has been added to the output by then.
    if (parser.yyerrorline != -1 || !parser.yyprinter())
        return false;
    TSqlWalker walker(source, base, whole, lines);
    const YDataHolder* root = parser.yyprinter()->root();
    walker.setRoot(root);
    walker.collect(root);
    walker.walk(root, out);
    return true;
}

// --- markup ----------------------------------------------------------------------------------------

/// Nodes kept flat while the text is read, then nested.
struct TFlatNode {
    QString Caption;
    int FirstLine = 0;
    int LastLine = 0;
    // Indexes into the flat list, not pointers: the list grows during the scan and may move its
    // elements.
    QList<int> Children;
};

// Copies the nodes with the given indexes and, by recursion, those below them. Children are added
// after their parent, so their indexes are higher and the recursion ends.
QList<TSyntaxNode> nest(const QList<TFlatNode>& flat, const QList<int>& ids)
{
    QList<TSyntaxNode> out;
    for (int id : ids) {
        const TFlatNode& f = flat.at(id);
        out << TSyntaxNode{f.Caption, f.FirstLine, f.LastLine, nest(flat, f.Children)};
    }
    return out;
}

bool nameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char(':')
           || c == QLatin1Char('.');
}

} // namespace

namespace SyntaxTree {

QList<TSyntaxNode> BuildSql(const QString& text)
{
    QList<TSyntaxNode> out;
    if (text.trimmed().isEmpty())
        return out;
    const TLineIndex lines(text);
    // The whole text goes first; splitting is needed only when the parser refuses it.
    if (parseInto(text, 0, text, lines, out))
        return out;
    out.clear();
    const QList<YScriptPart> parts = YScriptSplitter::split(text);
    QList<qsizetype> starts;
    qsizetype at = 0;
    for (const YScriptPart& p : parts) {
        // Each part starts after the texts and delimiters before it: "SELECT 1" with its ";" puts
        // the next part at 9. Parts that are not statements count too, or later positions would
        // shift.
        starts << at;
        at += p.text.size() + p.delimiter.size();
    }
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (!parts[i].statement)
            continue;
        // A routine or block that a ";" of its body cut is read again whole.
        qsizetype last = i;
        // The splitter also cuts at a ";" inside a routine body. compoundEnd gives the part where
        // the construct ends, and the text from the first part to that one is parsed as a single
        // statement.
        if (YScriptSplitter::opensCompound(parts[i].text)) {
            const qsizetype end = YScriptSplitter::compoundEnd(parts, i);
            if (end > i)
                last = end;
        }
        const qsizetype from = starts[i];
        // The last part's own delimiter is left out; delimiters between joined parts stay in
        // because the text is cut from the original.
        const qsizetype to = starts[last] + parts[last].text.size();
        const QString statement = text.mid(from, to - from);
        QList<TSyntaxNode> nodes;
        if (parseInto(statement, from, text, lines, nodes)) {
            out += nodes;
        } else {
            // Leading blanks are passed over so that the leaf's first line is where its words
            // begin.
            qsizetype first = from;
            while (first < to && text.at(first).isSpace())
                ++first;
            TSyntaxNode leaf;
            leaf.Caption = QStringLiteral("(not parsed) ") + shortened(text.mid(first, qMin<qsizetype>(to - first, CaptionWidth * 4)));
            leaf.FirstLine = lines.lineOf(first);
            leaf.LastLine = lines.lineOf(qMax(first, to - 1));
            out << leaf;
        }
        // Parts already joined to this statement must not be read again.
        i = last;
    }
    return out;
}

QList<TSyntaxNode> BuildMarkup(const QString& text, bool html)
{
    static const QSet<QString> voidElements{
        QStringLiteral("area"), QStringLiteral("base"),  QStringLiteral("br"),    QStringLiteral("col"),
        QStringLiteral("embed"), QStringLiteral("hr"),   QStringLiteral("img"),   QStringLiteral("input"),
        QStringLiteral("link"), QStringLiteral("meta"),  QStringLiteral("param"), QStringLiteral("source"),
        QStringLiteral("track"), QStringLiteral("wbr")};
    const TLineIndex lines(text);
    QList<TFlatNode> flat;
    QList<int> top;
    QList<int> stack;
    QList<QString> stackNames;
    const Qt::CaseSensitivity cs = html ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Gives the position just after the end mark, or the end of the text when the mark is missing,
    // which lets the main loop finish.
    const auto skipTo = [&text](qsizetype from, QLatin1String end) {
        const qsizetype at = text.indexOf(end, from);
        return at < 0 ? text.size() : at + end.size();
    };
    const auto attach = [&](int id) {
        if (stack.isEmpty())
            top << id;
        else
            flat[stack.last()].Children << id;
    };
    qsizetype i = 0;
    while ((i = text.indexOf(QLatin1Char('<'), i)) >= 0) {
        const QStringView rest = QStringView(text).mid(i);
        // The longer openings are tested before the plain "<!", which would match them too and
        // stop at the first ">" inside a comment or CDATA section.
        if (rest.startsWith(QLatin1String("<!--"))) {
            i = skipTo(i + 4, QLatin1String("-->"));
            continue;
        }
        if (rest.startsWith(QLatin1String("<![CDATA["))) {
            i = skipTo(i + 9, QLatin1String("]]>"));
            continue;
        }
        if (rest.startsWith(QLatin1String("<?"))) {
            i = skipTo(i + 2, QLatin1String("?>"));
            continue;
        }
        if (rest.startsWith(QLatin1String("<!"))) {
            i = skipTo(i + 2, QLatin1String(">"));
            continue;
        }
        const bool closing = rest.startsWith(QLatin1String("</"));
        qsizetype n = i + (closing ? 2 : 1);
        const qsizetype nameStart = n;
        while (n < text.size() && nameChar(text.at(n)))
            ++n;
        const QString name = text.mid(nameStart, n - nameStart);
        // A "<" not followed by a letter, as in "a < b", is plain text; the scan goes on one
        // character later.
        if (name.isEmpty() || !text.at(nameStart).isLetter()) {
            ++i;
            continue;
        }
        // The tag's end: the first ">" outside quoted attribute values.
        QChar quote;
        qsizetype end = n;
        // In a tag with title="x > y" the quoted ">" is passed over. If no end is found, the
        // position stops at the text's length.
        for (; end < text.size(); ++end) {
            const QChar c = text.at(end);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else if (c == QLatin1Char('>')) {
                break;
            }
        }
        const int line = lines.lineOf(i);
        if (closing) {
            // Looks for the innermost open element of that name. In "<a><b></a>" the closing tag
            // ends both b and a; one that matches nothing leaves the stack alone.
            for (qsizetype s = stack.size() - 1; s >= 0; --s) {
                if (stackNames.at(s).compare(name, cs) != 0)
                    continue;
                // Elements left open inside end with their parent.
                while (stack.size() > s) {
                    flat[stack.last()].LastLine = line;
                    stack.removeLast();
                    stackNames.removeLast();
                }
                break;
            }
            i = end + 1;
            continue;
        }
        const QString tag = text.mid(n, end - n);
        const bool selfClosing = tag.trimmed().endsWith(QLatin1Char('/'));
        TFlatNode node;
        node.Caption = QLatin1Char('<') + name + QLatin1Char('>');
        static const QRegularExpression idAttribute(QStringLiteral("(?:^|\\s)(id|name)\\s*=\\s*(\"[^\"]*\"|'[^']*'|[^\\s>]+)"),
                                                    QRegularExpression::CaseInsensitiveOption);
        // The first id or name in the tag is used, quotes included. It must follow a blank or
        // start the attributes, so "data-id" does not count.
        if (const QRegularExpressionMatch m = idAttribute.match(tag); m.hasMatch())
            node.Caption += QLatin1Char(' ') + m.captured(1) + QLatin1Char('=') + m.captured(2);
        node.FirstLine = line;
        // The end of the opening tag for now; elements that go on the stack get their real last
        // line later. The limit covers a tag cut off by the end of the text.
        node.LastLine = lines.lineOf(qMin(end, text.size() - 1));
        const int id = int(flat.size());
        flat << node;
        attach(id);
        i = end + 1;
        // Such an element cannot hold others, so it never goes on the stack and what follows
        // becomes its sibling.
        if (selfClosing || (html && voidElements.contains(name.toLower())))
            continue;
        if (html && (name.compare(QLatin1String("script"), Qt::CaseInsensitive) == 0
                     || name.compare(QLatin1String("style"), Qt::CaseInsensitive) == 0)) {
            // Their contents are code, not tags.
            const qsizetype close = text.indexOf(QStringLiteral("</") + name, i, Qt::CaseInsensitive);
            const qsizetype after = close < 0 ? text.size() : text.indexOf(QLatin1Char('>'), close);
            // The element ends on the line of its closing tag, or on that of the last character
            // when there is none.
            flat[id].LastLine = lines.lineOf(qMax<qsizetype>(0, qMin(close < 0 ? text.size() - 1 : close, text.size() - 1)));
            i = after < 0 ? text.size() : after + 1;
            continue;
        }
        stack << id;
        stackNames << name;
    }
    // Elements still open reach to the end of the text.
    for (int id : std::as_const(stack))
        flat[id].LastLine = lines.lastLine();
    return nest(flat, top);
}

QList<TSyntaxNode> BuildBraces(const QString& text)
{
    const TLineIndex lines(text);
    QList<TFlatNode> flat;
    QList<int> top;
    QList<int> stack;
    // Collects the text since the last brace or ";", which becomes the caption if a "{" follows.
    // headerLine is the line of its first non-blank character, or -1 while there is none.
    QString header;
    int headerLine = -1;
    const auto resetHeader = [&] {
        header.clear();
        headerLine = -1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        if (c == QLatin1Char('\n')) {
            header += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            // Stops before the line break, which the next round turns into a blank so that words
            // on both sides stay apart.
            while (i + 1 < text.size() && text.at(i + 1) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), i + 2);
            i = (end < 0 ? text.size() : end + 2) - 1;
            header += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            qsizetype j = i + 1;
            // Stepping over the character after a backslash keeps an escaped quote from ending the
            // text. The whole literal is taken at once, so a brace or ";" in it has no effect.
            for (; j < text.size() && text.at(j) != c; ++j)
                if (text.at(j) == QLatin1Char('\\'))
                    ++j;
            if (headerLine < 0)
                headerLine = lines.lineOf(i);
            header += QStringView(text).mid(i, qMin(j, text.size() - 1) - i + 1);
            i = j;
            continue;
        }
        if (c == QLatin1Char('{')) {
            TFlatNode node;
            node.Caption = shortened(header);
            if (node.Caption.isEmpty())
                node.Caption = QStringLiteral("{ }");
            // With "class A" on one line and the brace on the next, the block starts at the line
            // of "class A".
            node.FirstLine = headerLine < 0 ? lines.lineOf(i) : headerLine;
            // Holds if the closing brace never comes; otherwise it is replaced when the brace is
            // found.
            node.LastLine = lines.lastLine();
            const int id = int(flat.size());
            flat << node;
            if (stack.isEmpty())
                top << id;
            else
                flat[stack.last()].Children << id;
            stack << id;
            resetHeader();
            continue;
        }
        if (c == QLatin1Char('}')) {
            // A closing brace with nothing open only clears the header.
            if (!stack.isEmpty()) {
                flat[stack.last()].LastLine = lines.lineOf(i);
                stack.removeLast();
            }
            resetHeader();
            continue;
        }
        if (c == QLatin1Char(';')) {
            resetHeader();
            continue;
        }
        if (!c.isSpace() && headerLine < 0)
            headerLine = lines.lineOf(i);
        header += c;
    }
    return nest(flat, top);
}

QList<int> PathAt(const QList<TSyntaxNode>& nodes, int line)
{
    QList<int> path;
    const QList<TSyntaxNode>* level = &nodes;
    for (;;) {
        int found = -1;
        // The first sibling holding the line wins, so of two statements on one line the earlier is
        // chosen. The search then goes on among its children until none holds the line.
        for (int i = 0; i < level->size(); ++i)
            if (level->at(i).FirstLine <= line && line <= level->at(i).LastLine) {
                found = i;
                break;
            }
        if (found < 0)
            return path;
        path << found;
        level = &level->at(found).Children;
    }
}

} // namespace SyntaxTree
