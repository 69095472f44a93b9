#pragma once
// A script split into its statements, DELIMITER lines and the text between them.

#include <QList>
#include <QString>

/// One part of a script: a statement (its text without the delimiter that ends it), or a
/// DELIMITER line or text between statements that holds no statement (blanks, comments).
struct YScriptPart {
    QString text;          ///< the part's text as it stands in the script
    QString delimiter;     ///< for a statement: the delimiter that ended it (empty at the end)
    bool statement = false;
    qint32 line = 1;       ///< 1-based line of the script of its first character not a blank
};

/// Splits a MySQL script into statements the way the `mariadb` client does: at the current
/// delimiter (";" until a DELIMITER line names another) outside quotes, back quotes and
/// comments ("-- ", "#", "/* */"). Joining the parts' texts and delimiters, with the text
/// between them, gives the script again.
class YScriptSplitter {
public:
    static QList<YScriptPart> split(const QString& script);

    /// True when a statement's text begins a compound statement that a ";" inside it would
    /// cut short in a script without DELIMITER lines (a script run by the server itself):
    /// IF, CASE, LOOP, WHILE, REPEAT, a label, BEGIN NOT ATOMIC, or a CREATE of a routine,
    /// trigger or event whose body is a BEGIN ... END.
    static bool opensCompound(const QString& text);

    /// For a part that opens a compound statement (see opensCompound), the index of the part
    /// whose text closes it: its blocks (BEGIN, IF, CASE, LOOP, WHILE, REPEAT, FOR, a package)
    /// are matched with their END across the ";" that cut it. -1 when the text ends, or another
    /// delimiter is met, before every block is closed.
    static qsizetype compoundEnd(const QList<YScriptPart>& parts, qsizetype at);
};
