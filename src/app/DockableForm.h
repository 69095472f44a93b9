#pragma once
// A floating describe window. It is a dock widget of the main window: dragged onto another
// describe window it joins it as a tab (the floating group shows one tab per window), dragged
// onto an edge of the main window it docks there, beside or tabbed with the ones already there.
#include <QDockWidget>
#include <QRect>

class QMainWindow;

class TDockableForm : public QDockWidget {
    Q_OBJECT
public:
    /// A floating window on `host`, placed as InitialGeometry says; freed when closed.
    TDockableForm(QMainWindow* host, const QString& caption);

    /// Where a new window floats on a screen: 48% of its width wide, half its height less 100
    /// high, 100 pixels from its right and bottom edges.
    static QRect InitialGeometry(const QRect& screen);
    /// Lets the main window's dock widgets tab together and nest, also while floating.
    static void PrepareHost(QMainWindow* host);
};
