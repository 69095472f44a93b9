#pragma once
// Small helpers of the tests that drive windows: waiting on the event loop and finding rows of
// a model by their text.
#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <functional>

namespace testsupport {

/// Runs the event loop until `done` holds or `ms` pass; returns `done()` at the end.
inline bool waitUntil(const std::function<bool()>& done, int ms = 15000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

/// The first row under `parent` whose first column shows `text` (invalid when none).
inline QModelIndex child(const QModelIndex& parent, const QString& text)
{
    for (int i = 0; i < parent.model()->rowCount(parent); ++i) {
        const QModelIndex at = parent.model()->index(i, 0, parent);
        if (at.data().toString() == text)
            return at;
    }
    return QModelIndex();
}

} // namespace testsupport
