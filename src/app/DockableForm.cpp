/*
 * Creates a describe window as a dock widget that starts out floating. The constructor prepares
 * the host, docks the window there, then floats it and sets its geometry.
 */
#include "app/DockableForm.h"

#include <QMainWindow>
#include <QScreen>

namespace {
int serial = 0;
}

TDockableForm::TDockableForm(QMainWindow* host, const QString& caption) : QDockWidget(caption, host)
{
    // Unique names keep the main window's saved layout apart from these passing windows.
    setObjectName(QStringLiteral("DockableForm%1").arg(++serial));
    setAttribute(Qt::WA_DeleteOnClose);
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::AllDockWidgetAreas);
    PrepareHost(host);
    host->addDockWidget(Qt::RightDockWidgetArea, this);
    // The window has to belong to a dock area before it floats, and the geometry comes last so
    // that it applies to the floating window.
    setFloating(true);
    const QScreen* screen = host->screen();
    setGeometry(InitialGeometry(screen ? screen->geometry() : QRect(0, 0, 1280, 800)));
}

QRect TDockableForm::InitialGeometry(const QRect& screen)
{
    // On a 1280 x 800 screen at 0,0 this gives width 614, height 300, left 566 and top 400.
    const int width = int(screen.width() * 0.48);
    const int height = screen.height() / 2 - 100;
    return {screen.left() + screen.width() - width - 100, screen.top() + screen.height() - height - 100, width,
            height};
}

void TDockableForm::PrepareHost(QMainWindow* host)
{
    host->setDockOptions(host->dockOptions() | QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks
                         | QMainWindow::GroupedDragging);
}
