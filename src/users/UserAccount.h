#pragma once
// An account as the user manager edits it: name, host, password, resource limits, global,
// per-database and per-object privileges, and what the server it is meant for supports.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

/// What the statements depend on of the server: its whole version number (10.11.6 is 101106),
/// its flavour and whether string literals take backslash escapes.
struct TUserServer {
    int version = 0;
    bool mariaDb = false;
    bool noBackslashEscapes = false;

    /// Per-hour resource limits (4.0 and later).
    bool HasResources() const { return version >= 40000; }
    /// The privileges that came with 5.0 (Super ... Create user; schema items 10-14).
    bool HasV5Privileges() const { return version >= 50000; }
    /// EVENT and TRIGGER (5.1.6 and later).
    bool HasEventTrigger() const { return version >= 50106; }
    /// CREATE USER / ALTER USER with passwords and limits (MariaDB 10.2, MySQL 5.7.6).
    bool HasAccountStatements() const { return mariaDb ? version >= 100200 : version >= 50706; }
    /// PASSWORD() exists (gone from MySQL 8.0).
    bool HasPasswordFunction() const { return mariaDb || version < 80000; }
};

/// One privilege on a table, a column of a table, a procedure or a function.
struct TObjectGrant {
    enum Level { Table, Column, Procedure, Function };
    Level level = Table;
    QString database;
    QString object;    ///< table or routine name
    QString column;    ///< Column level only
    QString privilege; ///< upper case, one of ObjectPrivileges(level)
    bool operator==(const TObjectGrant&) const = default;
    /// "db.t", "db.t (c)", "db.p" for lists.
    QString ObjectText() const;
    static QString LevelText(Level level);
};

/// The privilege lists and their version rules.
namespace UserPrivileges {
/// The 27 global items in list order ("Select" ... "Trigger"): the item text is also the word
/// written into GRANT and REVOKE.
const QStringList& GlobalItems();
/// The mysql.user column each global item is read from ("select_priv" ...).
const QStringList& GlobalColumns();
/// True when the item is offered (enabled) on that server: Event and Trigger need 5.1.6.
bool GlobalEnabled(int index, const TUserServer& server);
/// True when the item is read from the account's row on that server.
bool GlobalRead(int index, const TUserServer& server);
/// The 17 per-database words in child order ("select" ... "trigger").
const QStringList& SchemaWords();
/// The mysql.db column of each word.
const QStringList& SchemaColumns();
/// How many of the per-database words exist on that server (10, 15 or 17).
int SchemaCount(const TUserServer& server);
/// The privileges offered at an object level (upper case).
QStringList ObjectPrivileges(TObjectGrant::Level level);
/// "Y"/"N" text of a privilege column (upper-cased compare).
bool YesNo(const QString& value);
} // namespace UserPrivileges

/// The account's editable state. The user manager keeps two: as loaded and as edited.
struct TUserAccount {
    QString user;
    QString host;
    /// A new password (create: required; alter: empty leaves the password as it is). Kept only
    /// while the dialog is open; never written anywhere.
    QString password;
    int queries = 0;
    int updates = 0;
    int connections = 0;
    bool grantOption = false;
    /// The 27 global items (checked).
    QVector<bool> global = QVector<bool>(27, false);
    /// Per database, the 17 words (checked); a database without an entry has none.
    QMap<QString, QVector<bool>> schema;
    QList<TObjectGrant> objects;

    bool SchemaValue(const QString& db, int word) const;
    void SetSchemaValue(const QString& db, int word, bool on);
};
