#pragma once
// The ordered child list of a syntax tree node.

#include "formatter/scanner/YDataHolder.h"

#include <QList>

class YNodePool;

/// An ordered list of nodes: the children of a node. Nodes and lists belong to the pool.
class YList {
public:
    explicit YList(YNodePool* pool) : fPool(pool) {}

    QList<YDataHolder*> data; ///< the children in stored order

    /// Makes a new node from the record and appends it.
    YDataHolder* add(const YYSType& record);

private:
    YNodePool* fPool;
};
