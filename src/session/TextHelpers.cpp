/*
 * Gathers stateless text functions and one piece of shared state, the default prompt asker.
 * SubstituteMacro fills a single named macro, while PromptAmpParams walks the whole text and asks
 * for a value at every "&name"; both use isNameChar to decide where a name ends. The asker
 * installed by SetDefaultAmpPromptAsker serves later PromptAmpParams calls that bring none of
 * their own. VersionToNumber builds on DigitsAndDots, so a raw server version text can be passed
 * to it. The lookup functions turn setting names into numbers and fall back to a default for
 * unknown names.
 */
#include "session/TextHelpers.h"

#include <QHash>

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// A function-local static is constructed on first use, so an asker can be installed even during
// static initialisation. It starts out empty.
AmpPromptAsker& defaultAsker()
{
    static AmpPromptAsker asker;
    return asker;
}

} // namespace

QString SubstituteMacro(const QString& text, const QString& name, const QString& value,
                        const QString& quoteFlag)
{
    if (name.isEmpty())
        return text;
    // The first "&name" that stands as a whole word is the macro; an "&" of another macro,
    // of the && operator or inside a literal is passed over, and "&tables" is not "&table".
    const QString ref = QLatin1Char('&') + name;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(ref, from);
        if (at < 0)
            return text;
        const qsizetype end = at + ref.size();
        // With name "table", the text "&tables &table" matches first at 0, where the following "s"
        // rejects it, then at 8, where the text ends and the value goes in.
        if (end >= text.size() || !isNameChar(text.at(end))) {
            const QString filled = quoteFlag.toUpper() == QLatin1String("Y")
                ? QLatin1Char('\'') + value + QLatin1Char('\'')
                : value;
            return text.left(at) + filled + text.mid(end);
        }
        // Moving on by one character is enough to get past the rejected "&" and guarantees that
        // the loop ends.
        from = at + 1;
    }
}

QString PromptAmpParams(const QString& text, const AmpPromptAsker& ask)
{
    const AmpPromptAsker& asker = ask ? ask : defaultAsker();
    QHash<QString, QString> asked; // lower-cased prompt name -> value
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('&')) {
            out += c;
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && isNameChar(text.at(end)))
            ++end;
        if (end == i + 1) { // a bare "&" (the && operator, "& "): no prompt
            out += c;
            ++i;
            continue;
        }
        const QString promptName = text.mid(i, end - i);
        const QString key = promptName.toLower();
        auto it = asked.constFind(key);
        // The lower-cased key makes "&Db" and "&DB" share one answer, and the asker sees the
        // spelling that came first. With no asker at all the value is empty and the prompt simply
        // disappears from the text.
        if (it == asked.constEnd())
            it = asked.insert(key, asker ? asker(promptName) : QString());
        out += it.value();
        // Scanning resumes after the prompt in the source text, so an "&" inside an answer is not
        // taken as another prompt.
        i = end;
    }
    return out;
}

// Returning the previous asker lets a caller put it back by passing it in again.
AmpPromptAsker SetDefaultAmpPromptAsker(AmpPromptAsker ask)
{
    AmpPromptAsker previous = std::move(defaultAsker());
    defaultAsker() = std::move(ask);
    return previous;
}

QString RepeatText(int count, const QString& text)
{
    return count > 0 ? text.repeated(count) : QString();
}

bool StringListContains(const QStringList& list, const QString& text)
{
    return list.contains(text, Qt::CaseSensitive);
}

int StringListIndexOf(const QStringList& list, const QString& text)
{
    return int(list.indexOf(text));
}

int StringListIndexOfText(const QStringList& list, const QString& text)
{
    const QString wanted = text.toLower();
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).toLower() == wanted)
            return i;
    return -1;
}

bool HasBracket(const QString& text)
{
    return text.contains(QLatin1Char('['));
}

bool HasDash(const QString& text)
{
    return text.contains(QLatin1Char('-'));
}

// An empty text passes, as it holds no forbidden character.
bool IsPlainName(const QString& text)
{
    for (const QChar c : text)
        if (QStringLiteral("/*.\"|\\").contains(c))
            return false;
    return true;
}

