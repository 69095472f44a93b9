/*
 * Builds messages on the heap and keeps them in the order added; the list owns them until Clear or
 * the destructor frees them. Each adder sets just the fields it is given, so the others keep their
 * TMsgData defaults. The counters scan the list afresh through one shared mask test, so no total
 * has to be kept in step with it.
 */
#include "sync/engine/MsgManager.h"

TMsgManager::~TMsgManager()
{
    Clear();
}

void TMsgManager::Clear()
{
    qDeleteAll(fMessages);
    fMessages.clear();
}

void TMsgManager::AddMsg(const QString& aMsg, TMsgType aMsgType, TDbObj* aObj)
{
    auto* m = new TMsgData;
    m->Msg = aMsg;
    m->MsgType = aMsgType;
    m->Obj = aObj;
    fMessages.append(m);
}

void TMsgManager::AddScriptMsg(const QString& aMsg, const QString& aFileName, int aPosX, int aPosY, TMsgType aMsgType)
{
    auto* m = new TMsgData;
    m->Msg = aMsg;
    m->FileName = aFileName;
    m->PosX = aPosX;
    m->PosY = aPosY;
    m->MsgType = aMsgType;
    fMessages.append(m);
}

void TMsgManager::AddObjMsg(const QString& aMsg, TDbObj* aObj, int aPosX, int aPosY, TMsgType aMsgType)
{
    auto* m = new TMsgData;
    m->Msg = aMsg;
    m->Obj = aObj;
    m->PosX = aPosX;
    m->PosY = aPosY;
    m->MsgType = aMsgType;
    fMessages.append(m);
}

void TMsgManager::CopyFrom(const TMsgManager* aMsgMngr)
{
    // Copying a list onto itself would append to it while the loop is still walking it.
    if (!aMsgMngr || aMsgMngr == this)
        return;
    for (const TMsgData* src : aMsgMngr->fMessages) {
        auto* m = new TMsgData;
        m->Assign(*src);
        fMessages.append(m);
    }
}

QString TMsgManager::ErrSummary() const
{
    QStringList errs;
    for (const TMsgData* m : fMessages)
        if (m->MsgType == mt_Err)
            errs << m->Msg;
    return errs.join(QStringLiteral("\r\n"));
}

int TMsgManager::countOf(uint8_t typeMask) const
{
    int n = 0;
    // Bit n of the mask stands for the message type with value n, so a mask with several bits
    // counts those types in one pass.
    for (const TMsgData* m : fMessages)
        if (typeMask & (1u << m->MsgType))
            ++n;
    return n;
}

int TMsgManager::ErrCount() const { return countOf(1u << mt_Err); }
int TMsgManager::WrnCount() const { return countOf(1u << mt_Wrn); }
int TMsgManager::InfCount() const { return countOf(1u << mt_Inf); }
int TMsgManager::MsgCount() const { return countOf((1u << mt_Err) | (1u << mt_Wrn) | (1u << mt_Inf)); }
