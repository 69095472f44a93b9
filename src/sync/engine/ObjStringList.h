#pragma once
// A list of keys with attached objects: sorted with binary search (the kind lists of a
// container) or kept in insertion order (columns, key parts, dependency links).
#include "sync/engine/SharedText.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

class TDbObj;

/// A list of values held through one pointer, null while empty. The count and the room live in
/// the block with the values, which grows by half its size: a structure holds millions of
/// small lists (columns, key parts), whose room this keeps close to what they hold. The values
/// are moved as plain bytes (they must not point into themselves). Two bits of the handle are
/// free for the owner's flags (Tag); they travel with copies and moves.
template <typename T> class TCompactList {
public:
    TCompactList() noexcept = default;
    TCompactList(const TCompactList& other) : fBits(other.Tag())
    {
        if (other.size() == 0)
            return;
        SetBlock(Allocate(other.size()));
        for (const T& v : other) {
            new (end()) T(v);
            ++block()->size;
        }
    }
    TCompactList(TCompactList&& other) noexcept : fBits(std::exchange(other.fBits, other.Tag())) {}
    TCompactList& operator=(const TCompactList& other)
    {
        if (this != &other) {
            TCompactList copy(other);
            std::swap(fBits, copy.fBits);
        }
        return *this;
    }
    TCompactList& operator=(TCompactList&& other) noexcept
    {
        if (this != &other) {
            clear();
            fBits = std::exchange(other.fBits, other.Tag());
        }
        return *this;
    }
    ~TCompactList() { clear(); }

    qsizetype size() const noexcept { return block() ? block()->size : 0; }
    bool isEmpty() const noexcept { return size() == 0; }
    qsizetype capacity() const noexcept { return block() ? block()->capacity : 0; }
    T* begin() noexcept { return block() ? Data(block()) : nullptr; }
    T* end() noexcept { return block() ? Data(block()) + block()->size : nullptr; }
    const T* begin() const noexcept { return block() ? Data(block()) : nullptr; }
    const T* end() const noexcept { return block() ? Data(block()) + block()->size : nullptr; }
    T& operator[](qsizetype i) { return Data(block())[i]; }
    const T& operator[](qsizetype i) const { return Data(block())[i]; }

    /// An empty list with the owner's two bits set.
    static TCompactList Tagged(unsigned tag) noexcept
    {
        TCompactList list;
        list.SetTag(tag);
        return list;
    }
    /// The owner's two bits.
    unsigned Tag() const noexcept { return unsigned(fBits & kTagMask); }
    void SetTag(unsigned tag) noexcept { fBits = (fBits & ~kTagMask) | (quintptr(tag) & kTagMask); }

    /// Appends a value; returns it in place.
    T& append(T value)
    {
        Grow();
        T* at = new (end()) T(std::move(value));
        ++block()->size;
        return *at;
    }
    /// Inserts a value at i (0 <= i <= size); returns it in place.
    T& insert(qsizetype i, T value)
    {
        Grow();
        T* at = Data(block()) + i;
        std::memmove(static_cast<void*>(at + 1), static_cast<const void*>(at), size_t(block()->size - i) * sizeof(T));
        new (at) T(std::move(value));
        ++block()->size;
        return *at;
    }
    void removeAt(qsizetype i)
    {
        T* at = Data(block()) + i;
        at->~T();
        std::memmove(static_cast<void*>(at), static_cast<const void*>(at + 1), size_t(block()->size - i - 1) * sizeof(T));
        if (--block()->size == 0)
            clear();
    }
    void move(qsizetype from, qsizetype to)
    {
        T* d = Data(block());
        if (from < to)
            std::rotate(d + from, d + from + 1, d + to + 1);
        else if (to < from)
            std::rotate(d + to, d + from, d + from + 1);
    }
    /// Removes every value (the tag stays).
    void clear() noexcept
    {
        if (!block())
            return;
        for (T& v : *this)
            v.~T();
        std::free(block());
        SetBlock(nullptr);
    }
    /// Gives back the room beyond the values.
    void squeeze()
    {
        if (block() && block()->capacity > block()->size)
            Resize(block()->size);
    }

private:
    struct Block {
        int size;
        int capacity;
    };
    static constexpr quintptr kTagMask = 3;
    static_assert(alignof(T) <= alignof(std::max_align_t) && sizeof(Block) % alignof(T) == 0);
    static_assert(alignof(std::max_align_t) > kTagMask, "malloc leaves the tag bits free");
    Block* block() const noexcept { return reinterpret_cast<Block*>(fBits & ~kTagMask); }
    void SetBlock(Block* b) noexcept { fBits = reinterpret_cast<quintptr>(b) | (fBits & kTagMask); }
    static T* Data(Block* b) noexcept { return reinterpret_cast<T*>(b + 1); }
    static Block* Allocate(qsizetype capacity)
    {
        auto* b = static_cast<Block*>(std::malloc(sizeof(Block) + size_t(capacity) * sizeof(T)));
        if (!b)
            throw std::bad_alloc();
        b->size = 0;
        b->capacity = int(capacity);
        return b;
    }
    void Resize(qsizetype capacity)
    {
        auto* b = static_cast<Block*>(std::realloc(block(), sizeof(Block) + size_t(capacity) * sizeof(T)));
        if (!b)
            throw std::bad_alloc();
        b->capacity = int(capacity);
        SetBlock(b);
    }
    void Grow()
    {
        if (!block())
            SetBlock(Allocate(1));
        else if (block()->size == block()->capacity)
            Resize(block()->capacity + std::max(1, block()->capacity / 2));
    }

    quintptr fBits = 0; ///< the block's address and the tag
};

