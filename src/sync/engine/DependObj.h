#pragma once
// A dependency link between two schema objects, and the list of an object's links.
#include "sync/engine/EngineTypes.h"
#include <QString>
#include <cstdint>
#include <type_traits>

class TDbObj;

/// One side of a dependency link: held in the UseIn or UseOf list of an object. A link is a
/// small record kept inside its list (12 bytes: packed to 4-byte alignment, as a structure holds
/// several links per column); its fields are read and set in place, never by address.
#pragma pack(push, 4)
struct TDependObj {
    TDbObj* Obj = nullptr;       ///< the other object (not owned)
    TDbObject Kind = dboUnknown; ///< the other object's kind
    bool Active = true;          ///< the link still has to be honoured in the current walk
    bool Computed = false;       ///< the dependency comes from a computed column

    /// The other object's name (empty without one).
    QString ObjName() const;
    /// The text a list of links shows for this one.
    QString GetCaption() const;
};
#pragma pack(pop)
static_assert(std::is_trivially_copyable_v<TDependObj>, "links are moved as plain bytes");
static_assert(sizeof(TDependObj) == 12);

/// The links of one object to others, in the order they were made. Most objects have none: the
/// links live in one block, allocated with the first one, that holds their count too.
class TDependList {
public:
    TDependList() noexcept = default;
    TDependList(const TDependList& other);
    TDependList(TDependList&& other) noexcept : fBlock(other.fBlock) { other.fBlock = nullptr; }
    TDependList& operator=(const TDependList& other);
    TDependList& operator=(TDependList&& other) noexcept;
    ~TDependList() { Clear(); }

    int Count() const { return fBlock ? int(fBlock->count) : 0; } ///< number of links
    bool IsEmpty() const { return !fBlock; }                      ///< no link
    /// The link at i. The list lends its links to whoever walks it, as a list of objects would.
    TDependObj* Objects(int i) const { return &fBlock->items()[i]; }
    /// Appends a link.
    void Add(const TDependObj& link);
    /// Makes room for \a n links in all, so that adding up to that many allocates nothing more.
    void Reserve(int n);
    /// Lets go of the room no link uses.
    void Squeeze();
    /// Removes the link at i.
    void Delete(int i);
    /// Removes every link.
    void Clear() noexcept;
    /// Links the list has room for without allocating (for tests and benchmarks).
    int Capacity() const { return fBlock ? int(fBlock->capacity) : 0; }

private:
    struct Block {
        uint32_t count;
        uint32_t capacity;
        TDependObj* items() { return reinterpret_cast<TDependObj*>(this + 1); }
    };
    static_assert(sizeof(Block) == 8 && alignof(TDependObj) <= alignof(Block));
    /// Sets the room to \a capacity links (at least the count).
    void Resize(uint32_t capacity);

    Block* fBlock = nullptr;
};

/// Deactivates both ends of every link through which \a obj uses other objects: once a
/// routine or trigger has been given its wanted body, dropping what its old body used must no
/// longer empty or drop it.
void DeactivateUses(TDbObj* obj);
