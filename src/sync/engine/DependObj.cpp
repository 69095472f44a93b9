/*
 * Stores an object's dependency links in one heap block and switches links off once they no longer
 * count. The block begins with its count and capacity and the links follow directly, so a null
 * pointer reads as zero links and zero room. Links are moved as raw bytes, which holds only while
 * TDependObj stays trivially copyable.
 */
#include "sync/engine/DependObj.h"
#include "sync/engine/DbObj.h"

#include <cstdlib>
#include <malloc.h>
#include <cstring>
#include <new>

QString TDependObj::ObjName() const
{
    return Obj ? Obj->ObjName() : QString();
}

QString TDependObj::GetCaption() const
{
    if (Computed)
        return QStringLiteral("(+/-) ") + ObjName();
    return Obj ? Obj->Caption() : QString();
}

TDependList::TDependList(const TDependList& other)
{
    *this = other;
}

TDependList& TDependList::operator=(const TDependList& other)
{
    if (this == &other)
        return *this;
    Clear();
    if (other.fBlock) {
        Resize(other.fBlock->count);
        fBlock->count = other.fBlock->count;
        std::memcpy(static_cast<void*>(fBlock->items()), other.fBlock->items(), sizeof(TDependObj) * other.fBlock->count);
    }
    return *this;
}

TDependList& TDependList::operator=(TDependList&& other) noexcept
{
    if (this != &other) {
        Clear();
        fBlock = other.fBlock;
        other.fBlock = nullptr;
    }
    return *this;
}

void TDependList::Clear() noexcept
{
    std::free(fBlock);
    fBlock = nullptr;
}

void TDependList::Resize(uint32_t capacity)
{
    const uint32_t count = fBlock ? fBlock->count : 0;
    if (capacity < count)
        capacity = count;
    if (capacity == 0) {
        Clear();
        return;
    }
    // A failed realloc leaves the old block untouched, and fBlock is assigned after the check, so
    // the throw keeps the list as it was.
    void* p = std::realloc(fBlock, sizeof(Block) + sizeof(TDependObj) * capacity);
    if (!p)
        throw std::bad_alloc();
    fBlock = static_cast<Block*>(p);
    fBlock->count = count;
    // The room the allocation rounds up to holds links too.
    fBlock->capacity = uint32_t((malloc_usable_size(p) - sizeof(Block)) / sizeof(TDependObj));
}

void TDependList::Reserve(int n)
{
    if (n > Capacity())
        Resize(uint32_t(n));
}

void TDependList::Squeeze()
{
    if (fBlock && fBlock->capacity > fBlock->count)
        Resize(fBlock->count);
}

void TDependList::Add(const TDependObj& link)
{
    const uint32_t count = fBlock ? fBlock->count : 0;
    // A full list of 4 links asks for room for 6; with none or one, the minimum of 1 still adds a
    // place.
    if (!fBlock || count == fBlock->capacity) {
        // Most lists hold a few links: grow by half, not by doubling.
        Resize(count + std::max<uint32_t>(1, count / 2));
    }
    fBlock->items()[count] = link;
    fBlock->count = count + 1;
}

void TDependList::Delete(int i)
{
    const uint32_t count = fBlock->count;
    TDependObj* items = fBlock->items();
    // The index must be in range, as nothing checks it. Deleting link 1 of 4 moves the last 2
    // down.
    std::memmove(static_cast<void*>(items + i), items + i + 1, sizeof(TDependObj) * (count - uint32_t(i) - 1));
    fBlock->count = count - 1;
    // IsEmpty looks at the pointer alone, so the block has to go with its last link.
    if (fBlock->count == 0)
        Clear();
}

void DeactivateUses(TDbObj* obj)
{
    if (!obj)
        return;
    for (int i = 0; i < obj->UseOf().Count(); ++i) {
        TDependObj* d = obj->UseOf().Objects(i);
        // Links are flagged, not removed, so the indexes of both lists stay valid during the walk.
        d->Active = false;
        if (!d->Obj)
            continue;
        for (int j = 0; j < d->Obj->UseIn().Count(); ++j) {
            TDependObj* back = d->Obj->UseIn().Objects(j);
            if (back->Obj == obj)
                back->Active = false;
        }
    }
}
