/*
 * Stores keys with attached objects, either in insertion order or sorted for binary search. Insert
 * splits a key at its first U+0001 into a head in fItems and a tail in fTails, and CompareAt and
 * Strings put the two back together. fTails is either empty or has one entry per item, so every
 * change to fItems has to be mirrored there. AddObject and IndexOf rely on Find when the list is
 * sorted, and Find relies on the entries being in CompareKeys order.
 */
#include "sync/engine/ObjStringList.h"
#include "sync/engine/EngineTypes.h"
#include <QStringList>
#include <algorithm>

int TObjStringList::CompareKeys(const QString& a, const QString& b) const
{
    if (CaseSensitive())
        return CompareCodePoints(a, b);
    // Both sides are folded to upper case, so "_" (U+005F) sorts after the letters: "a_b" comes
    // after "aXb".
    return CompareCodePoints(a.toUpper(), b.toUpper());
}

int TObjStringList::CompareAt(int i, const QString& key) const
{
    const Item& it = fItems[i];
    if (!it.Parted())
        return CompareKeys(it.key, key);
    // Upper-casing can change a text's length, so the pieces could not be lined up with the key by
    // position; the joined key is compared instead.
    if (!CaseSensitive())
        return CompareKeys(Strings(i), key);
    // head, separator and tail against key, without joining them.
    const QChar separator = kKeySeparator;
    const QStringView parts[] = {it.key.str(), QStringView(&separator, 1), fTails[i].str()};
    QStringView rest(key);
    for (const QStringView part : parts) {
        const qsizetype n = qMin(part.size(), rest.size());
        if (const int c = CompareCodePoints(part.left(n), rest.left(n)))
            return c;
        if (rest.size() < part.size())
            return 1; // key is a prefix of this entry's key
        rest = rest.mid(part.size());
    }
    return rest.isEmpty() ? 0 : -1;
}

void TObjStringList::SortItems()
{
    const int n = Count();
    QList<int> order(n);
    QStringList keys;
    keys.reserve(n);
    for (int i = 0; i < n; ++i) {
        order[i] = i;
        keys << Strings(i);
    }
    // Indexes are sorted over keys joined once beforehand, then items and tails are rebuilt in the
    // same order.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return CompareKeys(keys[x], keys[y]) < 0; });
    TCompactList<Item> items;
    TCompactList<TSharedText> tails;
    for (int i : order) {
        items.append(fItems[i]);
        if (!fTails.isEmpty())
            tails.append(fTails[i]);
    }
    // The new list starts with no flags; without this the sorted and case flags would be lost in
    // the move below.
    items.SetTag(fItems.Tag());
    fItems = std::move(items);
    fTails = std::move(tails);
}

void TObjStringList::SetSorted(bool value)
{
    if (value && !Sorted())
        SortItems();
    SetFlag(kSorted, value);
}

void TObjStringList::SetCaseSensitive(bool value)
{
    if (value == CaseSensitive())
        return;
    // The flag has to change before the sort, because CompareKeys reads it.
    SetFlag(kCaseSensitive, value);
    if (Sorted())
        SortItems();
}

bool TObjStringList::Find(const QString& key, int& index) const
{
    int lo = 0;
    int hi = int(fItems.size()) - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = CompareAt(mid, key);
        if (c < 0) {
            lo = mid + 1;
        } else {
            // A match keeps searching to the left, so lo ends on the first of equal keys: in a, b,
            // b, c the key b gives 1.
            hi = mid - 1;
            if (c == 0)
                found = true;
        }
    }
    index = lo;
    return found;
}

int TObjStringList::IndexOf(const QString& key) const
{
    if (Sorted()) {
        int i = 0;
        return Find(key, i) ? i : -1;
    }
    for (int i = 0; i < fItems.size(); ++i)
        if (CompareAt(i, key) == 0)
            return i;
    return -1;
}

int TObjStringList::IndexOfObject(const TDbObj* obj) const
{
    for (int i = 0; i < fItems.size(); ++i)
        if (fItems[i].Obj() == obj)
            return i;
    return -1;
}

TDbObj* TObjStringList::ObjectOf(const QString& key) const
{
    const int i = IndexOf(key);
    return i < 0 ? nullptr : fItems[i].Obj();
}

int TObjStringList::AddObject(const QString& key, TDbObj* obj)
{
    if (!Sorted()) {
        Insert(Count(), key, obj);
        return Count() - 1;
    }
    int i = 0;
    if (Find(key, i))
        return -1;
    Insert(i, key, obj);
    return i;
}

void TObjStringList::Insert(int index, const QString& key, TDbObj* obj)
{
    const qsizetype at = key.indexOf(kKeySeparator);
    const auto bits = reinterpret_cast<quintptr>(obj);
    if (at < 0) {
        fItems.insert(index, {TSharedText(key), bits});
        if (!fTails.isEmpty())
            fTails.insert(index, TSharedText());
        return;
    }
    // The first key with a separator gives the existing entries empty tails, so both lists share
    // the same indexes.
    if (fTails.isEmpty())
        for (int i = 0; i < Count(); ++i)
            fTails.append(TSharedText());
    fItems.insert(index, {TSharedText(key.left(at)), bits | 1});
    fTails.insert(index, TSharedText(key.mid(at + 1)));
}

void TObjStringList::Delete(int i)
{
    fItems.removeAt(i);
    if (!fTails.isEmpty())
        fTails.removeAt(i);
}

void TObjStringList::Move(int from, int to)
{
    fItems.move(from, to);
    if (!fTails.isEmpty())
        fTails.move(from, to);
}

QStringList TObjStringList::Keys() const
{
    QStringList out;
    out.reserve(fItems.size());
    for (int i = 0; i < Count(); ++i)
        out << Strings(i);
    return out;
}

void TObjStringList::PrefixRange(const QString& prefix, int& first, int& last) const
{
    first = 0;
    last = 0;
    // The range 0 to -1 makes a caller's loop run zero times.
    if (!Sorted()) {
        first = 0;
        last = -1;
        return;
    }
    Find(prefix, first);
    last = first;
    while (last < fItems.size()) {
        const QString k = Strings(last);
        if (k.size() < prefix.size() || CompareKeys(k.left(prefix.size()), prefix) != 0)
            break;
        ++last;
    }
}
