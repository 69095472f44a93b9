#include "editor/MyScriptProcessor.h"

#include <QIODevice>

namespace {

// The lexer decides a token by looking at most two characters past its end; a token that
// ends closer than this to the end of the text read so far may change with more input.
constexpr qint64 kLookahead = 3;

bool sameWord(QStringView text, const char* word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

} // namespace

TMyScriptProcessor::TMyScriptProcessor()
{
    m_lexer.SetOmitBlank(false);
    m_lexer.SetOmitComment(false);
    m_lexer.SetUppered(false);
    m_lexer.SetQuotedString(true);
    m_lexer.SetAdvancedStringParsing(true);
}

void TMyScriptProcessor::SetDelimiter(const QString& delimiter)
{
    m_prop = delimiter.isEmpty() ? QStringLiteral(";") : delimiter;
    m_cur = m_prop;
}

void TMyScriptProcessor::reset()
{
    m_cur = m_prop;
    m_lexer.SetText(QString());
    m_lexer.SetBackslashEscapes(m_backslashEscapes);
    m_lexerStale = true;
    m_buf.clear();
    m_prevChar = QChar();
    m_base = 0;
    m_linePos = 0;
    m_line = 0;
    m_lineStart = 0;
    m_inStatement = false;
    m_scan = 0;
    m_stmtStart = 0;
    m_stmtLine = 1;
}

void TMyScriptProcessor::SetText(const QString& text)
{
    reset();
    m_device = nullptr;
    m_buf = text;
    qsizetype n = m_buf.size();
    while (n > 0 && m_buf.at(n - 1).unicode() <= 0x20)
        --n;
    m_buf.truncate(n);
    m_eof = true;
}

void TMyScriptProcessor::SetDevice(QIODevice* device, QStringConverter::Encoding encoding)
{
    reset();
    m_device = device;
    m_decoder = QStringDecoder(encoding);
    m_eof = device == nullptr;
}

void TMyScriptProcessor::advanceLinesTo(qint64 pos)
{
    for (qint64 i = m_linePos; i < pos; ++i) {
        const QChar c = m_buf.at(i);
        if (c == QLatin1Char('\n')) {
            if (charBefore(i) != QLatin1Char('\r'))
                ++m_line;
            m_lineStart = m_base + i + 1;
        } else if (c == QLatin1Char('\r')) {
            ++m_line;
            m_lineStart = m_base + i + 1;
        }
    }
    if (pos > m_linePos)
        m_linePos = pos;
}

QChar TMyScriptProcessor::charBefore(qint64 pos) const
{
    return pos > 0 ? m_buf.at(pos - 1) : m_prevChar;
}

QString TMyScriptProcessor::position(qint64 bufferPos)
{
    advanceLinesTo(bufferPos);
    return QStringLiteral("line %1, column %2").arg(m_line + 1).arg(m_base + bufferPos - m_lineStart + 1);
}

void TMyScriptProcessor::compact()
{
    const qint64 keep = m_inStatement ? m_stmtStart : m_scan;
    if (keep <= 0)
        return;
    advanceLinesTo(keep);
    m_prevChar = m_buf.at(keep - 1);
    m_buf.remove(0, keep);
    m_base += keep;
    m_linePos -= keep;
    m_scan -= keep;
    if (m_inStatement) {
        m_stmtStart -= keep;
        if (m_unterminatedAt >= 0)
            m_unterminatedAt -= keep;
    }
}

bool TMyScriptProcessor::fill()
{
    if (m_eof || !m_device)
        return false;
    m_lexer.SetText(QString());   // let go of the buffer so that it can grow in place
    m_lexerStale = true;
    compact();
    // Read at least as much as is held, so that a long token is rescanned a bounded number of times.
    const qint64 want = qMax<qint64>(m_chunk, qint64(m_buf.size()) * 2);
    const QByteArray bytes = m_device->read(want);
    if (!bytes.isEmpty())
        m_buf += m_decoder.decode(bytes);
    if (bytes.isEmpty() || m_device->atEnd()) {
        m_eof = true;
        qsizetype n = m_buf.size();
        while (n > m_scan && m_buf.at(n - 1).unicode() <= 0x20)
            --n;
        m_buf.truncate(n);
    }
    return true;
}

bool TMyScriptProcessor::isWordChar(QChar c) const
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u >= 128;
}

