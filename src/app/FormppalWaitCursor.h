#pragma once
// The main window's busy cursor.
#include <QApplication>

/// Waits with the busy cursor while it lives.
class TMainWaitCursor {
public:
    TMainWaitCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~TMainWaitCursor() { QApplication::restoreOverrideCursor(); }
    TMainWaitCursor(const TMainWaitCursor&) = delete;
    TMainWaitCursor& operator=(const TMainWaitCursor&) = delete;
};
