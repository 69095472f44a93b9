#pragma once
// The report viewer's logic: the query of each report kind, the DATAPACKET document written from
// its rows, the indented text of that document and its XSL transform to HTML (libxml2/libxslt).
//
// The document is UTF-8 (names and comments outside Latin-1 survive). Every value is written by
// an XML writer: text is escaped, CDATA holding "]]>" is split, and a character XML does not
// allow (control characters other than tab, line feed and carriage return, lone surrogates,
// U+FFFE/U+FFFF, bytes of binary values that are not UTF-8) becomes U+FFFD. A column label that
// is not an XML name (a blank in "Database Collation") has each offending character replaced
// by "_".
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <stdexcept>

class TMyConnection;
class TmxStorage;

/// A document or style sheet that does not parse, or a transform that fails: "XML Error: " + reason.
class EXmlReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class XmlReport {
public:
    enum Kind {
        Tables = 0,
        TablesStatictis = 1,
        Indexes = 2,
        Process = 3,
        ServerStatus = 4,
        Procedures = 5,
        Functions = 6,
        Triggers = 7,
        OneTable = 8,
        KindCount = 9
    };

    /// Rows of one result: the column labels and each row's values as text.
    struct RowSet {
        QStringList fields;
        QList<QStringList> rows;
    };
    /// A row of a two-level report with the child query's rows for it.
    struct TableRows {
        QStringList values;
        RowSet children;
    };

    static QString MainQuery(int kind, const QString& sqlWhere);
    /// "show columns from" / "show index from" the table (database-qualified when given);
    /// empty for one-level kinds.
    static QString ChildQuery(int kind, const QString& database, const QString& table);
    static QString RowElement(int kind);
    static QString ChildElement(int kind);  ///< empty for one-level kinds
    static bool IsTwoLevel(int kind);
    /// The store item name ("mxItemTables"...) and file name ("table_report.xsl"...) of the sheet.
    static QString SheetItemName(int kind);
    static QString SheetFileName(int kind);
    /// The suffix of the one-table report: " from `db` where `Name` = 'table'" (an exact match:
    /// a "_" in the name is no wildcard).
    static QString OneTableWhere(const QString& database, const QString& table);

    /// The column label as an XML element name.
    static QString ElementName(const QString& label);
    /// The text with every character XML does not allow replaced by U+FFFD.
    static QString XmlSafeText(const QString& text);

    /// The DATAPACKET of a one-level kind; empty when there are no rows.
    static QByteArray OneLevelPacket(const QString& rowElement, const RowSet& rows);
    /// The DATAPACKET of a two-level kind; empty when there are no rows.
    static QByteArray TwoLevelPacket(const QString& rowElement, const QString& childElement,
                                     const QStringList& fields, const QList<TableRows>& rows);

    /// Runs the kind's queries on the session and writes the DATAPACKET (empty: no rows, or a
    /// main query that failed). For two-level kinds the child queries name the database the
    /// main query read (the suffix's for the one-table kind, else the session's current one).
    static QByteArray BuildPacket(TMyConnection* session, int kind, const QString& sqlWhere,
                                  const QString& database = QString());

    /// The document's indented text: one tab per level, lines ending with "\n", text nodes on
    /// the line of their element, each CDATA section on a line of its own one level deeper.
    /// Throws EXmlReportError when the text does not parse.
    static QString FormatXML(const QByteArray& document);
    /// The HTML the sheet makes of the document. Throws EXmlReportError. The transform reads no
    /// file and no network address.
    static QString Transform(const QByteArray& document, const QByteArray& sheet);

    /// The nine style sheets, in kind order, as stored items of a store (item names as
    /// SheetItemName, read from the shipped "reports" folder). Throws EmxStorageError when a
    /// file is missing.
    static void LoadSheets(TmxStorage& storage);

    /// Writes the text to the file atomically (UTF-8); false with the reason on failure.
    static bool SaveText(const QString& path, const QString& text, QString* error);
};
