/*
 * Keeps keywords in a map sorted by upper-cased spelling and answers queries from a hash table and
 * flat lists derived from it. A change only marks the derived data dirty; the next lookup or
 * positional read rebuilds all of it. Const methods write that cache, so the first query after a
 * change counts as a write when threads share a list.
 */
#include "sync/engine/parser/ResWordList.h"

namespace {

inline char16_t asciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

QString asciiUpperString(QStringView s)
{
    QString r(s.size(), Qt::Uninitialized);
    QChar* d = r.data();
    for (qsizetype i = 0; i < s.size(); ++i)
        d[i] = QChar(asciiUpper(s[i].unicode()));
    return r;
}

template <typename Text> inline quint32 hashUpper(Text s)
{
    // Folding each letter before hashing sends "select" and "SELECT" to the same slot, and both
    // text types give equal hashes.
    quint32 h = 2166136261u;
    for (qsizetype i = 0; i < s.size(); ++i) {
        h ^= asciiUpper(char16_t(s[i].unicode()));
        h *= 16777619u;
    }
    return h;
}

} // namespace

TResWordList::TResWordList() = default;

void TResWordList::AddResWord(const QString& aResWord, unsigned char sy)
{
    QString key = asciiUpperString(aResWord);
    // A repeated word leaves the first spelling and kind in place, so the cache stays valid.
    if (fWords.emplace(key, std::make_pair(aResWord, sy)).second)
        fDirty = true;
}

void TResWordList::Clear()
{
    fWords.clear();
    fDirty = true;
}

unsigned char TResWordList::SyAt(int index) const
{
    rebuild();
    // at() throws for an index outside the list; a negative one turns into a huge size_t and
    // throws too.
    return fFlat.at(size_t(index)).second;
}

QString TResWordList::WordAt(int index) const
{
    rebuild();
    return fOriginal.at(size_t(index));
}

void TResWordList::rebuild() const
{
    if (!fDirty)
        return;
    fFlat.clear();
    fOriginal.clear();
    for (const auto& [key, entry] : fWords) {
        fFlat.emplace_back(key, entry.second);
        fOriginal.push_back(entry.first);
    }
    // The size is a power of two so that a mask can replace the modulo: 100 words need 400 slots
    // and get 512. At most a quarter is filled, so probing always meets a free slot and ends.
    size_t cap = 16;
    while (cap < fFlat.size() * 4)
        cap *= 2;
    fTable.assign(cap, -1);
    fMaxLength = 0;
    for (int i = 0; i < 256; ++i) {
        fHasName[i] = false;
        fNames[i].clear();
    }
    for (size_t i = 0; i < fFlat.size(); ++i) {
        size_t slot = hashUpper(QStringView(fFlat[i].first)) & (cap - 1);
        while (fTable[slot] >= 0)
            slot = (slot + 1) & (cap - 1);
        fTable[slot] = int(i);
        // Alphabetical walk: the last word of a kind names it.
        fNames[fFlat[i].second] = fOriginal[i];
        fMaxLength = std::max(fMaxLength, fFlat[i].first.size());
        fHasName[fFlat[i].second] = true;
    }
    fDirty = false;
}

int TResWordList::Find(QStringView word) const
{
    return FindText(word);
}

int TResWordList::Find(QLatin1StringView word) const
{
    return FindText(word);
}

template <typename Text> int TResWordList::FindText(Text word) const
{
    rebuild();
    // Nothing longer than the longest keyword can match, which spares hashing long identifiers.
    if (word.size() > fMaxLength)
        return -1;
    const size_t mask = fTable.size() - 1;
    size_t slot = hashUpper(word) & mask;
    while (fTable[slot] >= 0) {
        const auto& e = fFlat[size_t(fTable[slot])];
        if (e.first.size() == word.size()) {
            bool same = true;
            for (qsizetype i = 0; i < word.size(); ++i) {
                if (asciiUpper(char16_t(word[i].unicode())) != e.first[i].unicode()) {
                    same = false;
                    break;
                }
            }
            if (same)
                return e.second;
        }
        slot = (slot + 1) & mask;
    }
    return -1;
}

QString TResWordList::SymbolName(unsigned char sy) const
{
    rebuild();
    return fHasName[sy] ? fNames[sy] : QStringLiteral("<??" "?>");
}
