#include "formatter/ScriptSplitter.h"

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

/// The delimiter named by a DELIMITER line (the line without its line break), or empty.
QString delimiterOf(QStringView line)
{
    const QStringView t = line.trimmed();
    static const QLatin1String word("DELIMITER");
    if (t.size() <= word.size() || !t.left(word.size()).startsWith(word, Qt::CaseInsensitive)
        || !isBlank(t.at(word.size())))
        return QString();
    const QStringView rest = t.mid(word.size()).trimmed();
    qsizetype e = 0;
    while (e < rest.size() && !isBlank(rest.at(e)))
        ++e;
    return rest.left(e).toString();
}

/// True when the text holds something besides blanks and comments.
bool holdsStatement(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (isBlank(c)) {
            ++i;
        } else if (c == u'#' || (c == u'-' && text.mid(i, 2) == QLatin1String("--")
                                 && (i + 2 >= n || isBlank(text.at(i + 2)) || i == 0
                                     || text.at(i - 1) == u'\n' || text.at(i - 1) == u'\r'))) {
            while (i < n && text.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && text.at(i + 1) == u'*'
                   && !(i + 2 < n && text.at(i + 2) == u'!')) {
            const qsizetype e = text.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else {
            return true;
        }
    }
    return false;
}

/// What the walk over a text meets outside comments: a word (in upper case), a quoted text or
/// name, or any other character that is not a blank.
enum class Piece { Word, Quoted, Mark };

/// Walks a text's words, quoted texts and marks, outside comments, until the visitor returns
/// false. The visitor gets the piece, the word (for a word) and the mark with the character after it.
template <typename Visit>
void walk(const QString& text, Visit&& visit)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        bool more = true;
        if (c == u'#' || (c == u'-' && text.mid(i, 2) == QLatin1String("--")
                          && (i + 2 >= n || isBlank(text.at(i + 2))))) {
            while (i < n && text.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && text.at(i + 1) == u'*') {
            const qsizetype e = text.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? n : e + 2;
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            ++i;
            while (i < n && text.at(i) != c)
                i += text.at(i) == u'\\' && c != u'`' ? 2 : 1;
            ++i;
            more = visit(Piece::Quoted, QString(), QChar(), QChar());
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'$') {
            const qsizetype start = i;
            while (i < n && (text.at(i).isLetterOrNumber() || text.at(i) == u'_' || text.at(i) == u'$'))
                ++i;
            more = visit(Piece::Word, text.mid(start, i - start).toUpper(), QChar(), QChar());
        } else {
            ++i;
            if (!isBlank(c))
                more = visit(Piece::Mark, QString(), c, i < n ? text.at(i) : QChar());
        }
        if (!more)
            return;
    }
}

/// The words of a text outside quotes and comments, in upper case, up to a limit (a ":" counts
/// as a word of its own).
QStringList leadingWords(const QString& text, qsizetype limit)
{
    QStringList words;
    walk(text, [&](Piece piece, const QString& word, QChar mark, QChar) {
        if (piece == Piece::Word)
            words.append(word);
        else if (piece == Piece::Mark && mark == u':')
            words.append(QStringLiteral(":"));
        return words.size() < limit;
    });
    return words;
}

/// Follows the blocks of a compound statement through one part's text (its words outside
/// quotes and comments): a word that opens a block where a statement starts raises the depth,
/// END lowers it. The state is carried from part to part, the ";" between them starting a
/// statement.
class BlockDepth {
public:
    /// Reads a text; true once the depth has come back to 0 after the first block opened.
    bool read(const QString& text)
    {
        bool closed = false;
        walk(text, [&](Piece piece, const QString& w, QChar mark, QChar next) {
            if (piece == Piece::Word) {
                word(w);
            } else if (piece == Piece::Mark && mark == u':' && next != u'=') {
                m_statementStart = true; // after a label
                m_afterEnd = false;
            } else {
                word(QString());
            }
            closed = m_opened && m_blocks.isEmpty();
            return !closed;
        });
        return closed;
    }