/// A list of texts each held once for all (the values of an ENUM or SET column): one pointer,
/// null while empty.
class TSharedTextList {
public:
    TSharedTextList() = default;
    TSharedTextList(const QStringList& texts) { *this = texts; }
    TSharedTextList& operator=(const QStringList& texts)
    {
        fTexts.clear();
        for (const QString& t : texts)
            append(t);
        return *this;
    }
    int size() const { return int(fTexts.size()); }
    bool isEmpty() const { return fTexts.isEmpty(); }
    const TSharedText* begin() const { return fTexts.begin(); }
    const TSharedText* end() const { return fTexts.end(); }
    const QString& at(int i) const { return fTexts[i].str(); }
    /// The text at i, empty past the end.
    QString value(int i) const { return i >= 0 && i < size() ? at(i) : QString(); }
    void append(const QString& text) { fTexts.append(TSharedText(text)); }
    void clear() { fTexts.clear(); }
    QStringList toList() const
    {
        QStringList out;
        out.reserve(size());
        for (const TSharedText& t : fTexts)
            out << t.str();
        return out;
    }
    QString join(const QString& separator) const { return toList().join(separator); }
    friend bool operator==(const TSharedTextList& a, const TSharedTextList& b)
    {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    TCompactList<TSharedText> fTexts;
};

/// Keys with attached objects. Sorted lists order keys by code point (case-insensitively when
/// CaseSensitive is off) and ignore a key they already hold. The list never owns its objects.
/// A key holding a U+0001 separator (an index or constraint filed under its table) is held as
/// two shared texts, what comes before the separator and the rest: the table's name and the
/// object's name each are a text many keys share.
class TObjStringList {
public:
    TObjStringList() = default;
    TObjStringList(bool sorted, bool caseSensitive) { fItems.SetTag((sorted ? kSorted : 0u) | (caseSensitive ? kCaseSensitive : 0u)); }

    int Count() const { return int(fItems.size()); }          ///< number of entries
    bool IsEmpty() const { return fItems.isEmpty(); }         ///< no entry
    /// The key at i.
    QString Strings(int i) const
    {
        const Item& it = fItems[i];
        return it.Parted() ? it.key + kKeySeparator + fTails[i] : it.key.str();
    }
    /// True when the key at i equals the text (without copying the key).
    bool KeyEquals(int i, const QString& key, Qt::CaseSensitivity cs = Qt::CaseSensitive) const
    {
        const Item& it = fItems[i];
        if (it.Parted())
            return Strings(i).compare(key, cs) == 0;
        const QString& k = it.key.str();
        return k.size() == key.size() && k.compare(key, cs) == 0;
    }
    TDbObj* Objects(int i) const { return fItems[i].Obj(); }  ///< the object at i
    void SetObject(int i, TDbObj* obj) { fItems[i].SetObj(obj); } ///< replaces the object at i

    bool Sorted() const { return fItems.Tag() & kSorted; }
    /// Switching sorting on sorts the entries (stable).
    void SetSorted(bool value);
    bool CaseSensitive() const { return fItems.Tag() & kCaseSensitive; }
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
    void Delete(int i);
    /// Moves an entry (unsorted lists).
    void Move(int from, int to);
    /// Removes every entry (objects are not freed).
    void Clear()
    {
        fItems.clear();
        fTails.clear();
    }
    /// The keys in list order.
    QStringList Keys() const;
    /// Range [first, last) of a sorted list whose keys begin with the prefix.
    void PrefixRange(const QString& prefix, int& first, int& last) const;

private:
    /// An entry: the key (before the separator when it has one) and the object, whose lowest
    /// address bit tells a key held in two parts.
    struct Item {
        TSharedText key;
        quintptr objBits;
        TDbObj* Obj() const { return reinterpret_cast<TDbObj*>(objBits & ~quintptr(1)); }
        void SetObj(TDbObj* obj) { objBits = reinterpret_cast<quintptr>(obj) | (objBits & 1); }
        bool Parted() const { return objBits & 1; }
    };
    static constexpr QChar kKeySeparator = QChar(1);
    /// Compares the key at i with a key by this list's rule.
    int CompareAt(int i, const QString& key) const;
    /// Sorts the entries by key (stable).
    void SortItems();

    /// Sets or clears one of the list's flags (held in the entries' tag).
    void SetFlag(unsigned flag, bool on) { fItems.SetTag(on ? fItems.Tag() | flag : fItems.Tag() & ~flag); }

    static constexpr unsigned kSorted = 1;
    static constexpr unsigned kCaseSensitive = 2;
    TCompactList<Item> fItems{TCompactList<Item>::Tagged(kCaseSensitive)}; ///< the keys (before the separator), the objects and the flags
    TCompactList<TSharedText> fTails; ///< the rest of each key after the separator; empty while no key has one
};
