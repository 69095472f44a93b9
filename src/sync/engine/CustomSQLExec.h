#pragma once
// The statement list: statements in order, with the events and hooks of the engine components.
#include "sync/engine/EngineTypes.h"
#include "sync/engine/MsgManager.h"
#include "sync/engine/Statement.h"
#include <QList>
#include <QObject>

class TCustomParser;
class TObjs;

/// An owning list of statements.
class TCustomSQLExec : public QObject {
    Q_OBJECT
public:
    explicit TCustomSQLExec(QObject* aOwner = nullptr);
    ~TCustomSQLExec() override;

    // ---- virtual operations ----
    virtual void LogLine(const QString& text);              ///< to OnLogNextLine
    virtual void ProgressUpdate(int value, int maxValue);   ///< to OnProgressUpdate
    virtual void ErrorMessage(const QString& text);         ///< to OnErrorMessage (else EngineShowMessage); counts the error
    virtual bool GetShowFullLog() const { return fShowFullLog; }
    virtual void BeforeStatementExecute(int index);
    virtual void AfterStatementExecute(int index);
    virtual TStatement* CreateStatement();
    virtual bool ConnectToDatabase() { return false; }
    virtual void DisconnectFromDatabase() {}
    virtual bool ExecuteIxStatement(int index) { Q_UNUSED(index); return false; }
    virtual bool ExecuteStatement(TStatement* st) { Q_UNUSED(st); return false; }
    virtual bool LoadFromFile(const QString& aFileName) { Q_UNUSED(aFileName); return false; }
    virtual bool LoadScript(const QStringList& aScript) { Q_UNUSED(aScript); return false; }
    /// A generic SQL parser bound to the container (the caller owns it).
    virtual TCustomParser* CreateParser(TObjs* aObjs);
    /// Appends a statement; nullptr when refused (empty non-comment text or vetoed).
    virtual TStatement* Add(const QString& aText, TStatType aTyp, const QString& aObjName,
        TDbObject aObjType, TDbOperation aOperation, const QString& aOwnName = QString(),
        const QString& aTerm = QString());
    virtual TStatement* AddComment(const QString& comment) { Q_UNUSED(comment); return nullptr; }
    virtual void AddReConnect() {}
    virtual void ParseConnect(const QString& str) { Q_UNUSED(str); }
    /// Removes and frees every statement.
    virtual void Clear();
    /// Removes and frees the statement at index.
    virtual void Delete(int index);
    virtual void Add_Commit() {}
    /// Adds the object's description statement.
    virtual TStatement* AddDescription(TDbObj* dbObj);
    /// Appends the script text to a list (nothing in the base).
    virtual void GetScript(QStringList& sList, bool lineReNumber) { Q_UNUSED(sList); Q_UNUSED(lineReNumber); }
    /// Executes all statements (the base does nothing and succeeds).
    virtual bool ExecuteScript() { fErrors = 0; return true; }

    int IndexOf(const TStatement* st) const { return int(StatSeq.indexOf(const_cast<TStatement*>(st))); }
    void SelectAll(bool aSelect);
    TStatement* GetStatement(int index) const { return StatSeq.at(index); }
    int StatementsCount() const { return int(StatSeq.size()); }
    /// Error: ErrorMessage, then the message list receives it as an error.
    void DoMsgErr(const QString& aText, TDbObj* aObj);
    /// Warning: a log line "Warning: " + text, then the message list receives it.
    void DoMsgWrn(const QString& aText, TDbObj* aObj);

    bool IsUpdateScript() const { return fIsUpdate; }
    bool BreakOnError() const { return fBreakOnError; }
    void SetBreakOnError(bool value) { fBreakOnError = value; }
    bool AutoDDL() const { return fAutoDDL; }
    void SetAutoDDL(bool value) { fAutoDDL = value; }
    int Errors() const { return fErrors; }
    TDatabaseType DatabaseType() const { return fDatabaseType; }
    TMsgManager& MsgManager() { return fMsgMngr; }
    const QString& ScriptFileName() const { return fScriptFileName; }
    void SetScriptFileName(const QString& value) { fScriptFileName = value; }

    TLogNextLineEvent OnLogNextLine;
    TProgressUpdateEvent OnProgressUpdate;
    TErrorMessageEvent OnErrorMessage;
    TStatementExecuteEvent OnBeforeStatementExecute;
    TStatementExecuteEvent OnAfterStatementExecute;
    TStatementCreateEvent OnStatementCreate;
    TStatementAddEvent OnStatementAdd;
    TLoadScriptEvent OnLoadScript;

    QList<TStatement*> StatSeq; ///< the statements (owned)
    int Line = 0;               ///< running count of script lines

protected:
    QString fScriptFileName;
    bool fIsUpdate = false;
    bool fBreakOnError = false;
    bool fAutoDDL = true;
    int fErrors = 0;
    TDatabaseType fDatabaseType = dbAbstract;
    bool fShowFullLog = false;
    TMsgManager fMsgMngr;
    TStatement* fStatement = nullptr; ///< the statement being executed
};
