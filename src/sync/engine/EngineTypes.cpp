/*
 * Turns values into script text for each server type and carries the engine's messages out to
 * whatever hosts it. The text helpers keep no state and work from their arguments alone, so they
 * can be called in any order. Messages depend on one process-wide handler: what was last installed
 * decides where EngineShowMessage sends its text, with the Qt warning log as the fallback.
 */
#include "sync/engine/EngineTypes.h"
#include <QCoreApplication>
#include <QtGlobal>

namespace {
// The function-local static is built on first use, so a call during start-up cannot meet an
// unconstructed handler. The reference lets the setter replace the same object that the sender
// reads.
std::function<void(const QString&)>& showMessageHandler()
{
    static std::function<void(const QString&)> handler;
    return handler;
}
} // namespace

QString DefaultTerminator(TDatabaseType databaseType)
{
    // The go forms begin with a line break because the separator must stand on a line of its own.
    switch (databaseType) {
    case dbSybaseASA:
    case dbSybaseASE:
        return QStringLiteral("\r\ngo\r\n");
    case dbMSSQL:
        return QStringLiteral("\r\nGO\r\n");
    default:
        return QStringLiteral(";\r\n");
    }
}

QString SQLStringLiteral(const QString& text, TDatabaseType databaseType)
{
    QString out;
    out.reserve(text.size() + 8);
    out += QLatin1Char('\'');
    // Set only in the PostgreSQL branch, so no other server's literal can gain the E prefix.
    bool escaped = false;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (databaseType == dbMySQL) {
            switch (u) {
            case 0: out += QLatin1String("\\0"); break;
            case 8: out += QLatin1String("\\b"); break;
            case 9: out += QLatin1String("\\t"); break;
            case 10: out += QLatin1String("\\n"); break;
            case 13: out += QLatin1String("\\r"); break;
            case 26: out += QLatin1String("\\Z"); break;
            // A quote is doubled: it means the same with and without NO_BACKSLASH_ESCAPES.
            case '\'': out += QLatin1String("''"); break;
            case '\\': out += QLatin1String("\\\\"); break;
            default: out += c;
            }
        } else if (databaseType == dbPostgreSQL) {
            switch (u) {
            case 0: out += QLatin1String("\\x00"); escaped = true; break;
            case 8: out += QLatin1String("\\b"); escaped = true; break;
            case 9: out += QLatin1String("\\t"); escaped = true; break;
            case '\'': out += QLatin1String("''"); break;
            // A backslash is code 92, written as \x5c: the text a\z becomes E'a\x5cz'.
            case '\\': out += QString::asprintf("\\x%2x", unsigned(u)); escaped = true; break;
            default: out += c;
            }
        } else {
            if (u == '\'')
                out += QLatin1String("''");
            else
                out += c;
        }
    }
    out += QLatin1Char('\'');
    // PostgreSQL reads backslash escapes only in an E'' literal (standard strings are on by
    // default); without the prefix the text would come back with the escapes in it.
    if (escaped)
        out.prepend(QLatin1Char('E'));
    return out;
}

bool IsIntegerText(const QString& text, int& value)
{
    bool ok = false;
    // On failure toInt returns 0, so value is overwritten even when the result is false.
    value = text.toInt(&ok);
    return ok;
}

void EngineShowMessage(const QString& text)
{
    if (showMessageHandler())
        showMessageHandler()(text);
    else
        qWarning("%s", qPrintable(text));
}

std::function<void(const QString&)> SetEngineShowMessageHandler(std::function<void(const QString&)> handler)
{
    // The copy must be taken before the assignment below; the caller can pass it back later to
    // reinstate the earlier handler.
    auto previous = showMessageHandler();
    showMessageHandler() = std::move(handler);
    return previous;
}

void EngineProcessMessages()
{
    // Without an application object there is no event queue to serve, and the call does nothing.
    // Handlers run inside this call, so engine state may change before it returns.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

int CompareCodePoints(QStringView a, QStringView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    const QChar* pa = a.constData();
    const QChar* pb = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        ushort ca = pa[i].unicode();
        ushort cb = pb[i].unicode();
        if (ca == cb)
            continue;
        // Surrogates (supplementary code points) sort after every BMP character.
        const bool sa = ca >= 0xD800 && ca <= 0xDFFF;
        // Plain UTF-16 order would put U+10000 (D800 DC00) before U+FFFD, since D800 is less than
        // FFFD. When just one unit is a surrogate, that side is therefore the greater.
        const bool sb = cb >= 0xD800 && cb <= 0xDFFF;
        if (sa != sb)
            return sa ? 1 : -1;
        return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // With an equal common prefix the shorter text sorts first, so an empty text precedes any
    // other.
    return a.size() < b.size() ? -1 : 1;
}

QString NormalizeLineBreaks(const QString& text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A CR takes a directly following LF with it, so CR LF stays one break, while LF CR
        // becomes two.
        if (c == QLatin1Char('\r')) {
            out += QLatin1String("\r\n");
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += QLatin1String("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}
