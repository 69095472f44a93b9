/*
 * Builds and reads the syntax tree nodes that the pool owns. Adding a record to a list has the
 * pool make the node, then stores only its pointer. The pool's deques grow only at the back, which
 * never moves earlier elements, so those pointers stay valid.
 */
#include "formatter/scanner/YDataHolder.h"

#include "formatter/scanner/NodePool.h"
#include "formatter/scanner/YList.h"

int YDataHolder::childCount() const
{
    return items ? int(items->data.size()) : 0;
}

YDataHolder* YDataHolder::child(int i) const
{
    if (!items || i < 0 || i >= items->data.size())
        return nullptr;
    return items->data.at(i);
}

YDataHolder* YList::add(const YYSType& record)
{
    YDataHolder* node = fPool->newNode(record);
    data.append(node);
    return node;
}

const QString* YNodePool::text(const QString& value)
{
    fTexts.push_back(value);
    return &fTexts.back();
}

YList* YNodePool::newList()
{
    fLists.emplace_back(this);
    return &fLists.back();
}

YDataHolder* YNodePool::newNode(const YYSType& record)
{
    fNodes.emplace_back();
    YDataHolder& node = fNodes.back();
    node.yykey = record.yykey;
    if (record.name)
        node.name = kindName(record.name);
    if (record.yyString)
        node.yyString = *record.yyString;
    // Only the pointer is taken: the node and the record share one children list.
    node.items = record.items;
    node.length = record.length;
    node.skip = record.skip;
    return &node;
}

const QString& YNodePool::kindName(const char* kind)
{
    // The key is the address, not the characters, so an address must keep standing for the same
    // word.
    auto it = fKinds.find(kind);
    if (it == fKinds.end())
        it = fKinds.insert(kind, QString::fromLatin1(kind));
    return it.value();
}
