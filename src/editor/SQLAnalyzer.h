#pragma once
// The SQL editor's document analyzer: cuts the text into statements with their sections
// (FROM, WHERE, GROUP, ORDER, HAVING), the tables each statement uses and the aliases given to
// them, on top of the MySQL lexer. It feeds the outline, the alias look-ups of completion and
// Ctrl+click, and the token kinds under the mouse. Plain logic: no widget, no server.
#include <QList>
#include <QString>
#include <QStringList>

/// Token kinds, as the editor's markers and Ctrl+click know them.
enum TSQLTokenKind {
    tkUnknown = 0,
    tkComment = 1,
    tkIdentifier = 2,
    tkSymbol = 3,
    tkString = 4,
    tkInteger = 5,
    tkFloat = 6,
    tkTableName = 7,
    tkAlias = 8,
    tkFunction = 9,
    tkMainKeyword = 10,
    tkSecondaryKeyword = 11 ///< AS
};

struct TSQLToken {
    int Kind = tkUnknown;
    qint64 Start = 0;   ///< 0-based offset in the analysed text
    qint64 Length = 0;
    QString Text;       ///< as written (quotes included)
};

/// A table used by a statement, and the alias it was given (empty when none).
struct TSQLTableRef {
    QString Database;   ///< the qualifier of `db.t`, unquoted; empty when none
    QString Table;      ///< the name, unquoted
    QString Alias;      ///< unquoted; empty when the table has none
    bool AliasViaAs = false;
    qint64 Start = 0;   ///< offset of the table name's first token
    /// "db.t" or "t" (unquoted parts joined by a dot).
    QString QualifiedName() const { return Database.isEmpty() ? Table : Database + QLatin1Char('.') + Table; }
};

struct TSQLSection {
    QString Name;       ///< "FROM", "WHERE", "GROUP", "ORDER", "HAVING"
    qint64 Start = 0;
    qint64 End = 0;     ///< exclusive
};

struct TSQLStatement {
    QString Keyword;    ///< first keyword, lower case ("select", "insert", ...)
    qint64 Start = 0;
    qint64 End = 0;     ///< exclusive
    QList<TSQLSection> Sections;
    QList<TSQLTableRef> Tables;
};

class TSQLAnalyzer {
public:
    /// Texts longer than this are analysed only in a window of this size around a position.
    static constexpr qint64 MaxWindow = 400000;

    /// The main keywords that start statements and sections.
    static const QStringList& MainKeywords();

    /// Analyses `text`. When it is longer than MaxWindow, only the lines around `focus` are
    /// analysed (offsets stay those of the whole text).
    void Analyze(const QString& text, qint64 focus = 0);

    const QList<TSQLStatement>& Statements() const { return m_statements; }
    const QList<TSQLToken>& Tokens() const { return m_tokens; }
    /// The first and last offsets covered by the last analysis.
    qint64 WindowStart() const { return m_windowStart; }
    qint64 WindowEnd() const { return m_windowEnd; }

    /// Every table reference with an alias, in text order.
    QList<TSQLTableRef> AliasRefs() const;
    /// Appends the aliases in text order to `list` and, when `tables` is given, the qualified
    /// table of each at the same index.
    void GetAliases(QStringList& list, QStringList* tables = nullptr) const;
    /// The table an alias stands for (letter case ignored), or nullptr.
    const TSQLTableRef* FindAlias(const QString& alias) const;
    /// The token covering `pos` (nullptr when none).
    const TSQLToken* TokenAt(qint64 pos) const;
    /// The statement covering `pos` (nullptr when none).
    const TSQLStatement* StatementAt(qint64 pos) const;

    /// A name without its back quotes (doubled back quotes undone).
    static QString Unquote(const QString& name);

private:
    QList<TSQLToken> m_tokens;
    QList<TSQLStatement> m_statements;
    qint64 m_windowStart = 0;
    qint64 m_windowEnd = 0;
};
