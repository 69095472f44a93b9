/*
 * Connects an extractor to the structure it fills and decides which objects get in. SetDBStructure
 * installs callbacks on the structure that forward log lines, errors and acceptance questions to
 * this object, and the destructor takes them out again. A question about an object goes through
 * AcceptObj to AcceptObjName, which applies the exclude list, the include list, the name prefix
 * and finally the listener. ExtractDatabase in this base clears the messages and reads nothing.
 */
#include "sync/engine/parser/CustomExtract.h"

#include "sync/engine/CtrData.h"
#include "sync/engine/CustomDBStructure.h"
#include "sync/engine/IdxData.h"
#include "sync/engine/TblData.h"
#include "sync/engine/ViwData.h"

namespace {

// Entries are joined and split again, so an entry holding several lines becomes several patterns:
// " a%\r\nb " gives "a%" and "b". A blank line in the middle stays as an empty pattern, which
// MatchesMask never matches.
QStringList trimmedLines(const QStringList& v)
{
    // One pattern a line; blanks and line breaks around the whole text are dropped.
    const QString text = v.join(QLatin1Char('\n')).trimmed();
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return lines;
}

} // namespace

TCustomExtract::TCustomExtract(QObject* aOwner)
    : QObject(aOwner)
    , fMsgMngr(std::make_unique<TMsgManager>())
{
}

TCustomExtract::~TCustomExtract()
{
    // The callbacks capture this object, so they must not outlive it. They are removed only if the
    // structure still names this extractor; another one may have taken over since.
    if (fStructure && fStructure->Extractor() == this) {
        fStructure->SetExtractor(nullptr);
        fStructure->OnExtractorAccept = nullptr;
        fStructure->OnExtractorLogNextLine = nullptr;
        fStructure->OnExtractorError = nullptr;
        if (fStructure->Objs())
            fStructure->Objs()->OnAccept_Obj = nullptr;
    }
}

void TCustomExtract::SetDBStructure(TCustomDBStructure* value)
{
    TCustomDBStructure* old = fStructure.data();
    // Linking the same structure again skips the unhooking, since the callbacks below are simply
    // set anew.
    if (old && old != value && old->Extractor() == this) {
        old->SetExtractor(nullptr);
        old->OnExtractorAccept = nullptr;
        old->OnExtractorLogNextLine = nullptr;
        old->OnExtractorError = nullptr;
        if (old->Objs())
            old->Objs()->OnAccept_Obj = nullptr;
    }
    fStructure = value;
    if (!value)
        return;
    value->SetExtractor(this);
    value->OnExtractorAccept = [this](TDbObj* obj) {
        bool accept = AcceptObj(obj);
        return accept;
    };
    value->OnExtractorLogNextLine = [this](QObject*, const QString& text) {
        if (OnLogNextLine)
            OnLogNextLine(this, text);
    };
    value->OnExtractorError = [this](const QString& text) { DoErrorMessage(text); };
    if (value->Objs())
        value->Objs()->OnAccept_Obj = [this](QObject*, TDbObj* obj, bool& accept) {
            if (OnAccept_Obj) {
                // A listener that leaves its argument alone accepts the object. Without a listener
                // the caller's accept value stays untouched.
                bool a = true;
                OnAccept_Obj(this, obj, a);
                accept = a;
            }
        };
}

bool TCustomExtract::AcceptObj(TDbObj* obj)
{
    if (!obj)
        return false;
    if (auto* t = dynamic_cast<TTblData*>(obj))
        return AcceptObjName(t->ObjName(), dboTable);
    if (auto* v = dynamic_cast<TViwData*>(obj))
        return AcceptObjName(v->ObjName(), dboView);
    // Indexes and constraints are judged by the name of their table, so they come in or stay out
    // together with it.
    if (auto* i = dynamic_cast<TIdxData*>(obj))
        return AcceptObjName(i->TblName, dboTable);
    if (auto* c = dynamic_cast<TCtrData*>(obj))
        return AcceptObjName(c->TblName(), dboTable);
    return true;
}

void TCustomExtract::SetIncludeObjsNames(const QStringList& v)
{
    fInclObjsNames = trimmedLines(v);
}

void TCustomExtract::SetExcludeObjsNames(const QStringList& v)
{
    fExclObjsNames = trimmedLines(v);
}

bool TCustomExtract::MatchesMask(const QString& name, const QString& pattern)
{
    if (pattern.isEmpty())
        return false;
    QString p = pattern;
    p.replace(QLatin1Char('*'), QLatin1Char('%'));
    // One wildcard at either end is supported: "tmp_*" becomes "tmp_%" and matches "tmp_1". A lone
    // "%", two wildcards, or one in the middle as in "a%b" match nothing.
    const qsizetype wild = p.count(QLatin1Char('%'));
    if (wild == 0)
        return name == p;
    if (wild != 1 || p.size() == 1)
        return false;
    if (p.endsWith(QLatin1Char('%')))
        return name.startsWith(p.left(p.size() - 1));
    if (p.startsWith(QLatin1Char('%')))
        return name.endsWith(p.mid(1));
    return false;
}

bool TCustomExtract::IsIncluded(const QString& name) const
{
    if (fInclObjsNames.isEmpty())
        return true;
    for (const QString& p : fInclObjsNames)
        if (MatchesMask(name, p))
            return true;
    return false;
}

bool TCustomExtract::IsExcluded(const QString& name) const
{
    for (const QString& p : fExclObjsNames)
        if (MatchesMask(name, p))
            return true;
    return false;
}

bool TCustomExtract::AcceptObjName(const QString& name, TDbObject kind)
{
    bool accepted = !IsExcluded(name) && IsIncluded(name);
    const QString prefix = fStructure ? fStructure->db_prefix() : QString();
    // With the prefix "shop_", the table "shop_user" passes and "user" does not. Kinds not listed
    // here, such as indexes, are not tested for the prefix.
    if (accepted && !prefix.isEmpty()) {
        switch (kind) {
        case dboTable: case dboProcedure: case dboFunction: case dboException: case dboDomain:
        case dboView: case dboGenerator: case dboEvent:
            accepted = name.startsWith(prefix);
            break;
        default:
            break;
        }
    }
    // The listener is asked about refused names too, after the filters have given their verdict.
    if (OnAcceptObj)
        OnAcceptObj(this, name, kind, accepted);
    return accepted;
}

void TCustomExtract::DoErrorMessage(const QString& ErrMsg)
{
    if (fOnErrorMessage)
        fOnErrorMessage(this, ErrMsg);
    else
        EngineShowMessage(ErrMsg);
    fMsgMngr->AddMsg(ErrMsg, mt_Err, nullptr);
}

void TCustomExtract::DoProgressUpdate(int Value, int MaxValue)
{
    if (OnProgressUpdate)
        OnProgressUpdate(this, Value, MaxValue);
}

void TCustomExtract::DoProgressUpdateEx(bool Detailed, const QString& aText, int Value, int MaxValue)
{
    if (OnProgressUpdateEx)
        OnProgressUpdateEx(this, Detailed, aText, Value, MaxValue);
}

void TCustomExtract::DoDebugMessage(const QString& text)
{
    if (OnDebugMessage)
        OnDebugMessage(this, text);
}

bool TCustomExtract::ExtractDatabase()
{
    fMsgMngr->Clear();
    return false;
}
