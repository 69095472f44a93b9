#pragma once
// The syntax tree shown beside an editor's memo: the statements of an SQL text as the
// formatter's parser reads them, the elements of an XML or HTML page, the blocks of a
// brace language. Plain values, built without a display.
#include <QList>
#include <QString>

/// One node of the tree: what it is, the 0-based lines it spans, its parts.
struct TSyntaxNode {
    QString Caption;
    int FirstLine = 0;
    int LastLine = 0;
    QList<TSyntaxNode> Children;
};

namespace SyntaxTree {

/// The statements of an SQL script. A text the parser takes whole gives its tree; else each
/// statement of the script (split at its delimiters) is parsed alone, and one the parser cannot
/// take is a leaf "(not parsed) " + its first words.
QList<TSyntaxNode> BuildSql(const QString& text);
/// The elements of an XML or HTML text: one node per element ("<name>", with its id or name
/// attribute), nested as the tags nest. HTML's empty elements hold nothing and the contents
/// of script and style elements are not read as tags.
QList<TSyntaxNode> BuildMarkup(const QString& text, bool html);
/// The { } blocks of a C-like text (Java, PHP code): each captioned by the words before its
/// brace; braces in strings and comments do not count.
QList<TSyntaxNode> BuildBraces(const QString& text);

/// The child indexes leading from the top to the innermost node holding the line (empty when
/// no node does).
QList<int> PathAt(const QList<TSyntaxNode>& nodes, int line);

} // namespace SyntaxTree
