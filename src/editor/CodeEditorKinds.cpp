#include "editor/CodeEditorKinds.h"

#include "editor/EditorTextFile.h"
#include "platform/AppPaths.h"

#include <QFileInfo>
#include <QSet>

namespace CodeEditorKinds {

TCodeFileKind KindOf(const QString& type)
{
    TCodeFileKind k;
    k.Type = type.toLower();
    if (k.Type == QLatin1String(".php")) {
        k.Language = QStringLiteral("php");
        k.Filter = QStringLiteral("PHP files (*.php)|*.php");
        k.DefaultExt = QStringLiteral("php");
        k.LineComment = QStringLiteral("//");
    } else if (k.Type == QLatin1String(".java")) {
        k.Lexer = TCodeLexer::Java;
        k.Language = QStringLiteral("java");
        k.Filter = QStringLiteral("Java files (*.java)|*.java");
        k.DefaultExt = QStringLiteral("java");
        k.LineComment = QStringLiteral("//");
    } else if (k.Type == QLatin1String(".html") || k.Type == QLatin1String(".htm")) {
        k.Lexer = TCodeLexer::HTML;
        k.Language = QStringLiteral("html");
        k.Filter = QStringLiteral("Html files (*.html)|*.html");
        k.DefaultExt = QStringLiteral("html");
    } else if (k.Type == QLatin1String(".xml")) {
        k.Lexer = TCodeLexer::XML;
        k.Language = QStringLiteral("xml");
        k.Filter = QStringLiteral("XML files (*.xml)|*.xml");
        k.DefaultExt = QStringLiteral("xml");
    } else {
        k.Filter = QStringLiteral(
            "PHP files (*.php)|*.php|Java (*.java)|*.java|HTML files (*.html)|*.html|XML files (*.xml)|*.xml");
        k.DefaultExt = QStringLiteral("php");
        k.LineComment = QStringLiteral("//");
    }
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
    if (items.isEmpty() || !QFileInfo(items).isFile() || !QFileInfo(display).isFile())
        return {};
    return SQLCompletion::LoadWordLists(items, display);
}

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
        for (const QChar c : item.Display) {
            if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('-')
                  || c == QLatin1Char(':')))
                break;
            word += c;
        }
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
        if (bytes[i] == '\n') {
            c.LineBreak = 2;
            break;
        }
        if (bytes[i] == '\r') {
            const qsizetype next = c.Encoding == 1 || c.Encoding == 2 ? i + 2 : i + 1;
            c.LineBreak = next < bytes.size() && bytes[next] == '\n' ? 1 : 3;
            break;
        }
    }
    return c;
}

bool TCodeTextCoding::SameEncoding(int a, int b, int fontCharset)
{
    const auto codec = [fontCharset](int e) {
        if (e == 0)
            return TEditorTextFormat::AnsiCharsetName(fontCharset) == QLatin1String("utf8mb4") ? 3 : 0;
        return e;
    };
    return codec(a) == codec(b);
}
