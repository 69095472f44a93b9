// The main window's "Database structure synchronization" opens the structure synchronization
// wizard, modal and owned by the window.
#include "app/Formppal.h"
#include "platform/AppPaths.h"
#include "platform/RegistryFile.h"
#include "session/ErrorReport.h"
#include "sync/wizards/FormSchemaCompare.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

// Opens the wizard from a real main window and closes it from inside its own modal loop. The
// settings file and the data folders point to a temporary folder meanwhile. Since the opening call
// blocks, a timer started before it has to find the wizard, note its title and parent, and click
// Cancel.
TEST(SchemaCompareOpener, TheMainWindowActionShowsTheWizardModally)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RegistryFile::setInstanceFile(dir.filePath("registry.reg"));
    AppPaths::setUserDirs(dir.filePath("config"), dir.filePath("data"));
    ErrorReportCapture errors;
    {
        Tformppal w;
        ASSERT_NE(w.Action(QStringLiteral("actdbstructureSyn")), nullptr);
        EXPECT_EQ(w.Action(QStringLiteral("actdbstructureSyn"))->text(), QStringLiteral("Database structure synchronization"));
        QString caption;
        QWidget* owner = nullptr;
        // Looks every 10 ms until the active modal widget is the wizard, then stops, so Cancel is
        // clicked once.
        auto* watch = new QTimer(&w);
        watch->setInterval(10);
        QObject::connect(watch, &QTimer::timeout, watch, [&caption, &owner, watch] {
            auto* wizard = qobject_cast<TformSchemaCompare*>(QApplication::activeModalWidget());
            if (!wizard)
                return;
            watch->stop();
            caption = wizard->windowTitle();
            owner = wizard->parentWidget();
            wizard->btnCancel->click();
        });
        watch->start();
        w.actdbstructureSynExecute();  // returns once the wizard is closed
        EXPECT_EQ(caption, QStringLiteral("Structure synchronization wizard"));
        EXPECT_EQ(owner, &w);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // Reset after the inner block, so the window is already destroyed when the paths change.
    AppPaths::setUserDirs(QString(), QString());
    RegistryFile::setInstanceFile(QString());
}
