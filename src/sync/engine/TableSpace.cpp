/*
 * Writes and merges physical storage settings, where zero or an empty text means "not set" and is
 * left out.
 */
#include "sync/engine/TableSpace.h"

QString TTableSpace::Def() const
{
    QString s;
    auto line = [&s](const char* word, int v) {
        if (v != 0)
            s += QStringLiteral("   %1 %2\r\n").arg(QLatin1String(word)).arg(v);
    };
    line("pctfree", PctFree);
    line("pctused", PctUsed);
    line("initrans", IniTrans);
    line("maxtrans", MaxTrans);
    if (!Storage.isEmpty())
        s += QStringLiteral("   storage\r\n") + Storage;
    return s.trimmed();
}

void TTableSpace::Clear()
{
    *this = TTableSpace();
}

bool TTableSpace::IsEmpty() const
{
    return PctFree == 0 && PctUsed == 0 && IniTrans == 0 && MaxTrans == 0 && Storage.isEmpty();
}

void TTableSpace::AssignDiffs(TTableSpace& other)
{
    auto fillInt = [](int& a, int b) { if (a == 0) a = b; };
    auto fillStr = [](TSharedText& a, const TSharedText& b) { if (a.isEmpty()) a = b; };
    fillInt(PctFree, other.PctFree);
    fillInt(PctUsed, other.PctUsed);
    fillInt(IniTrans, other.IniTrans);
    fillInt(MaxTrans, other.MaxTrans);
    fillStr(Storage, other.Storage);
    // The second half reads values the first half has already filled. A PctFree of 10 against 0
    // ends as 10 on both sides, while 10 against 20 stays as it is, so only real conflicts remain
    // different.
    fillInt(other.PctFree, PctFree);
    fillInt(other.PctUsed, PctUsed);
    fillInt(other.IniTrans, IniTrans);
    fillInt(other.MaxTrans, MaxTrans);
    fillStr(other.Storage, Storage);
}
