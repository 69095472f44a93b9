#pragma once
// The texts of the statement generator: UPDATE, INSERT, DELETE and SELECT of one table with bind
// placeholders, for the user to paste into an editor. Names are written back-quoted (back quotes
// inside doubled); placeholder names are plain words the parameter and macro readers accept.
#include <QString>
#include <QStringList>

class TTableStatementGenerator {
public:
    QString Table;            ///< the table's own name (unquoted)
    QStringList KeyFields;    ///< the fields of the where clause (unquoted)
    QStringList UpdateFields; ///< the fields set and inserted (unquoted)
    bool QualifyFields = false; ///< "Quote field names": fields written as `table`.`field`
    QString Bind = QStringLiteral("&"); ///< the mark of the old-value placeholders

    QStringList UpdateSQL() const;
    QStringList InsertSQL() const;
    QStringList DeleteSQL() const;
    QString SelectSQL() const;

    /// The placeholder name of a field: the name with every character a parameter name cannot
    /// hold replaced by '_' ("order id" gives order_id).
    static QString PlaceholderName(const QString& field);
    /// Placeholder names of several fields, made distinct by a number where two would clash.
    static QStringList PlaceholderNames(const QStringList& fields, const QString& prefix = QString());

    /// Lines longer than this are wrapped in the INSERT lists.
    static constexpr int WrapWidth = 70;

private:
    QString fieldRef(const QString& field) const;
    QStringList whereClause() const;
    static QStringList wrappedList(const QStringList& items);
};
