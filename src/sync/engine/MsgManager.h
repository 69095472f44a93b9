#pragma once
// The message list in which the parser, the extractor, the comparer and the statement list
// collect their errors, warnings and notes.
#include "sync/engine/EngineTypes.h"
#include <QList>
#include <QString>

/// One message of a message list.
class TMsgData {
public:
    QString Msg;              ///< the text
    TMsgType MsgType = mt_Inf; ///< information, warning or error
    QString FileName;         ///< script file a parser message refers to
    int PosX = 0;             ///< column of a parser message
    int PosY = 0;             ///< line of a parser message
    TDbObj* Obj = nullptr;    ///< the object the message is about (not owned)
    QString Construct;        ///< what a parser was reading ("table `t`, column `c`"), when known

    /// Copies all fields.
    void Assign(const TMsgData& source) { *this = source; }
};

/// An owning list of messages in the order added.
class TMsgManager {
public:
    TMsgManager() = default;
    ~TMsgManager();
    TMsgManager(const TMsgManager&) = delete;
    TMsgManager& operator=(const TMsgManager&) = delete;

    /// Frees and removes every message.
    void Clear();
    /// Appends a message with text, type and object.
    void AddMsg(const QString& aMsg, TMsgType aMsgType, TDbObj* aObj = nullptr);
    /// Appends a parser message with file name, column and line.
    void AddScriptMsg(const QString& aMsg, const QString& aFileName, int aPosX, int aPosY, TMsgType aMsgType);
    /// Appends a message about an object with positions.
    void AddObjMsg(const QString& aMsg, TDbObj* aObj, int aPosX, int aPosY, TMsgType aMsgType);
    /// Appends a copy of each message of another list (nothing for nullptr).
    void CopyFrom(const TMsgManager* aMsgMngr);
    /// The texts of all errors joined with CR LF.
    QString ErrSummary() const;
    bool IsErr() const { return ErrCount() > 0; } ///< at least one error
    bool IsWrn() const { return WrnCount() > 0; } ///< at least one warning
    bool IsInf() const { return InfCount() > 0; } ///< at least one note
    bool IsMsg() const { return !fMessages.isEmpty(); } ///< the list is not empty
    int ErrCount() const; ///< number of errors
    int WrnCount() const; ///< number of warnings
    int InfCount() const; ///< number of notes
    int MsgCount() const; ///< number of messages of the three types
    /// The messages, read-only.
    const QList<TMsgData*>& Messages() const { return fMessages; }

private:
    int countOf(uint8_t typeMask) const;
    QList<TMsgData*> fMessages;
};