qint64 TMyScriptProcessor::findDelimiter(qint64 from, qint64 to, bool& needMore) const
{
    const qint64 dl = m_cur.size();
    const QChar first = m_cur.at(0);
    const bool wordStart = isWordChar(first);
    const bool wordEnd = isWordChar(m_cur.back());
    const qint64 len = m_buf.size();
    const QStringView view(m_buf);
    qint64 p = from;
    while (p < to) {
        p = view.indexOf(first, p);
        if (p < 0 || p >= to)
            return -1;
        if (p + dl > len) {
            if (!m_eof)
                needMore = true;
            return -1;
        }
        if (view.mid(p, dl) == m_cur && !(wordStart && isWordChar(charBefore(p)))) {
            if (!wordEnd)
                return p;
            if (p + dl < len) {
                if (!isWordChar(m_buf.at(p + dl)))
                    return p;
            } else if (!m_eof) {
                needMore = true;
                return -1;
            } else {
                return p;
            }
        }
        ++p;
    }
    return -1;
}

void TMyScriptProcessor::startStatement()
{
    m_inStatement = true;
    m_stmtStart = m_scan;
    m_hasTokens = false;
    m_hasContent = false;
    m_significant = 0;
    m_firstWord.clear();
    m_lineCommentOpen = false;
    m_bd = bdStart;
    m_defValueSeen = false;
    m_block = false;
    m_depth = 0;
    m_pendingEnd = false;
    m_unterminatedAt = -1;
    m_unterminatedWhat.clear();
}

void TMyScriptProcessor::noteBlockToken(int code, qint64 start, qint64 end)
{
    const QStringView w = QStringView(m_buf).mid(start, end - start);
    switch (m_bd) {
    case bdStart:
        m_bd = code == TMyParser::kwCreate ? bdAfterCreate : bdDone;
        break;
    case bdAfterCreate:
        if (code == TMyParser::kwOr) {
            m_bd = bdOr;
        } else if (code == TMyParser::lexIdent && sameWord(w, "DEFINER")) {
            m_bd = bdDefinerEq;
        } else if (code == TMyParser::lexIdent && sameWord(w, "AGGREGATE")) {
            // CREATE AGGREGATE FUNCTION
        } else if (code == TMyParser::kwFunction || code == TMyParser::kwProcedure || code == TMyParser::kwTrigger
                   || (code == TMyParser::lexIdent && (sameWord(w, "EVENT") || sameWord(w, "PACKAGE")))) {
            m_block = true;
            m_bd = bdDone;
        } else {
            m_bd = bdDone;
        }
        break;
    case bdOr:
        m_bd = code == TMyParser::kwReplace ? bdAfterCreate : bdDone;
        break;
    case bdDefinerEq:
        if (code == 2) {
            m_bd = bdDefinerValue;
            m_defValueSeen = false;
        } else {
            m_bd = bdDone;
        }
        break;
    case bdDefinerValue:
        m_defValueSeen = true;
        break;
    case bdDone:
        break;
    }
}

void TMyScriptProcessor::noteDepthToken(int code, qint64 start, qint64 end)
{
    const QStringView w = QStringView(m_buf).mid(start, end - start);
    const bool ident = code == TMyParser::lexIdent;
    if (m_pendingEnd) {
        m_pendingEnd = false;
        if (code == TMyParser::kwFor
            || (ident && (sameWord(w, "IF") || sameWord(w, "LOOP") || sameWord(w, "WHILE") || sameWord(w, "REPEAT"))))
            return;
        --m_depth;
        if (ident && sameWord(w, "CASE"))
            return;
    }
    if (code == TMyParser::kwBegin || (ident && sameWord(w, "CASE")))
        ++m_depth;
    else if (code == TMyParser::kwEnd)
        m_pendingEnd = true;
}

