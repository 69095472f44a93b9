// The main window's small tools: the describe windows ("Describe object", F4), the object
// search, "Visual Compare", the About box and the user's guide.
#include "app/DockableForm.h"
#include "app/FormAboutBox.h"
#include "app/FormSearch.h"
#include "app/FormVisualCompare.h"
#include "app/HelpViewer.h"
#include "app/Formppal.h"
#include "designers/FrameTableProperties.h"
#include "editor/QueryHelpers.h"
#include "data/FrameData.h"
#include "designers/TableWindowSql.h"
#include "driver/MyConnection.h"
#include "driver/MySQLText.h"
#include "editor/FrameSQLView.h"
#include "editor/FrameecSQL.h"
#include "platform/AppPaths.h"
#include "session/ErrorReport.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QRegularExpression>
#include <Qsci/qsciscintilla.h>

// Installs the small tools of the main window and implements the describe, search and help windows
// behind them. A describe request starts from the word at the cursor of the focused editor and is
// resolved step by step to a table, a routine or an alias, then shown in a new dockable form.
// RunToolDialog, when set, replaces the modal run of the compare and About dialogs. Describing and
// searching need a connected session; help does not.
void Tformppal::SetupToolOpeners()
{
    TDockableForm::PrepareHost(this);
    SetActionHandler(QStringLiteral("actDescObj"), [this] { actDescObjExecute(); });
    SetActionHandler(QStringLiteral("actSearchObj"), [this] { ShowObjectSearch(); });
    SetActionHandler(QStringLiteral("actCompareFiles"), [this] {
        TforVisualCompare dialog(this);
        if (RunToolDialog)
            RunToolDialog(dialog);
        else
            dialog.exec();
    });
    // "About" is a plain entry of the help menu.
    for (QAction* a : menuBar()->findChildren<QAction*>()) {
        // The entry is recognised by its exact caption, so changing that caption, even to
        // "&About", calls for the same change here.
        if (a->text() != QLatin1String("About"))
            continue;
        a->setObjectName(QStringLiteral("tbisubAbout"));
        connect(a, &QAction::triggered, this, [this] {
            TforAboutBox box(this);
            if (RunToolDialog)
                RunToolDialog(box);
            else
                box.exec();
        });
    }
}

// Tries the most specific meaning first: a known object of the current database, then an object
// found in another database, then an alias in the editor's statement. When none fits, nothing is
// shown.
void Tformppal::actDescObjExecute()
{
    QsciScintilla* memo = FocusedMemo();
    if (!memo || !MydacSession->Connected())
        return;
    int line = 0, index = 0;
    memo->getCursorPosition(&line, &index);
    const QString word = memo->wordAtLineIndex(line, index);
    if (word.isEmpty())
        return;
    const QString current = MydacSession->Database();
    QString kind;
    // The pattern below escapes the word and anchors it at both ends, ignoring case: "orders"
    // finds "Orders" but not "orders_old". Without the escape, a character such as $ in a name
    // would act as pattern syntax.
    if (IsDBObject(word, kind)) {
        // The cache's own spelling: names of triggers and tables are case-sensitive on most servers.
        const QString name = ObjectNames.value(ObjectNames.indexOf(QRegularExpression(
            QStringLiteral("\\A%1\\z").arg(QRegularExpression::escape(word)), QRegularExpression::CaseInsensitiveOption)));
        if (kind.toUpper() != QLatin1String("TABLE"))
            DescribeProc(name, kind.toUpper(), current);
        else
            DescribeTable(name, current);
        return;
    }
    // The name of the database that has the object, or empty when none was found.
    const QString db = ObjectFromDb(word);
    if (!db.isEmpty()) {
        DescribeTable(word, db);
        return;
    }
    DescribeEditorAlias(word, memo);
}

// Describes the table behind an alias: with the cursor on o in "select o.id from shop.orders o",
// the table orders of shop is shown. Returns false when the editor has no SQL frame, the alias is
// unknown or the table is not found.
bool Tformppal::DescribeEditorAlias(const QString& word, QWidget* memo)
{
    QWidget* w = memo;
    // Climbs from the editor to the frame around it; the loop ends with null when there is none.
    while (w && !qobject_cast<TframeecSQL*>(w))
        w = w->parentWidget();
    auto* frame = qobject_cast<TframeecSQL*>(w);
    if (!frame)
        return false;
    // The analysis is renewed first, so the alias is looked up in the text as it stands now.
    frame->Reanalyze();
    const TSQLTableRef* ref = frame->Analyzer().FindAlias(word);
    // The second test makes case count: O is not accepted for an alias written o.
    if (!ref || ref->Alias != word)
        return false;
    const QString current = MydacSession->Database();
    const QString database = ref->Database.isEmpty() ? current : ref->Database;
    if (!database.isEmpty() && TableExists(database, ref->Table)) {
        DescribeTable(ref->Table, database);
        return true;
    }
    // When the table is not in the expected database, the first choice gives way to whichever
    // database ObjectFromDb finds.
    const QString db = ObjectFromDb(ref->Table);
    if (db.isEmpty())
        return false;
    DescribeTable(ref->Table, db);
    return true;
}

