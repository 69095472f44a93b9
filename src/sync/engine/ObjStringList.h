#pragma once
// A list of keys with attached objects: sorted with binary search (the kind lists of a
// container) or kept in insertion order (columns, key parts, dependency links).
#include "sync/engine/SharedText.h"
#include <QList>
#include <QString>
#include <memory>

class TDbObj;

/// Keys with attached objects. Sorted lists order keys by code point (case-insensitively when
/// CaseSensitive is off) and ignore a key they already hold. The list never owns its objects.
class TObjStringList {
public:
    TObjStringList() = default;
    TObjStringList(bool sorted, bool caseSensitive) : fSorted(sorted), fCaseSensitive(caseSensitive) {}

    int Count() const { return int(fItems.size()); }          ///< number of entries
    bool IsEmpty() const { return fItems.isEmpty(); }         ///< no entry
    const QString& Strings(int i) const { return fItems[i].key.str(); } ///< the key at i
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
        TSharedText key;
        TDbObj* obj;
    };
    /// The entries, allocated with the first one: most objects' lists stay empty.
    class Items {
    public:
        Items() = default;
        Items(const Items& other) : fList(other.fList ? std::make_unique<QList<Item>>(*other.fList) : nullptr) {}
        Items(Items&&) noexcept = default;
        Items& operator=(const Items& other)
        {
            if (this != &other)
                fList = other.fList ? std::make_unique<QList<Item>>(*other.fList) : nullptr;
            return *this;
        }
        Items& operator=(Items&&) noexcept = default;

        qsizetype size() const { return fList ? fList->size() : 0; }
        bool isEmpty() const { return !fList || fList->isEmpty(); }
        const Item& operator[](qsizetype i) const { return (*fList)[i]; }
        Item& operator[](qsizetype i) { return (*fList)[i]; }
        const Item* begin() const { return fList ? fList->constData() : nullptr; }
        const Item* end() const { return fList ? fList->constData() + fList->size() : nullptr; }
        Item* begin() { return fList ? fList->data() : nullptr; }
        Item* end() { return fList ? fList->data() + fList->size() : nullptr; }
        void append(Item item) { list().append(std::move(item)); }
        void insert(qsizetype i, Item item) { list().insert(i, std::move(item)); }
        void removeAt(qsizetype i) { list().removeAt(i); }
        void move(qsizetype from, qsizetype to) { list().move(from, to); }
        void clear() { fList.reset(); }
        void reserve(qsizetype n) { list().reserve(n); }

    private:
        QList<Item>& list()
        {
            if (!fList)
                fList = std::make_unique<QList<Item>>();
            return *fList;
        }
        std::unique_ptr<QList<Item>> fList;
    };
    Items fItems;
    bool fSorted = false;
    bool fCaseSensitive = true;
};
