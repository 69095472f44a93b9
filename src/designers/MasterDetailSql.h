#pragma once
// The statements of the master/detail browser: the table lists, a page's own query, and the
// detail query of a page filtered by the current row of the page before it. The link between
// the two tables follows their foreign key: when the chosen key and reference fields belong to
// a key of several columns, every column pair of that key filters the detail. Names go into
// SQL back-quoted, the master row's values as escaped literals.
#include <QString>
#include <QStringList>

#include <optional>

class TMyConnection;

/// Pairs of columns joining a detail table (KeyFields) to its master table (RefFields).
struct TMasterDetailLink {
    QStringList KeyFields;
    QStringList RefFields;
    bool operator==(const TMasterDetailLink&) const = default;
};

class TMasterDetailSql {
public:
    /// "select * from `table`".
    static QString TableSQL(const QString& table);
    /// The detail page's query: its rows whose key fields equal the master row's values (a NULL
    /// value matches nothing). `values` holds one value per key field, std::nullopt for NULL.
    static QString DetailSQL(const TMyConnection* session, const QString& table, const QStringList& keyFields,
                             const QList<std::optional<QString>>& values);

    /// The column pairs linking `detail`.`keyField` to `master`.`refField` in the current
    /// database: all columns of the foreign key holding that pair (in either direction); just
    /// the pair itself when no foreign key holds it. Errors pass on.
    static TMasterDetailLink Link(TMyConnection* session, const QString& detail, const QString& keyField,
                                  const QString& master, const QString& refField);

    /// The names of the current database's tables ("name" of SHOW TABLE STATUS).
    static QStringList Tables(TMyConnection* session);
    /// The fields of a table of the current database ("field" of SHOW FIELDS).
    static QStringList Fields(TMyConnection* session, const QString& table);
};
