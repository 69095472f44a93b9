/*
 * Derives what the code editor needs to know about a file from its extension and its bytes. KindOf
 * picks a row of a fixed table, and the resulting TCodeFileKind feeds the status text, the word
 * list paths and LoadWords; the loaded entries then go through Category and HighlightWords to give
 * the highlighter its words. An empty Language is the shared sign of a kind without word lists.
 * TCodeTextCoding stands apart: it works on raw bytes and encoding numbers.
 */
#include "editor/CodeEditorKinds.h"

#include "editor/EditorTextFile.h"
#include "platform/AppPaths.h"

#include <QFileInfo>
#include <QSet>

namespace CodeEditorKinds {

// The type must match one blank-separated extension of a row exactly, dot included, once in lower
// case. ".HTM" becomes ".htm" and takes the HTML row, whose default extension is "html"; "php"
// without its dot falls to the default row.
TCodeFileKind KindOf(const QString& type)
{
    struct Row {
        const char* types;
        TCodeLexer lexer;
        const char* language;
        const char* filter;
        const char* ext;
        const char* lineComment;
    };
    static const Row rows[] = {
        {".php", TCodeLexer::PHP, "php", "PHP files (*.php)|*.php", "php", "//"},
        {".java", TCodeLexer::Java, "java", "Java files (*.java)|*.java", "java", "//"},
        {".html .htm", TCodeLexer::HTML, "html", "HTML files (*.html)|*.html", "html", ""},
        {".xml", TCodeLexer::XML, "xml", "XML files (*.xml)|*.xml", "xml", ""},
    };
    // Any other kind: the default (PHP) highlighting and a filter of the four kinds.
    static const Row other = {
        "", TCodeLexer::PHP, "",
        "PHP files (*.php)|*.php|Java files (*.java)|*.java|HTML files (*.html)|*.html|XML files (*.xml)|*.xml", "php", "//"};
    TCodeFileKind k;
    k.Type = type.toLower();
    const Row* row = &other;
    for (const Row& r : rows)
        if (!k.Type.isEmpty() && QString::fromLatin1(r.types).split(QLatin1Char(' ')).contains(k.Type))
            row = &r;
    k.Lexer = row->lexer;
    k.Language = QString::fromLatin1(row->language);
    k.Filter = QString::fromLatin1(row->filter);
    k.DefaultExt = QString::fromLatin1(row->ext);
    k.LineComment = QString::fromLatin1(row->lineComment);
    // A kind gets either a line comment or a pair of block marks, not both, so an empty
    // LineComment tells the caller to use the pair.
    if (k.LineComment.isEmpty()) {
        k.BlockStart = QStringLiteral("<!--");
        k.BlockEnd = QStringLiteral("-->");
    }
    return k;
}

QString LanguageText(const TCodeFileKind& kind)
{
    return kind.Language.isEmpty() ? QString() : QStringLiteral("Language : ") + kind.Language;
}

QString ItemsFile(const TCodeFileKind& kind)
{
    return kind.Language.isEmpty() ? QString()
                                   : AppPaths::sharedFile(QStringLiteral("wordlists/") + kind.Language
                                                          + QStringLiteral("autocomplete.txt"));
}

QString DisplayFile(const TCodeFileKind& kind)
{
    return kind.Language.isEmpty()
        ? QString()
        : AppPaths::sharedFile(QStringLiteral("wordlists/") + kind.Language + QStringLiteral("display.txt"));
}

QList<TCompletionItem> LoadWords(const TCodeFileKind& kind)
{
    const QString items = ItemsFile(kind), display = DisplayFile(kind);
    // Both files are needed because their lines are matched by position. Testing one path for
    // emptiness is enough, as both are empty for the same kinds.
    if (items.isEmpty() || !QFileInfo(items).isFile() || !QFileInfo(display).isFile())
        return {};
    return SQLCompletion::LoadWordLists(items, display);
}

// A detail without a colon is returned whole, trimmed.
QString Category(const TCompletionItem& item)
{
    return item.Detail.section(QLatin1Char(':'), 0, 0).trimmed();
}

QByteArray HighlightWords(const QList<TCompletionItem>& items, const QStringList& categories, bool lowerCase)
{
    QStringList words;
    QSet<QString> seen;
    for (const TCompletionItem& item : items) {
        if (!categories.contains(Category(item)))
            continue;
        QString word;
        // Copying stops at the first character outside the name set: "strlen(string)" gives
        // "strlen", and "<div" gives an empty word, which is left out below.
        for (const QChar c : item.Display) {
            if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('-')
                  || c == QLatin1Char(':')))
                break;
            word += c;
        }
        // Lower case comes before the duplicate check, so "Echo" and "echo" merge into one word
        // when it is asked for and stay two otherwise.
        if (lowerCase)
            word = word.toLower();
        if (!word.isEmpty() && !seen.contains(word)) {
            seen.insert(word);
            words << word;
        }
    }
    return words.join(QLatin1Char(' ')).toUtf8();
}

int CaretStepBack(const QString& inserted)
{
    if (inserted.endsWith(QLatin1String("=\"\"")))
        return 1;
    // The caret lands between the two blanks of the first gap. "<!--  -->" has 9 characters and
    // its gap starts at 4, so the step is 9 - 4 - 1 = 4, which leaves the caret at position 5.
    // Without a gap it stays at the end.
    const int gap = int(inserted.indexOf(QLatin1String("  ")));
    return gap < 0 ? 0 : int(inserted.size()) - gap - 1;
}

} // namespace CodeEditorKinds

TCodeTextCoding TCodeTextCoding::Detect(const QByteArray& bytes, int encoding)
{
    TCodeTextCoding c;
    // Without a byte-order mark UTF-16 cannot be told: such a text is read as "ANSI".
    c.Encoding = encoding == 1 || encoding == 2 ? 0 : encoding;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        c.Encoding = 3;
        c.Bom = true;
    } else if (bytes.startsWith("\xFF\xFE")) {
        c.Encoding = 1;
        c.Bom = true;
    } else if (bytes.startsWith("\xFE\xFF")) {
        c.Encoding = 2;
        c.Bom = true;
    }
    // UTF-16 line breaks are found by their low byte; the zero bytes around them do not matter.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Only the first break decides, so a file with mixed breaks reports the one it starts
        // with: 1 for CR LF, 2 for LF, 3 for a lone CR.
        if (bytes[i] == '\n') {
            c.LineBreak = 2;
            break;
        }
        if (bytes[i] == '\r') {
            // In UTF-16 a zero byte lies between the two characters: CR LF is 0D 00 0A 00 in
            // little-endian order, so the LF is two bytes on. In the other encodings it is the
            // next byte.
            const qsizetype next = c.Encoding == 1 || c.Encoding == 2 ? i + 2 : i + 1;
            c.LineBreak = next < bytes.size() && bytes[next] == '\n' ? 1 : 3;
            break;
        }
    }
    return c;
}

bool TCodeTextCoding::SameEncoding(int a, int b, int fontCharset)
{
    // Encoding 0 is treated as 3 when the font charset maps to utf8mb4, so 0 and 3 then compare
    // equal; with another charset they differ. The byte-order mark plays no part in this.
    const auto codec = [fontCharset](int e) {
        if (e == 0)
            return TEditorTextFormat::AnsiCharsetName(fontCharset) == QLatin1String("utf8mb4") ? 3 : 0;
        return e;
    };
    return codec(a) == codec(b);
}
