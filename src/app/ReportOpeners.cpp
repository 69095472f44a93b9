// The main window's reports: the Reports menu's eight kinds, the navigator's "Table information"
// and saving a report window with the File menu's Save and Save as.
#include "app/Formppal.h"
#include "app/Navigator.h"
#include "app/NavigatorNodes.h"
#include "driver/MyConnection.h"
#include "monitors/FormReport.h"
#include "monitors/XmlReport.h"
#include "session/ErrorReport.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QModelIndex>

#include <array>

namespace {

// The position is the report kind: SetupReportOpeners passes the index to TformReport as its kind,
// so reordering the names would open the wrong reports.
const std::array<const char*, 8> MenuReports = {"actRepTables",         "actRepTablesStatictis", "actRepIndex",
                                                "actRepProcess",        "actRepDatabaseStatus",  "actProcReport",
                                                "actFuncReport",        "actReportTriggers"};

} // namespace

void Tformppal::SetupReportOpeners()
{
    const auto open = [this](int kind, const QString& where, const QString& database) {
        TformReport* window = nullptr;
        try {
            // The constructor may throw. In that case window is never assigned and no subwindow
            // exists yet, so showing the error and returning leaves nothing to undo.
            window = new TformReport(nullptr, where, kind, MydacSession, database);
        } catch (const std::exception& e) {
            ShowErrorReport(QString::fromUtf8(e.what()));
            return;
        }
        QMdiSubWindow* sub = mdiArea->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(window->windowTitle());
        sub->showMaximized();
        // The report window's XML text can be copied, searched and saved.
        EditMenuFollows(sub);
        window->ShowReport();
    };
    // The index is captured by value, so each handler keeps its own kind after the loop has ended.
    for (size_t kind = 0; kind < MenuReports.size(); ++kind)
        SetActionHandler(QString::fromLatin1(MenuReports[kind]), [this, open, kind] {
            if (MydacSession && MydacSession->Connected() && currentdb())
                open(int(kind), QString(), QString());
        });
    // Does not ask for a current database first, unlike the menu reports; the selected node can
    // supply one.
    SetActionHandler(QStringLiteral("actPrintTable"), [this, open] {
        if (!MydacSession || !MydacSession->Connected())
            return;
        const QModelIndex node = Navigator->Selected();
        const QString db = node.isValid() ? node.data(NavRole::Database).toString() : QString();
        if (!db.isEmpty())
            SetCurrentDbIfNone(db);
        // With nothing selected the kind falls back to Server, which leaves the filter below
        // empty.
        const auto kind = node.isValid() ? TNavKind(node.data(NavRole::Kind).toInt()) : TNavKind::Server;
        QString where;
        // Only a table or view with a known database narrows the report. For other nodes both the
        // filter and the database are passed empty.
        if (!db.isEmpty() && (kind == TNavKind::Table || kind == TNavKind::View))
            where = XmlReport::OneTableWhere(db, node.data(NavRole::Name).toString());
        open(XmlReport::OneTable, where, where.isEmpty() ? QString() : db);
    });
}

// The result tells whether the window was a report, not whether a file was written: a cancelled
// dialog and a failed save also return true.
bool Tformppal::SaveReportDocument(QWidget* window)
{
    auto* report = qobject_cast<TformReport*>(window);
    if (!report)
        return false;
    // The visible tab decides the format: the first one saves the HTML, any other the XML text.
    const bool html = report->pacoReport->currentIndex() == 0;
    const QString path = html ? AskFileName(QStringLiteral("HTML files (*.html)|*.html"), QStringLiteral("html"),
                                            QString(), true)
                              : AskFileName(QStringLiteral("XML files (*.xml)|*.xml"), QStringLiteral("xml"),
                                            QString(), true);
    if (path.isEmpty())
        return true;
    QString error;
    if (!XmlReport::SaveText(path, html ? report->HTML : report->XmlText(), &error))
        ShowErrorReport(QStringLiteral("Cannot save ") + path + QStringLiteral(" - ") + error);
    return true;
}
