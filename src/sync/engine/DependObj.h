#pragma once
// A dependency link between two schema objects, and the list of an object's links.
#include "sync/engine/EngineTypes.h"
#include "sync/engine/SharedText.h"
#include <QString>
#include <memory>
#include <vector>

class TDbObj;

/// One side of a dependency link: held in the UseIn or UseOf list of an object. A link is a
/// small record kept inside its list; a table and its columns hold many of them.
struct TDependObj {
    TDbObj* Obj = nullptr;     ///< the other object (not owned)
    TDbObj* viwObj = nullptr;  ///< the view through which the dependency runs
    TSharedText ObjField;      ///< the column of the other object the link is on, empty for the whole object
    int PosX = 0;              ///< column in the script
    int PosY = 0;              ///< line in the script
    TDbObject Kind = dboUnknown; ///< the other object's kind
    bool Active = true;        ///< the link still has to be honoured in the current walk
    bool Computed = false;     ///< the dependency comes from a computed column

    /// The other object's name (empty without one).
    QString ObjName() const;
    /// The text a list of links shows for this one.
    QString GetCaption() const;
};

/// The links of one object to others, in the order they were made. Most objects have none: the
/// entries are allocated with the first one.
class TDependList {
public:
    TDependList() = default;
    TDependList(const TDependList& other) : fItems(other.fItems ? std::make_unique<Items>(*other.fItems) : nullptr) {}
    TDependList(TDependList&&) noexcept = default;
    TDependList& operator=(const TDependList& other)
    {
        if (this != &other)
            fItems = other.fItems ? std::make_unique<Items>(*other.fItems) : nullptr;
        return *this;
    }
    TDependList& operator=(TDependList&&) noexcept = default;

    int Count() const { return fItems ? int(fItems->size()) : 0; } ///< number of links
    bool IsEmpty() const { return !fItems || fItems->empty(); }     ///< no link
    /// The link at i. The list lends its links to whoever walks it, as a list of objects would.
    TDependObj* Objects(int i) const { return &(*fItems)[size_t(i)]; }
    /// Appends a link.
    void Add(const TDependObj& link);
    /// Removes the link at i.
    void Delete(int i);
    /// Removes every link.
    void Clear() { fItems.reset(); }

private:
    using Items = std::vector<TDependObj>;
    std::unique_ptr<Items> fItems;
};

/// Deactivates both ends of every link through which \a obj uses other objects: once a
/// routine or trigger has been given its wanted body, dropping what its old body used must no
/// longer empty or drop it.
void DeactivateUses(TDbObj* obj);
