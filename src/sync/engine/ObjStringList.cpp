#include "sync/engine/ObjStringList.h"
#include "sync/engine/EngineTypes.h"
#include <QStringList>
#include <algorithm>

int TObjStringList::CompareKeys(const QString& a, const QString& b) const
{
    if (fCaseSensitive)
        return CompareCodePoints(a, b);
    return CompareCodePoints(a.toUpper(), b.toUpper());
}

void TObjStringList::SetSorted(bool value)
{
    if (value && !fSorted) {
        std::stable_sort(fItems.begin(), fItems.end(),
            [this](const Item& x, const Item& y) { return CompareKeys(x.key, y.key) < 0; });
    }
    fSorted = value;
}

void TObjStringList::SetCaseSensitive(bool value)
{
    if (value == fCaseSensitive)
        return;
    fCaseSensitive = value;
    if (fSorted) {
        std::stable_sort(fItems.begin(), fItems.end(),
            [this](const Item& x, const Item& y) { return CompareKeys(x.key, y.key) < 0; });
    }
}

bool TObjStringList::Find(const QString& key, int& index) const
{
    int lo = 0;
    int hi = int(fItems.size()) - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = CompareKeys(fItems[mid].key, key);
        if (c < 0) {
            lo = mid + 1;
        } else {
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
    if (fSorted) {
        int i = 0;
        return Find(key, i) ? i : -1;
    }
    for (int i = 0; i < fItems.size(); ++i)
        if (CompareKeys(fItems[i].key, key) == 0)
            return i;
    return -1;
}

int TObjStringList::IndexOfObject(const TDbObj* obj) const
{
    for (int i = 0; i < fItems.size(); ++i)
        if (fItems[i].obj == obj)
            return i;
    return -1;
}

TDbObj* TObjStringList::ObjectOf(const QString& key) const
{
    const int i = IndexOf(key);
    return i < 0 ? nullptr : fItems[i].obj;
}

int TObjStringList::AddObject(const QString& key, TDbObj* obj)
{
    if (!fSorted) {
        fItems.append({TSharedText(key), obj});
        return int(fItems.size()) - 1;
    }
    int i = 0;
    if (Find(key, i))
        return -1;
    fItems.insert(i, {TSharedText(key), obj});
    return i;
}

void TObjStringList::Insert(int index, const QString& key, TDbObj* obj)
{
    fItems.insert(index, {TSharedText(key), obj});
}

QStringList TObjStringList::Keys() const
{
    QStringList out;
    out.reserve(fItems.size());
    for (const Item& it : fItems)
        out << it.key.str();
    return out;
}

void TObjStringList::PrefixRange(const QString& prefix, int& first, int& last) const
{
    first = 0;
    last = 0;
    if (!fSorted) {
        first = 0;
        last = -1;
        return;
    }
    Find(prefix, first);
    last = first;
    while (last < fItems.size()) {
        const QString& k = fItems[last].key.str();
        if (k.size() < prefix.size() || CompareKeys(k.left(prefix.size()), prefix) != 0)
            break;
        ++last;
    }
}
