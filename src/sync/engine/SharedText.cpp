#include "sync/engine/SharedText.h"

#include <QAtomicInt>
#include <QHash>
#include <QMutex>
#include <QSet>

#include <new>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define TESSALY_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSALY_LEAK_CHECKED 1
#endif
#endif
#ifdef TESSALY_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

struct TSharedText::Entry {
    QString text; // first: the handle reads the text at the entry's address
    QAtomicInt ref;
};
static_assert(sizeof(TSharedText::Entry) <= 32 && alignof(TSharedText::Entry) <= 32, "an entry fits its slot");

namespace {

using Entry = TSharedText::Entry;

/// A text of the pool's set: an entry's text (the entry begins with it), or the text looked for.
/// The set holds one pointer per text and hashes the text itself.
struct TextKey {
    const QString* text;
    Entry* entry() const { return reinterpret_cast<Entry*>(const_cast<QString*>(text)); }
    friend bool operator==(const TextKey& a, const TextKey& b) noexcept { return *a.text == *b.text; }
};

size_t qHash(const TextKey& key, size_t seed) noexcept
{
    return qHash(*key.text, seed);
}

/// The entries' slots: one address range reserved at the start and made usable a step at a
/// time, so that a slot's number finds it (a handle is four bytes) and an entry costs no more
/// than its 32 bytes. Freed slots are reused; the range stays with the pool.
class EntrySlots {
public:
    static constexpr size_t kSlot = 32;

    EntrySlots()
    {
        // Address room only: nothing is backed until a step of it is made usable.
        for (size_t size : {size_t(4) << 30, size_t(1) << 30, size_t(256) << 20}) {
            void* p = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (p != MAP_FAILED) {
                fBase = static_cast<char*>(p);
                fReserved = size;
                break;
            }
        }
        if (!fBase)
            throw std::bad_alloc();
#ifdef TESSALY_LEAK_CHECKED
        // The leak checker looks for pointers in the heap, stacks and globals, not in pages
        // mapped by hand: the texts the entries hold would all read as leaked. Its scan of the
        // range takes only the pages made usable.
        __lsan_register_root_region(fBase, fReserved);
#endif
        fUsed = kSlot; // slot 0 stands for the empty text
    }
    const char* base() const { return fBase; }

    Entry* take()
    {
        if (!fFree)
            grow();
        Slot* s = fFree;
        fFree = s->next;
        return reinterpret_cast<Entry*>(s);
    }
    void give(Entry* e) noexcept
    {
        auto* s = reinterpret_cast<Slot*>(e);
        s->next = fFree;
        fFree = s;
    }

private:
    union Slot {
        Slot* next;
        unsigned char bytes[kSlot];
    };
    static constexpr size_t kStep = size_t(1) << 20;

    void grow()
    {
        const size_t from = fCommitted;
        if (from + kStep > fReserved || mprotect(fBase + from, kStep, PROT_READ | PROT_WRITE) != 0)
            throw std::bad_alloc();
        fCommitted += kStep;
        // Lower numbers first.
        for (size_t at = fCommitted; at - kSlot >= std::max(from, fUsed);) {
            at -= kSlot;
            auto* s = reinterpret_cast<Slot*>(fBase + at);
            s->next = fFree;
            fFree = s;
        }
    }

    char* fBase = nullptr;
    size_t fReserved = 0;
    size_t fCommitted = 0;
    size_t fUsed = 0; ///< slots below this are never handed out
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

uint32_t TSharedText::Acquire(const QString& text)
{
    if (text.isEmpty())
        return 0;
    // The slots' range is known before the first text is taken (and so before any handle can
    // be read).
    static const bool ready = (sEntries = pool().room.base(), true);
    Q_UNUSED(ready);
    TSharedText& held = recent.held[RecentTexts::slotOf(text.constData())];
    if (held.fIndex) {
        Entry* h = At(held.fIndex);
        if (h->text.constData() == text.constData() && h->text.size() == text.size()) {
            h->ref.ref(); // alive: `held` counts
            return held.fIndex;
        }
    }
    Entry* e = AcquireShared(text);
    e->ref.ref();
    const uint32_t index = uint32_t((reinterpret_cast<const char*>(e) - sEntries) / kEntrySize);
    Release(held.fIndex);
    held.fIndex = index;
    return index;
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

void TSharedText::Release(uint32_t index) noexcept
{
    if (!index)
        return;
    Entry* entry = At(index);
    if (entry->ref.deref())
        return;
    Pool& p = pool();
    QMutexLocker lock(&p.mutex);
    const auto it = p.entries.constFind(TextKey{&entry->text});
    if (it != p.entries.cend() && it->entry() == entry)
        p.entries.erase(it);
    entry->~Entry();
    p.room.give(entry);
}

const QString& TSharedText::Null() noexcept
{
    static const QString null;
    return null;
}

TSharedText::TSharedText(const TSharedText& other) noexcept
    : fIndex(other.fIndex)
{
    if (fIndex)
        At(fIndex)->ref.ref();
}

TSharedText& TSharedText::operator=(const TSharedText& other) noexcept
{
    if (other.fIndex)
        At(other.fIndex)->ref.ref();
    Release(fIndex);
    fIndex = other.fIndex;
    return *this;
}

TSharedText& TSharedText::operator=(TSharedText&& other) noexcept
{
    if (this != &other) {
        Release(fIndex);
        fIndex = other.fIndex;
        other.fIndex = 0;
    }
    return *this;
}

TSharedText& TSharedText::operator=(const QString& text)
{
    const uint32_t index = Acquire(text); // before the old text goes: `text` may be that text
    Release(fIndex);
    fIndex = index;
    return *this;
}

qsizetype TSharedText::DistinctCount()
{
    Pool& p = pool();
    QMutexLocker lock(&p.mutex);
    return p.entries.size();
}
