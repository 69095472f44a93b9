#pragma once
// The MySQL statement list filled back from a script through the MySQL parser and executed
// statement by statement over an engine connection (DBCConnection()), BLOB references of a
// data script included.
#include "sync/engine/MySQLExec.h"

#include <QFile>
#include <functional>
#include <memory>

class QIODevice;
class TDBCQuery;
class TParam;

class TDBCMySQLExec : public TMySQLExec {
public:
    explicit TDBCMySQLExec(QObject* aOwner = nullptr);
    ~TDBCMySQLExec() override;

    /// Through OnLoadScript when assigned; otherwise the UTF-8 file (ScriptFileName becomes
    /// its name). "File not found: " + name when it does not exist.
    bool LoadFromFile(const QString& aFileName) override;
    bool LoadFromStream(QIODevice* aStream);
    /// Replaces the list with the script's statements as the MySQL parser types them; the
    /// parser's connection options become the list's. False when the parser reported errors.
    bool LoadScript(const QStringList& aScript) override;

    /// Runs every statement that is not disabled; with BreakOnError the run stops after the
    /// first failure. False when any statement failed (each one is reported and counted).
    bool ExecuteScript() override;
    /// Runs one statement, connecting for it (and disconnecting after) when needed.
    bool ExecuteStatement(TStatement* st) override;

    /// Sets a query parameter that is no BLOB reference (it is Null before the call).
    std::function<void(QObject* sender, TParam& param)> OnGetParamValue;

protected:
    bool ExecStatement(TStatement* st);
    bool ExecConnect(TStatement* st);
    bool ExecReconnect();
    bool ExecCreateDatabase();
    bool ExecSetBlobFile(TStatement* st);
    bool ExecDDL(TStatement* st);
    bool ExecSession(TStatement* st);
    bool ExecDML(TStatement* st);
    bool AssignBlobParams();
    void GetParamValue(TParam& param);

private:
    void notAssigned();
    void statementFailed(const QString& message, bool report);
    bool connectNow(bool logConnect);
    void closeBlobFile();

    TDBCQuery* fQuery = nullptr;  ///< owned by this list during a run
    std::unique_ptr<QFile> fBlobStream;
    bool fRunning = false;
};
