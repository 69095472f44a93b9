#include "sync/engine/parser/CustomSQLParser.h"

#include <QHash>

#include "sync/engine/CtrData.h"
#include "sync/engine/FldData.h"
#include "sync/engine/IdxData.h"
#include "sync/engine/Objs.h"
#include "sync/engine/TblData.h"

namespace {

QString trimmedControl(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b).unicode() <= 32)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}

} // namespace

TCustomSQLParser::TCustomSQLParser(TObjs* aObjs)
    : TCustomParser(aObjs)
    , fConnectionOptions(std::make_unique<TConnectionOptions>())
{
}

TCustomSQLParser::~TCustomSQLParser() = default;

void TCustomSQLParser::AfterParseScript()
{
    if (Objs)
        Objs->ConnectionOptions().Assign(fConnectionOptions.get());
}

bool TCustomSQLParser::SkipBlanks()
{
    if (ch == u'/' && PeekCh() == u'*') {
        ReadComment();
        return true;
    }
    // "--" starts a comment only when a blank, a control character or the end follows,
    // as on the server: "a--1" is a minus a minus one.
    if (ch == u'-' && PeekCh() == u'-' && PeekCh2() <= u' ') {
        ReadComment();
        return true;
    }
    return TCustomParser::SkipBlanks();
}

void TCustomSQLParser::ReadComment()
{
    Comment.clear();
    if (ch == u'/') {
        NextCh();
        NextCh();
        const int start = ix - 1;
        int end = start;
        for (;;) {
            if (ch == 0 && TextExhausted()) {
                end = ix;
                break;
            }
            if (ch == u'*' && PeekCh() == u'/') {
                end = ix - 1;
                NextCh();
                NextCh();
                break;
            }
            NextCh();
        }
        Comment = TextAt(start, end - start);
    } else {
        NextCh();
        NextCh();
        const int start = ix - 1;
        while (!(ch == 0 && TextExhausted()) && !(ch == u'\r' && PeekCh() == u'\n'))
            NextCh();
        const int end = (ch == 0 && TextExhausted()) ? ix : ix - 1;
        Comment = TextAt(start, end - start);
    }
    if (DebugLogOptions.testFlag(dlComment))
        DoLog(QStringLiteral("Comment: ") + Comment);
}

void TCustomSQLParser::ScanSymbol()
{
    if (CheckTerm())
        return;
    if (ch == u'|' && PeekCh() == u'|') {
        SyTokPos = ix - 1;
        Sy = syConcat;
        NextCh();
        NextCh();
        return;
    }
    TCustomParser::ScanSymbol();
}

void TCustomSQLParser::SkipToSymbols(std::initializer_list<unsigned char> kinds)
{
    for (;;) {
        for (unsigned char k : kinds)
            if (Sy == k)
                return;
        if (Sy == syEOF)
            return; // the end of the text ends every search
        NextSy();
    }
}

QString TCustomSQLParser::TextFrom(int pos) const
{
    return trimmedControl(TextAt(pos, SyBegPos - pos));
}

void TCustomSQLParser::Link_Depend()
{
    if (!Objs)
        return;
    TCustomParser::Link_Depend();
    // Indexes: on their table and its columns.
    for (int i = 0; i < Objs->Idx.Count(); ++i) {
        auto* idx = dynamic_cast<TIdxData*>(Objs->Idx.Objects(i));
        TTblData* tbl = idx ? Objs->FindTable(idx->TblName) : nullptr;
        if (!tbl)
            continue;
        // An index uses its table and its columns: its links are allocated at once.
        idx->UseOf().Reserve(idx->UseOf().Count() + 1 + idx->Flds.Count());
        AddDepend(idx, tbl, QString());
        for (int k = 0; k < idx->Flds.Count(); ++k)
            if (TFldData* col = tbl->FindField(idx->Flds.Strings(k)))
                AddDepend(idx, col, QString());
    }
    // Constraints: on their table and columns; a foreign key also on the referenced ones.
    for (int i = 0; i < Objs->Ctr.Count(); ++i) {
        auto* ctr = dynamic_cast<TCtrData*>(Objs->Ctr.Objects(i));
        if (!ctr)
            continue;
        // A constraint uses its table and columns; a foreign key also the referenced table, its
        // columns and (mostly) one key of it.
        const bool refers = ctr->ctType() == ctFKey || ctr->ctType() == ctReferences;
        ctr->UseOf().Reserve(ctr->UseOf().Count() + 1 + ctr->Flds.Count() + (refers ? 2 + ctr->RefFlds.Count() : 0));
        if (TTblData* tbl = Objs->FindTable(ctr->TblName())) {
            AddDepend(ctr, tbl, QString());
            for (int k = 0; k < ctr->Flds.Count(); ++k)
                if (TFldData* col = tbl->FindField(ctr->Flds.Strings(k)))
                    AddDepend(ctr, col, QString());
        }
        if (refers) {
            if (TTblData* ref = Objs->FindTable(ctr->RefTblName())) {
                AddDepend(ctr, ref, QString());
                for (int k = 0; k < ctr->RefFlds.Count(); ++k)
                    if (TFldData* col = ref->FindField(ctr->RefFlds.Strings(k)))
                        AddDepend(ctr, col, QString());
            }
        }
    }
    // A foreign key on the primary or unique key it references. On MySQL the constraints of a
    // table are filed together and found as one range; elsewhere they are first filed by table.
    // Either way a database of many tables is linked in linear time.
    const bool filedByTable = Objs->DatabaseType() == dbMySQL;
    QHash<QString, QList<TCtrData*>> keysByTable;
    if (!filedByTable)
        for (int i = 0; i < Objs->Ctr.Count(); ++i)
            if (auto* key = dynamic_cast<TCtrData*>(Objs->Ctr.Objects(i)); key && (key->ctType() == ctPKey || key->ctType() == ctUnique))
                keysByTable[key->TblName()].append(key);
    for (int i = 0; i < Objs->Ctr.Count(); ++i) {
        auto* fk = dynamic_cast<TCtrData*>(Objs->Ctr.Objects(i));
        if (!fk || fk->ctType() != ctFKey)
            continue;
        const QList<TCtrData*> keys = filedByTable ? Objs->TableConstraints(fk->RefTblName()) : keysByTable.value(fk->RefTblName());
        if (keys.isEmpty())
            continue;
        const QStringList refCols = fk->RefFlds.Keys();
        for (TCtrData* key : keys)
            if ((key->ctType() == ctPKey || key->ctType() == ctUnique) && key->Flds.Keys() == refCols)
                AddDepend(fk, key, QString());
    }
}
