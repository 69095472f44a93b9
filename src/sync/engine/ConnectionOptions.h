#pragma once
// Connection settings of one side, of a comparison run, of a statement list or of the data comparer.
#include "sync/engine/EngineTypes.h"
#include "sync/engine/Persistent.h"

/// Connection settings. The passwords are kept in memory only; they are never logged or written.
class TConnectionOptions : public TPersistent {
public:
    QString DatabaseName;  ///< database (MySQL: schema) name
    QString UserName;      ///< login
    QString Password;      ///< login password (never written into a script)
    QString RoleName;      ///< role
    int Port = 0;          ///< server port
    QString HostName;      ///< server host
    bool UseWindowsAuthentication = false; ///< operating-system login
    QString ConnectionString; ///< provider connection string
    TDBCProtocol Protocol = ptTCP; ///< network protocol
    QString ClientLibrary; ///< client library path
    QString DBUserName;    ///< second login
    QString DBPassword;    ///< second login's password
    QString DBRoleName;    ///< second login's role

    /// Empties every text, Port 0, Protocol ptLocal.
    void Clear();
    void Assign(const TPersistent* source) override;
    QString ClassName() const override { return QStringLiteral("TConnectionOptions"); }
};
