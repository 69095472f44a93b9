#pragma once
// Copies a table (or a view) under a new name into a database of the same server: the CREATE
// statement is written with the new name, constraint names are made unique for the copy, and
// the rows are copied by the server (byte for byte, an ENUM's empty index-0 value, an
// AUTO_INCREMENT 0 and a system-versioned table's history included).
#include <QString>
#include <QStringList>

class TMyConnection;

class TCloneObject {
public:
    explicit TCloneObject(TMyConnection* connection) : FConnection(connection) {}

    /// The source's SHOW CREATE text turned into the clone's: the head names
    /// `targetDb`.`newName`, each "CONSTRAINT `c`" line becomes "CONSTRAINT `newName_c`", and
    /// with a source given, its unqualified references are qualified (the source table itself
    /// becomes the clone). The text is read as the server wrote it for a session whose mode has
    /// `ansiQuotes` (names in double quotes too) and `backslashEscapes` (no NO_BACKSLASH_ESCAPES).
    static QString CloneCreateStatement(const QString& showCreate, const QString& targetDb, const QString& newName,
                                        const QString& sourceDb = QString(), const QString& sourceTable = QString(),
                                        bool ansiQuotes = false, bool backslashEscapes = true);
    /// The constraint name of the clone: newName + "_" + the source's, at most 64 characters.
    static QString CloneConstraintName(const QString& newName, const QString& constraint);

    /// True when `db`.`name` exists (a table or a view).
    bool Exists(const QString& db, const QString& name) const;
    /// Clones `sourceDb`.`table` to `targetDb`.`newName`; an existing target is replaced only
    /// with `replace` (otherwise an error says it exists). Throws on failure; nothing of the
    /// clone stays behind when it fails after its CREATE.
    void Clone(const QString& sourceDb, const QString& table, const QString& targetDb, const QString& newName,
               bool includeData, bool replace);
    /// What the last Clone did not copy although it succeeded (a versioned table's history the
    /// server cannot write), one text each, for the user.
    QStringList Notes;

private:
    TMyConnection* FConnection;
};