// Only the characters are tested, not their order or ranges, so "99:99" passes as well.
bool IsDateTimeText(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!(c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char(':')
              || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
            return false;
    return true;
}

bool YesNoToBool(const QString& text)
{
    return text.toUpper() == QLatin1String("Y");
}

QString DigitsOnly(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

QString DigitsAndDots(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && !(text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9')))
        ++i;
    QString out;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'))
            out += c;
        else
            break;
    }
    // A dot that ended the run is no part of the version: "8.0.-x" is collected as "8.0." and
    // comes back as "8.0".
    while (out.endsWith(QLatin1Char('.')))
        out.chop(1);
    return out;
}

int VersionToNumber(const QString& text)
{
    const QStringList parts = DigitsAndDots(text).split(QLatin1Char('.'));
    bool ok = false;
    const int major = parts.value(0).toInt(&ok);
    // A text without digits arrives here as one empty part, which does not convert, and gives 0.
    if (!ok)
        return 0;
    if (parts.size() < 2 || parts.at(1).isEmpty())
        return major;
    const int minor = parts.at(1).toInt();
    // The cap keeps the minor part from running into the next major: 5.7 gives 57, 5.12 gives 59
    // and not 62. From major 10 on there are two digits for it, so 10.4 gives 1004 and sorts below
    // 10.11 with 1011.
    if (major < 10)
        return major * 10 + qMin(minor, 9);
    return major * 100 + qMin(minor, 99);
}

QString TextBefore(const QString& text, QChar c)
{
    const qsizetype at = text.indexOf(c);
    return at < 0 ? text : text.left(at);
}

QString RemoveChar(const QString& text, QChar c)
{
    QString out = text;
    out.remove(c);
    return out;
}

// Positions count from 1: position 2 of "abc" gives "a c". A position outside the text leaves it
// unchanged.
QString BlankCharAt(const QString& text, int position)
{
    if (position < 1 || position > text.size())
        return text;
    QString out = text;
    out[position - 1] = QLatin1Char(' ');
    return out;
}

QString AddTrailingBackslash(const QString& path)
{
    if (path.endsWith(QLatin1Char('/')))
        return path;
    return path + QLatin1Char('/');
}

int EncodingIndex(const QString& name)
{
    static const QStringList names{QStringLiteral("ANSI"), QStringLiteral("Unicode"),
                                   QStringLiteral("Swapped Unicode"), QStringLiteral("UTF-8")};
    // A name not in the list has index -1, which qMax lifts to 0, the same as "ANSI". The
    // comparison is case-sensitive, so "utf-8" gives 0 too.
    return qMax(0, int(names.indexOf(name)));
}

int LineBreakIndex(const QString& name)
{
    static const QStringList names{QStringLiteral("Default"), QStringLiteral("Windows (CR/NL)"),
                                   QStringLiteral("Unix (CR)"), QStringLiteral("Macintosh (NL)")};
    return qMax(0, int(names.indexOf(name)));
}

int CharsetToFontCharset(const QString& name)
{
    // The keys must stay in upper case because the lookup upper-cases the name: "Russian" finds
    // 204. An unknown name gets 1, the code of DEFAULT.
    static const QHash<QString, int> codes{
        {QStringLiteral("DEFAULT"), 1},      {QStringLiteral("WESTERN"), 0},
        {QStringLiteral("RUSSIAN"), 204},    {QStringLiteral("HEBREW"), 177},
        {QStringLiteral("ARABIC"), 178},     {QStringLiteral("GREEK"), 161},
        {QStringLiteral("TURKISH"), 162},    {QStringLiteral("BALTIC"), 186},
        {QStringLiteral("CENTRAL EUROPE"), 238}, {QStringLiteral("SYMBOL"), 2},
        {QStringLiteral("VIETNAMESE"), 163}, {QStringLiteral("JOHAB"), 130},
        {QStringLiteral("THAI"), 222},       {QStringLiteral("GB2312"), 134},
        {QStringLiteral("CHINESEBIG5"), 136}, {QStringLiteral("SHIFTJI"), 128},
        {QStringLiteral("HANGEUL"), 129},    {QStringLiteral("MAC"), 77},
        {QStringLiteral("OEM"), 255}};
    return codes.value(name.toUpper(), 1);
}

bool IsSpecialFontCharset(int code)
{
    // In the table of CharsetToFontCharset these five codes belong to WESTERN, DEFAULT, SYMBOL,
    // MAC and OEM; 204 for RUSSIAN, for example, gives true.
    switch (code) {
    case 0: case 1: case 2: case 77: case 255:
        return false;
    default:
        return true;
    }
}
