#include "sync/engine/SharedText.h"

#include <QAtomicInt>
#include <QHash>
#include <QSet>
#include <QMutex>

struct TSharedText::Entry {
    QString text; // first: the handle reads the text at the entry's address
    QAtomicInt ref;
};

namespace {

/// A text of the pool's set: an entry's text (the entry begins with it), or the text looked for.
/// The set holds one pointer per text and hashes the text itself.
struct TextKey {
    const QString* text;
    TSharedText::Entry* entry() const { return reinterpret_cast<TSharedText::Entry*>(const_cast<QString*>(text)); }
    friend bool operator==(const TextKey& a, const TextKey& b) noexcept { return *a.text == *b.text; }
};

size_t qHash(const TextKey& key, size_t seed) noexcept
{
    return qHash(*key.text, seed);
}

/// The entries' room, taken from blocks of many: an entry allocated on its own would cost half
/// as much again. Freed entries are reused; the blocks stay with the pool.
class EntrySlots {
public:
    void* take()
    {
        if (!fFree) {
            auto* block = static_cast<Slot*>(::operator new(sizeof(Slot) * kPerBlock));
            for (int i = kPerBlock - 1; i >= 0; --i) {
                block[i].next = fFree;
                fFree = &block[i];
            }
        }
        Slot* s = fFree;
        fFree = s->next;
        return s;
    }
    void give(void* p) noexcept
    {
        auto* s = static_cast<Slot*>(p);
        s->next = fFree;
        fFree = s;
    }

private:
    union Slot {
        Slot* next;
        alignas(TSharedText::Entry) unsigned char bytes[sizeof(TSharedText::Entry)];
    };
    static constexpr int kPerBlock = 256;
    Slot* fFree = nullptr;
};

struct Pool {
    QMutex mutex;
    QSet<TextKey> entries;
    EntrySlots room; // under the mutex too
};

Pool& pool()
{
    static Pool* p = new Pool; // never destroyed: handles in static objects outlive any exit order
    return *p;
}

/// Takes one more reference unless the count has already fallen to zero (the entry is being freed).
template <typename E> bool refIfAlive(E* e)
{
    int n = e->ref.loadRelaxed();
    while (n > 0)
        if (e->ref.testAndSetOrdered(n, n + 1, n))
            return true;
    return false;
}

/// The texts this thread took last, by the address of their characters: a text handed on from
/// one object to another (a name filed as a list key, a column's type copied) shares its
/// characters with the held text and is found here without the pool's lock and look-up.
struct RecentTexts {
    static constexpr int kSlots = 16;
    TSharedText held[kSlots];
    static int slotOf(const QChar* data) { return int((quintptr(data) >> 4) % kSlots); }
};

thread_local RecentTexts recent;

} // namespace

TSharedText::Entry* TSharedText::Acquire(const QString& text)
{
    if (text.isEmpty())
        return nullptr;
    TSharedText& held = recent.held[RecentTexts::slotOf(text.constData())];
    if (held.fEntry && held.fEntry->text.constData() == text.constData() && held.fEntry->text.size() == text.size()) {
        held.fEntry->ref.ref(); // alive: `held` counts
        return held.fEntry;
    }
    Entry* e = AcquireShared(text);
    e->ref.ref();
    Release(held.fEntry);
    held.fEntry = e;
    return e;
}

TSharedText::Entry* TSharedText::AcquireShared(const QString& text)
{
    Pool& p = pool();
    QMutexLocker lock(&p.mutex);
    const auto it = p.entries.constFind(TextKey{&text});
    if (it != p.entries.cend()) {
        if (refIfAlive(it->entry()))
            return it->entry();
        // A dying entry its last holder is about to free: a fresh one takes its place.
        p.entries.erase(it);
    }
    // Kept without spare room: a text built by appending carries capacity it no longer needs.
    const QString kept = text.capacity() > text.size() ? QString(text.constData(), text.size()) : text;
    auto* e = new (p.room.take()) Entry{kept, {}};
    e->ref.storeRelaxed(1);
    p.entries.insert(TextKey{&e->text});
    return e;
}

void TSharedText::Release(Entry* entry) noexcept
{
    if (!entry || entry->ref.deref())
        return;
    Pool& p = pool();
    {
        QMutexLocker lock(&p.mutex);
        const auto it = p.entries.constFind(TextKey{&entry->text});
        if (it != p.entries.cend() && it->entry() == entry)
            p.entries.erase(it);
        entry->~Entry();
        p.room.give(entry);
    }
}

const QString& TSharedText::Null() noexcept
{
    static const QString null;
    return null;
}

TSharedText::TSharedText(const TSharedText& other) noexcept
    : fEntry(other.fEntry)
{
    if (fEntry)
        fEntry->ref.ref();
}

TSharedText& TSharedText::operator=(const TSharedText& other) noexcept
{
    if (other.fEntry)
        other.fEntry->ref.ref();
    Release(fEntry);
    fEntry = other.fEntry;
    return *this;
}

TSharedText& TSharedText::operator=(TSharedText&& other) noexcept
{
    if (this != &other) {
        Release(fEntry);
        fEntry = other.fEntry;
        other.fEntry = nullptr;
    }
    return *this;
}

TSharedText& TSharedText::operator=(const QString& text)
{
    Entry* e = Acquire(text); // before the old text goes: `text` may be that text
    Release(fEntry);
    fEntry = e;
    return *this;
}

qsizetype TSharedText::DistinctCount()
{
    Pool& p = pool();
    QMutexLocker lock(&p.mutex);
    return p.entries.size();
}
