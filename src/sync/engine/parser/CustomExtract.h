#pragma once
// The extractor component: fills one side's structure, with object-name filters, log, progress
// and error events.
#include "sync/engine/parser/ParserTypes.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

#include "sync/engine/CustomDBStructure.h"
class TDbObj;

/// Base of the extractors that fill a structure.
class TCustomExtract : public QObject {
public:
    explicit TCustomExtract(QObject* aOwner = nullptr);
    ~TCustomExtract() override;

    /// The class name used in messages.
    virtual QString ClassName() const { return QStringLiteral("TCustomExtract"); }

    TDatabaseType DatabaseType() const { return fDatabaseType; }      ///< dialect of the source
    bool ShowFullLog() const { return fShowFullLog; }                   ///< full log on
    void SetShowFullLog(bool v) { fShowFullLog = v; }                   ///< switches the full log
    TCustomDBStructure* DBStructure() const { return fStructure.data(); } ///< the linked structure
    /// Links a structure (and hooks this extractor into it); nullptr unlinks.
    virtual void SetDBStructure(TCustomDBStructure* value);
    TCmpObjSetType ExtractObjects() const { return GetExtractObjects(); } ///< kinds to extract
    void SetExtractObjects(TCmpObjSetType v) { fExtractObjects = v; }   ///< sets the kinds
    /// The message list (the parser's for a script extractor).
    TMsgManager* MsgManager() const { return GetMsgManager(); }
    QStringList IncludeObjsNames() const { return fInclObjsNames; }     ///< include patterns, one a line
    void SetIncludeObjsNames(const QStringList& v);                      ///< sets the include patterns
    QStringList ExcludeObjsNames() const { return fExclObjsNames; }     ///< exclude patterns, one a line
    void SetExcludeObjsNames(const QStringList& v);                      ///< sets the exclude patterns

    TProgressUpdateEvent OnProgressUpdate;     ///< progress (line, lines)
    TProgressUpdateExEvent OnProgressUpdateEx; ///< detailed progress
    TLogNextLineEvent OnLogNextLine;           ///< log lines
    TLogNextLineEvent OnDebugMessage;          ///< debug lines
    TAcceptObjEvent OnAcceptObj;               ///< last say on a name filter verdict
    TAccept_ObjEvent OnAccept_Obj;             ///< decides on objects instead of the name filter
    /// Error listener (without one, errors go to the engine's message handler).
    TErrorMessageEvent OnErrorMessage() const { return fOnErrorMessage; }
    virtual void SetOnErrorMessage(const TErrorMessageEvent& v) { fOnErrorMessage = v; }

    /// The name filter: not excluded, included, and (for the kinds that carry it) the prefix.
    bool AcceptObjName(const QString& name, TDbObject kind);
    /// True when the include list is empty or a pattern matches.
    bool IsIncluded(const QString& name) const;
    /// True when a pattern of the exclude list matches.
    bool IsExcluded(const QString& name) const;
    /// "prefix%" and "%suffix" patterns ("*" counts as "%"); a pattern without wildcard
    /// matches the name exactly. Case-sensitive.
    static bool MatchesMask(const QString& name, const QString& pattern);

    /// Reports an error: the listener (or the engine's message handler) and the message list.
    virtual void DoErrorMessage(const QString& ErrMsg);
    virtual void DoProgressUpdate(int Value, int MaxValue);
    virtual void DoProgressUpdateEx(bool Detailed, const QString& aText, int Value, int MaxValue);
    virtual void DoDebugMessage(const QString& text);
    /// Fills the structure; the base has no source, clears its messages and answers False.
    virtual bool ExtractDatabase();

protected:
    virtual TCmpObjSetType GetExtractObjects() const { return fExtractObjects; }
    virtual TMsgManager* GetMsgManager() const { return fMsgMngr.get(); }
    /// The extractor-side acceptance of an object the container is about to file.
    bool AcceptObj(TDbObj* obj);

    TErrorMessageEvent fOnErrorMessage;
    int fProgressMaxValue = 0;
    int fProgressValue = 0;
    bool fShowFullLog = true;
    QPointer<TCustomDBStructure> fStructure;
    TDatabaseType fDatabaseType = dbAbstract;
    TCmpObjSetType fExtractObjects = cmpAllObjects;
    std::unique_ptr<TMsgManager> fMsgMngr;
    QStringList fInclObjsNames;
    QStringList fExclObjsNames;
};