    /// The ";" that ended a part: a statement starts after it.
    void endOfStatement()
    {
        m_statementStart = true;
        m_afterEnd = false;
        m_previous.clear();
    }

private:
    enum class Block { Statement, CaseValue };

    void word(const QString& w)
    {
        static const QStringList statementOpeners = {
            QStringLiteral("IF"), QStringLiteral("LOOP"), QStringLiteral("WHILE"),
            QStringLiteral("REPEAT"), QStringLiteral("FOR"), QStringLiteral("CASE")};
        // Words after which a statement of a block starts (THEN and ELSE only outside a CASE value).
        static const QStringList beforeStatement = {
            QStringLiteral("BEGIN"), QStringLiteral("DO"), QStringLiteral("LOOP"),
            QStringLiteral("REPEAT"), QStringLiteral("IS"), QStringLiteral("AS")};
        const bool start = m_statementStart;
        const QString previous = m_previous;
        m_statementStart = false;
        m_previous = w;
        if (m_afterEnd) {
            // END IF, END LOOP ... name the block END closed: that word opens nothing.
            m_afterEnd = false;
            if (statementOpeners.contains(w))
                return;
        }
        if (w.isEmpty())
            return;
        if (m_first.isEmpty())
            m_first = w;
        if (w == QLatin1String("END")) {
            if (!m_blocks.isEmpty())
                m_blocks.removeLast();
            m_afterEnd = true;
            return;
        }
        if (w == QLatin1String("BEGIN")
            || (w == QLatin1String("PACKAGE") && m_first == QLatin1String("CREATE") && !m_opened)
            || (start && statementOpeners.contains(w))) {
            m_blocks.append(Block::Statement);
            m_opened = true;
        } else if (w == QLatin1String("CASE")) {
            m_blocks.append(Block::CaseValue);
            m_opened = true;
        } else if (w == QLatin1String("ROW") && previous == QLatin1String("EACH")) {
            m_statementStart = true; // a trigger's body
        }
        const bool inCaseValue = !m_blocks.isEmpty() && m_blocks.last() == Block::CaseValue;
        if (beforeStatement.contains(w)
            || (!inCaseValue && (w == QLatin1String("THEN") || w == QLatin1String("ELSE"))))
            m_statementStart = true;
    }

    QList<Block> m_blocks;
    QString m_first;
    QString m_previous;
    bool m_opened = false;
    bool m_statementStart = true;
    bool m_afterEnd = false;
};

} // namespace

qsizetype YScriptSplitter::compoundEnd(const QList<YScriptPart>& parts, qsizetype at)
{
    BlockDepth depth;
    for (qsizetype i = at; i < parts.size(); ++i) {
        const YScriptPart& part = parts.at(i);
        if (i > at && !part.delimiter.isEmpty() && part.delimiter != QLatin1String(";"))
            return -1;
        if (depth.read(part.text))
            return i;
        if (part.delimiter.isEmpty())
            return -1;
        depth.endOfStatement();
    }
    return -1;
}

bool YScriptSplitter::opensCompound(const QString& text)
{
    const QStringList words = leadingWords(text, 400);
    if (words.isEmpty())
        return false;
    static const QStringList openers = {QStringLiteral("IF"), QStringLiteral("CASE"),
                                        QStringLiteral("LOOP"), QStringLiteral("WHILE"),
                                        QStringLiteral("REPEAT"), QStringLiteral("FOR")};
    if (openers.contains(words.first()))
        return true;
    if (words.size() > 2 && words.at(1) == QLatin1String(":"))
        return true;
    if (words.size() > 1 && words.first() == QLatin1String("BEGIN"))
        return words.at(1) == QLatin1String("NOT");
    // SET STATEMENT ... FOR BEGIN ... END: settings for the run of one block.
    if (words.size() > 3 && words.first() == QLatin1String("SET") && words.at(1) == QLatin1String("STATEMENT")) {
        const qsizetype f = words.indexOf(QLatin1String("FOR"));
        return f > 1 && f + 1 < words.size() && words.at(f + 1) == QLatin1String("BEGIN");
    }
    if (words.first() != QLatin1String("CREATE"))
        return false;
    static const QStringList kinds = {QStringLiteral("PROCEDURE"), QStringLiteral("FUNCTION"),
                                      QStringLiteral("TRIGGER"), QStringLiteral("EVENT")};
    bool program = false;
    for (const QString& w : words) {
        if (!program && w == QLatin1String("PACKAGE"))
            return true; // a package's specification has no BEGIN, its body holds routines
        if (kinds.contains(w))
            program = true;
        else if (program && w == QLatin1String("BEGIN"))
            return true;
    }
    return false;
}

