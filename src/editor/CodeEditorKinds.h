#pragma once
// What the code editor decides by file kind, with no widget: the highlighter, the language
// shown in the status bar, the completion word lists, the save filter, the comment marks, the
// words the highlighter colours, and the text coding a file was read with.
#include "editor/SQLCompletion.h"

#include <QByteArray>
#include <QList>
#include <QString>

/// The highlighter of a kind. HTML highlights embedded PHP too; the default highlighting (any
/// other kind) is the PHP one.
enum class TCodeLexer { PHP, HTML, Java, XML };

struct TCodeFileKind {
    QString Type;          ///< the extension in lower case with its dot; empty: none
    TCodeLexer Lexer = TCodeLexer::PHP;
    QString Language;      ///< "php", "java", "html", "xml"; empty for any other kind
    QString Filter;        ///< the save dialog's filter ("Desc|pattern|...")
    QString DefaultExt;    ///< the save dialog's default extension
    QString LineComment;   ///< "//" for PHP and Java; empty where only block comments exist
    QString BlockStart, BlockEnd; ///< "<!--" and "-->" for HTML and XML
};

namespace CodeEditorKinds {

/// The kind of a type (the extension, any letter case, with its dot).
TCodeFileKind KindOf(const QString& type);
/// Status panel 2: "Language : " + the language, empty for a kind without one.
QString LanguageText(const TCodeFileKind& kind);
/// The shipped word lists of a kind: the words inserted and the texts shown (line i of one
/// belongs to line i of the other); empty paths for a kind without lists.
QString ItemsFile(const TCodeFileKind& kind);
QString DisplayFile(const TCodeFileKind& kind);
/// The completion entries of a kind: empty when either list file is missing.
QList<TCompletionItem> LoadWords(const TCodeFileKind& kind);

/// The category of an entry: its detail text up to the first ":" ("tag", "keyword"...).
QString Category(const TCompletionItem& item);
/// The words the highlighter colours for entries of the given categories: each entry's shown
/// text up to its first character that cannot be part of a name, blank-separated, in lower
/// case when asked (the HTML and PHP highlighter compares in lower case).
QByteArray HighlightWords(const QList<TCompletionItem>& items, const QStringList& categories, bool lowerCase);
/// How many characters the caret steps back after an inserted completion: into an empty
/// attribute value (`name=""`) or to the gap of a snippet ("<!--  -->").
int CaretStepBack(const QString& inserted);

} // namespace CodeEditorKinds

/// How a file's text was coded: its encoding (as TEditorTextFormat::Encoding), its first line
/// break (as TEditorTextFormat::LineBreak, 0 when the text has none) and whether it starts with
/// a byte-order mark.
struct TCodeTextCoding {
    int Encoding = 0;
    int LineBreak = 0;
    bool Bom = false;

    /// The coding of file bytes: a byte-order mark decides the encoding, else `encoding` (the
    /// setting), except that a text without a mark is never UTF-16: it is "ANSI" then.
    static TCodeTextCoding Detect(const QByteArray& bytes, int encoding);
    /// True when two encodings write the same bytes: "ANSI" with the default charset is UTF-8.
    static bool SameEncoding(int a, int b, int fontCharset);
};
