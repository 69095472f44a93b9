#pragma once
// Where the SQL editor's completion finds object names, columns and routine parameters. One
// small interface, so the catalogue reader below can be switched for the navigator's
// object-name cache.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>

class TMyConnection;

class TObjectNameSource {
public:
    virtual ~TObjectNameSource() = default;
    /// Objects of the current database: names and kinds ("Table", "VIEW", "FUNCTION",
    /// "PROCEDURE", "TRIGGER") in two parallel lists.
    virtual void ObjectNames(QStringList& names, QStringList& kinds) = 0;
    /// Columns (name, type) of a table; `database` empty means the current one. Empty on failure.
    virtual QList<QPair<QString, QString>> Columns(const QString& database, const QString& table) = 0;
    /// One line per parameter of a routine of the current database: its name, a blank and its
    /// type. Empty when there is none or it cannot be read.
    virtual QStringList RoutineParams(const QString& routine) = 0;
};

/// Reads the server's catalogue through a connection. Returns nothing while the connection
/// is closed or lent to a running statement (TSessionUse).
class TCatalogueNameSource : public TObjectNameSource {
public:
    explicit TCatalogueNameSource(TMyConnection* connection) : m_connection(connection) {}
    void ObjectNames(QStringList& names, QStringList& kinds) override;
    QList<QPair<QString, QString>> Columns(const QString& database, const QString& table) override;
    QStringList RoutineParams(const QString& routine) override;

private:
    bool usable() const;
    TMyConnection* m_connection;
};

/// Marks a connection as in use by a running statement on another thread, so that the GUI
/// thread leaves it alone (completion look-ups return nothing meanwhile).
class TSessionUse {
public:
    explicit TSessionUse(TMyConnection* connection);
    ~TSessionUse();
    TSessionUse(const TSessionUse&) = delete;
    TSessionUse& operator=(const TSessionUse&) = delete;
    static bool InUse(const TMyConnection* connection);

private:
    TMyConnection* m_connection;
};

/// The source every SQL editor frame uses unless one of its own is set; null when none.
std::shared_ptr<TObjectNameSource> DefaultObjectNameSource();
void SetDefaultObjectNameSource(std::shared_ptr<TObjectNameSource> source);