QList<YScriptPart> YScriptSplitter::split(const QString& script)
{
    QList<YScriptPart> parts;
    QString delimiter = QStringLiteral(";");
    const qsizetype n = script.size();
    qsizetype start = 0;     // where the current part begins
    qint32 startLine = 1;
    qint32 line = 1;
    qsizetype i = 0;
    bool atLineStart = true;

    auto finish = [&](qsizetype end, const QString& delim) {
        YScriptPart part;
        part.text = script.mid(start, end - start);
        part.delimiter = delim;
        part.statement = holdsStatement(part.text);
        // The line of the part's first character that is not a blank.
        part.line = startLine;
        for (qsizetype k = 0; k < part.text.size() && isBlank(part.text.at(k)); ++k)
            part.line += part.text.at(k) == u'\n' ? 1 : 0;
        if (!part.text.isEmpty() || !delim.isEmpty())
            parts.append(part);
    };

    while (i < n) {
        const QChar c = script.at(i);
        if (atLineStart) {
            // A DELIMITER line, where a statement may start, is a part of its own.
            qsizetype e = script.indexOf(u'\n', i);
            if (e < 0)
                e = n;
            const QString named = delimiterOf(QStringView(script).mid(i, e - i));
            if (!named.isEmpty() && !holdsStatement(script.mid(start, i - start))) {
                if (i > start)
                    finish(i, QString());
                YScriptPart part;
                part.text = script.mid(i, e - i);
                part.line = line;
                parts.append(part);
                delimiter = named;
                i = e;
                start = i;
                startLine = line;
                atLineStart = false;
                continue;
            }
        }
        atLineStart = false;
        if (c == u'\n') {
            ++line;
            ++i;
            atLineStart = true;
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`') {
            ++i;
            while (i < n) {
                const QChar d = script.at(i);
                if (d == u'\n')
                    ++line;
                if (d == u'\\' && c != u'`' && i + 1 < n) {
                    if (script.at(i + 1) == u'\n')
                        ++line;
                    i += 2;
                    continue;
                }
                ++i;
                if (d == c) {
                    if (i < n && script.at(i) == c) { // a doubled quote continues the text
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            continue;
        }
        // A line that starts with "--" before a statement begins is a comment whatever follows,
        // as the mariadb client reads a script.
        if (c == u'#' || (c == u'-' && i + 1 < n && script.at(i + 1) == u'-'
                          && (i + 2 >= n || isBlank(script.at(i + 2))
                              || ((i == 0 || script.at(i - 1) == u'\n' || script.at(i - 1) == u'\r')
                                  && !holdsStatement(script.mid(start, i - start)))))) {
            while (i < n && script.at(i) != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && script.at(i + 1) == u'*') {
            const qsizetype e = script.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype end = e < 0 ? n : e + 2;
            line += qint32(QStringView(script).mid(i, end - i).count(u'\n'));
            i = end;
            continue;
        }
        if (QStringView(script).mid(i).startsWith(delimiter)) {
            finish(i, delimiter);
            i += delimiter.size();
            start = i;
            startLine = line;
            continue;
        }
        ++i;
    }
    if (start < n)
        finish(n, QString());
    return parts;
}
