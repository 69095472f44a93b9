#pragma once
// The value record of a token or grammar symbol.

#include <QString>
#include <QtGlobal>

class YList;

/// Value record of a token or grammar symbol. Plain and trivially copyable, so the
/// generated parser can keep it on its stack: texts and child lists live in the node pool
/// of the parse (`YNodePool`), which outlives the records.
struct YYSType {
    qint32 yykey = 0;                  ///< comment key; -1 = comments never printed
    const char* name = nullptr;        ///< node kind; nullptr for a plain token
    const QString* yyString = nullptr; ///< token text or a text a rule sets (pool-owned)
    YList* items = nullptr;            ///< children (pool-owned) or none
    qint32 length = 0;                 ///< display width used for alignment
    qint32 skip = 0;                   ///< second width (mode words of a parameter)
    qint32 depth = 0;                  ///< nesting depth of the subtree (guards recursion)
};

/// A node of the syntax tree: the six fields of the record it was made from.
class YDataHolder {
public:
    qint32 yykey = 0;  ///< comment key of the node
    QString name;      ///< node kind; empty for a plain token
    /// Text of the node. Token texts are views into the source text kept by the node pool:
    /// valid as long as the tree; to keep one longer, copy its characters.
    QString yyString;
    YList* items = nullptr; ///< children, owned through the pool; none for a plain token
    qint32 length = 0; ///< display width
    qint32 skip = 0;   ///< second width

    /// Number of children (0 when the node has no list).
    int childCount() const;
    /// Child i in stored order, or nullptr when there is no such child.
    YDataHolder* child(int i) const;
};