bool TMyScriptProcessor::emitStatement(qint64 end, TScriptStatement& st, bool atEnd)
{
    advanceLinesTo(m_stmtStart);
    st = TScriptStatement();
    st.StartOffset = m_base + m_stmtStart;
    st.StartLine = m_line + 1;
    st.StartColumn = m_base + m_stmtStart - m_lineStart + 1;
    st.SQL = m_buf.mid(m_stmtStart, end - m_stmtStart);
    st.StatementType = m_block ? stBlock : stOrdinary;
    st.FirstWord = m_firstWord;
    st.EndsInLineComment = m_lineCommentOpen;
    m_stmtLine = st.StartLine;
    if (m_unterminatedAt >= 0) {
        st.Error = QStringLiteral("Unterminated %1 starting at %2").arg(m_unterminatedWhat, position(m_unterminatedAt));
    } else if (atEnd && m_block && m_depth - (m_pendingEnd ? 1 : 0) > 0) {
        st.Error = QStringLiteral("Unterminated block starting at line %1, column %2").arg(st.StartLine).arg(st.StartColumn);
    }
    m_inStatement = false;
    return true;
}

bool TMyScriptProcessor::NextStatement(TScriptStatement& st)
{
    for (;;) {
        if (!m_inStatement)
            startStatement();
        const qint64 len = m_buf.size();
        if (m_scan >= len) {
            if (!m_eof) {
                fill();
                continue;
            }
            if (m_hasTokens && (m_hasContent || m_unterminatedAt >= 0)) {
                emitStatement(len, st, true);
                m_scan = len;
                return true;
            }
            m_inStatement = false;
            return false;
        }
        if (m_lexerStale) {
            m_lexer.SetText(m_buf);
            m_lexerStale = false;
        }
        m_lexer.SetPosition(m_scan, false);
        int code;
        try {
            code = m_lexer.GetNextCode();
        } catch (EParserError& e) {
            if (!m_eof) {
                bool onlyControls = true;
                for (qint64 i = e.Position(); i < len && onlyControls; ++i)
                    onlyControls = m_buf.at(i).unicode() <= 0x20;
                if (onlyControls) {   // may be trailing characters, dropped at the end of the text
                    fill();
                    continue;
                }
            }
            const qint64 at = e.Position();
            advanceLinesTo(at);
            e.SetLocation(m_base + at, m_line + 1, m_base + at - m_lineStart + 1);
            throw;
        }
        const qint64 ts = m_lexer.TokenStart();
        const qint64 te = ts + m_lexer.TokenLength();
        if (!m_eof && te > len - kLookahead) {
            fill();
            continue;
        }

        if (code == TMyParser::lexBlank) {
            if (!m_hasTokens) {
                m_stmtStart = te;
            } else if (m_lineCommentOpen) {
                for (qint64 i = ts; i < te; ++i)
                    if (isBreak(m_buf.at(i)))
                        m_lineCommentOpen = false;
            }
            if (m_bd == bdDefinerValue && m_defValueSeen)
                m_bd = bdAfterCreate;
            m_scan = te;
            continue;
        }
        if (code == TMyParser::lexComment) {
            m_hasTokens = true;
            if (m_buf.at(ts) == QLatin1Char('/')) {
                m_lineCommentOpen = false;
                const QStringView c = QStringView(m_buf).mid(ts, te - ts);
                if (c.startsWith(QLatin1String("/*!")) || c.startsWith(QLatin1String("/*M!")))
                    m_hasContent = true;
            } else {
                m_lineCommentOpen = true;
            }
            if (m_lexer.TokenUnterminated()) {
                m_unterminatedAt = ts;
                m_unterminatedWhat = QStringLiteral("comment");
            }
            if (m_bd == bdDefinerValue && m_defValueSeen)
                m_bd = bdAfterCreate;
            m_scan = te;
            continue;
        }

        // A DELIMITER command: only as the first word of a statement, followed by a blank.
        if (m_significant == 0 && code == TMyParser::kwDelimiter) {
            const QChar next = te < len ? m_buf.at(te) : QChar();
            if (te >= len || next == QLatin1Char(' ') || next == QLatin1Char('\t') || isBreak(next)) {
                qint64 p = te;
                while (p < len && (m_buf.at(p) == QLatin1Char(' ') || m_buf.at(p) == QLatin1Char('\t')))
                    ++p;
                const qint64 valueStart = p;
                while (p < len && m_buf.at(p).unicode() > 0x20)
                    ++p;
                if (p >= len && !m_eof) {
                    fill();
                    continue;
                }
                QString value = m_buf.mid(valueStart, p - valueStart);
                if (value.size() >= 2 && (value.front() == QLatin1Char('\'') || value.front() == QLatin1Char('"')
                                          || value.front() == QLatin1Char('`'))
                    && value.back() == value.front())
                    value = value.mid(1, value.size() - 2);
                m_hasTokens = true;
                m_firstWord = QStringLiteral("DELIMITER");
                emitStatement(p, st, false);
                st.StatementType = stDelimiter;
                st.Omit = true;
                if (value.isEmpty())
                    st.Error = QStringLiteral("DELIMITER must be followed by a 'delimiter' character or string (line %1)").arg(st.StartLine);
                else if (value.contains(QLatin1Char('\\')))
                    st.Error = QStringLiteral("DELIMITER cannot contain a backslash character (line %1)").arg(st.StartLine);
                else
                    m_cur = value;
                m_scan = p;
                return true;
            }
        }

        const bool quoted = code == TMyParser::lexString || (code == TMyParser::lexIdent && m_buf.at(ts) == QLatin1Char('`'));
        qint64 delimAt = -1;
        if (!quoted && !(m_block && m_cur == QLatin1String(";"))) {
            bool needMore = false;
            delimAt = findDelimiter(ts, te, needMore);
            if (needMore) {
                fill();
                continue;
            }
        }
        if (delimAt >= 0) {
            const qint64 next = delimAt + m_cur.size();
            if (m_hasContent || delimAt > ts || m_unterminatedAt >= 0) {
                if (delimAt > ts)
                    m_lineCommentOpen = false;
                emitStatement(delimAt, st, false);
                m_scan = next;
                return true;
            }
            m_inStatement = false;   // nothing but blanks and comments: not sent
            m_scan = next;
            continue;
        }
        // A line holding only "/" ends a block statement.
        if (code == TMyParser::symSlash && m_block && m_cur == m_prop
            && (isBreak(charBefore(ts)) || (m_base + ts == 0))) {
            bool slashLine = false;
            qint64 resume = te;
            if (te >= len) {
                slashLine = true;
            } else {
                int nextCode = TMyParser::lexEnd;
                try {
                    m_lexer.SetPosition(te, false);
                    nextCode = m_lexer.GetNextCode();
                } catch (const EParserError&) {
                    nextCode = TMyParser::lexSymbol;
                }
                const qint64 ne = m_lexer.TokenStart() + m_lexer.TokenLength();
                if (nextCode == TMyParser::lexBlank) {
                    if (!m_eof && ne > len - kLookahead) {
                        fill();
                        continue;
                    }
                    for (qint64 i = te; i < ne; ++i)
                        if (isBreak(m_buf.at(i)))
                            slashLine = true;
                    if (ne >= len)
                        slashLine = true;
                    resume = ne;
                }
            }
            if (slashLine) {
                emitStatement(ts, st, false);
                m_scan = resume;
                return true;
            }
        }

        m_hasTokens = true;
        m_hasContent = true;
        m_lineCommentOpen = false;
        ++m_significant;
        if (m_significant == 1 && ((code == TMyParser::lexIdent && !quoted) || code >= 100))
            m_firstWord = m_buf.mid(ts, te - ts).toUpper();
        if (m_bd != bdDone)
            noteBlockToken(code, ts, te);
        if (m_block)
            noteDepthToken(code, ts, te);
        if (m_lexer.TokenUnterminated()) {
            m_unterminatedAt = ts;
            m_unterminatedWhat = code == TMyParser::lexString ? QStringLiteral("string") : QStringLiteral("quoted identifier");
        }
        m_scan = te;
    }
}
