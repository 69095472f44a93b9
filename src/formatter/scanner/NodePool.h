#pragma once
// The pool that owns every text, list and node of one formatting run.

#include "formatter/scanner/YDataHolder.h"
#include "formatter/scanner/YList.h"

#include <QHash>
#include <QString>
#include <deque>

/// Owns every text, list and node made while one text is scanned and parsed. Nodes are
/// freed together with the pool, never one by one, so freeing a deep tree never recurses.
class YNodePool {
public:
    YNodePool() = default;
    YNodePool(const YNodePool&) = delete;
    YNodePool& operator=(const YNodePool&) = delete;

    /// Stores a text and returns a pointer that stays valid as long as the pool.
    const QString* text(const QString& value);
    /// Keeps the scanned source alive, so token texts can point into it.
    void keepSource(const QString& source) { fSource = source; }
    /// A text over characters of the kept source (no copy is made).
    const QString* sourceText(qsizetype start, qsizetype length)
    {
        return text(QString::fromRawData(fSource.constData() + start, length));
    }
    /// A new empty children list.
    YList* newList();
    /// A new node made from the record (it takes over the record's children list).
    YDataHolder* newNode(const YYSType& record);
    /// The shared QString of a kind name literal.
    const QString& kindName(const char* kind);
    /// The empty text shared by records without one.
    const QString* emptyText() const { return &fEmpty; }

private:
    std::deque<QString> fTexts;
    std::deque<YList> fLists;
    std::deque<YDataHolder> fNodes;
    QHash<const void*, QString> fKinds;
    QString fEmpty;
    QString fSource;
};