// Each call builds a new form, which belongs to the main window. The frame's names and query are
// set before ExecSQL, and the form is shown only once the columns and description are filled in.
TDockableForm* Tformppal::DescribeTable(const QString& objectName, const QString& database)
{
    auto* form = new TDockableForm(this, QStringLiteral("Table - ") + database + QLatin1Char('.') + objectName);
    auto* frame = new TframeTableProperties(MydacSession, form);
    form->setWidget(frame);
    // Without a database the table is read from the current one (an empty name would give a
    // statement the server refuses).
    const QString qualified = database.isEmpty() ? MySQLText::QuoteIdentifier(objectName)
                                                 : TTableWindowSql::QualifiedName(database, objectName);
    frame->setTable(qualified);
    frame->setDdb(database);
    frame->setDTable(objectName);
    TframeData* data = frame->fraData;
    data->setSshTunnel(FSSH);
    data->setDExpTable(objectName);
    data->setDSQL(QStringLiteral("select * from ") + qualified);
    data->EnableLimit();
    data->setDIsTableView(true);
    data->setDTABLENAME(qualified);
    data->EnableCxGridSort();
    data->EnableFilter();
    // Connected before ExecSQL so that the first opened signal is not missed. The lambda holds its
    // own copy of qualified because it can run again after this function has returned. A result
    // without columns skips the key lookup.
    QObject::connect(data, &TframeData::opened, frame, [data, qualified](int columns) {
        if (columns > 0)
            data->GetDefaultColumns(GetKeyColumn(qualified));
    });
    data->ExecSQL();
    data->InitLimit();
    frame->AddColumns();
    frame->DescTable();
    frame->pacoTable->setCurrentWidget(frame->tabColumns);
    form->show();
    return form;
}

// Shows the definition of a routine or other non-table object. A failure to read it is reported,
// yet the form is still shown and returned.
TDockableForm* Tformppal::DescribeProc(const QString& objectName, const QString& objectType, const QString& database)
{
    auto* form = new TDockableForm(this, objectType + QStringLiteral(" - ") + database + QLatin1Char('.') + objectName);
    auto* frame = new TframeSQLView(form);
    frame->setConnection(MydacSession);
    form->setWidget(frame);
    frame->setDdb(database);
    frame->setDObject(objectName);
    try {
        // The type is set last, after the connection, database and object name, and is the one
        // step here whose exceptions are caught.
        frame->setDObjtype(objectType);
    } catch (const std::exception& e) {
        ShowErrorReport(QString::fromUtf8(e.what()));
    }
    form->show();
    return form;
}

// Opens a new search window at each call and returns it, or null when the session is closed.
TformSearch* Tformppal::ShowObjectSearch()
{
    if (!MydacSession->Connected())
        return nullptr;
    auto* search = new TformSearch(MydacSession, MySQLVersion, this);
    QMdiSubWindow* sub = mdiArea->addSubWindow(search);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(search->windowTitle());
    sub->showMaximized();
    search->cxMruSearch->setFocus();
    return search;
}

// Keeps a single viewer: an existing one is restored if minimized and brought forward. Since the
// viewer deletes itself on close, FHelpViewer must not keep pointing at it afterwards, or the
// first test would lead to a destroyed window.
void Tformppal::ShowHelp()
{
    if (FHelpViewer) {
        FHelpViewer->showNormal();
        FHelpViewer->raise();
        FHelpViewer->activateWindow();
        return;
    }
    // An empty path means no guide was found; the message then names the place where it is
    // expected.
    const QString index = THelpViewer::IndexFile();
    if (index.isEmpty()) {
        ShowErrorReport(QStringLiteral("The user's guide was not found: ")
                        + AppPaths::sharedFile(QStringLiteral("help/index.html")));
        return;
    }
    auto* viewer = new THelpViewer(index, this);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    FHelpViewer = viewer;
    viewer->show();
}

// Gives the guide two ways in, the actHelpManual action and the menu entry captioned exactly
// "Help"; both lead to ShowHelp and so share one viewer.
void Tformppal::SetupHelp()
{
    SetActionHandler(QStringLiteral("actHelpManual"), [this] { ShowHelp(); });
    for (QAction* a : menuBar()->findChildren<QAction*>()) {
        if (a->text() != QLatin1String("Help"))
            continue;
        a->setObjectName(QStringLiteral("tbiSubHelp"));
        connect(a, &QAction::triggered, this, [this] { ShowHelp(); });
    }
}
