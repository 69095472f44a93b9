#pragma once
// A list of keys with attached objects: sorted with binary search (the kind lists of a
// container) or kept in insertion order (columns, key parts, dependency links).
#include <QList>
#include <QString>

class TDbObj;

/// Keys with attached objects. Sorted lists order keys by code point (case-insensitively when
/// CaseSensitive is off) and ignore a key they already hold. The list never owns its objects.
class TObjStringList {
public:
    TObjStringList() = default;
    TObjStringList(bool sorted, bool caseSensitive) : fSorted(sorted), fCaseSensitive(caseSensitive) {}

    int Count() const { return int(fItems.size()); }          ///< number of entries
    bool IsEmpty() const { return fItems.isEmpty(); }         ///< no entry
    const QString& Strings(int i) const { return fItems[i].key; } ///< the key at i
    TDbObj* Objects(int i) const { return fItems[i].obj; }    ///< the object at i
    void SetObject(int i, TDbObj* obj) { fItems[i].obj = obj; } ///< replaces the object at i

    bool Sorted() const { return fSorted; }
    /// Switching sorting on sorts the entries (stable).
    void SetSorted(bool value);
    bool CaseSensitive() const { return fCaseSensitive; }
    /// Changing case sensitivity of a sorted list re-sorts it.
    void SetCaseSensitive(bool value);

    /// Compares two keys by this list's rule (code point order, optionally without case).
    int CompareKeys(const QString& a, const QString& b) const;
    /// Sorted list: binary search; index receives the position found or the insert position.
    bool Find(const QString& key, int& index) const;
    /// Position of the first entry with the key (binary search when sorted), -1 when absent.
    int IndexOf(const QString& key) const;
    /// Position of the first entry holding the object, -1 when absent.
    int IndexOfObject(const TDbObj* obj) const;
    /// The object filed under the key, nullptr when absent.
    TDbObj* ObjectOf(const QString& key) const;
    /// Adds an entry; a sorted list ignores a key it already holds and returns -1.
    int AddObject(const QString& key, TDbObj* obj);
    /// Appends a key without object.
    int Add(const QString& key) { return AddObject(key, nullptr); }
    /// Inserts at a position (unsorted lists).
    void Insert(int index, const QString& key, TDbObj* obj);
    /// Removes the entry at i (the object is not freed).
    void Delete(int i) { fItems.removeAt(i); }
    /// Moves an entry (unsorted lists).
    void Move(int from, int to) { fItems.move(from, to); }
    /// Removes every entry (objects are not freed).
    void Clear() { fItems.clear(); }
    /// The keys in list order.
    QStringList Keys() const;
    /// Range [first, last) of a sorted list whose keys begin with the prefix.
    void PrefixRange(const QString& prefix, int& first, int& last) const;

private:
    struct Item {
        QString key;
        TDbObj* obj;
    };
    QList<Item> fItems;
    bool fSorted = false;
    bool fCaseSensitive = true;
};
