/*
 * Builds the export dialog and turns its ticks, lists and text fields into one of four calls on
 * FExport: a full export, a query export, one combined file, or one file per object. The first
 * show loads the databases, and each choice of database reloads the table and routine lists from
 * which btnOkClick later collects names. During an export, FExport calls back into progress, which
 * redraws the bar and handles pending events, so a close request can set FCancel and stop the run.
 * FRunning guards that re-entry, while FLastCancelled and FFinished carry the outcome to the
 * button handler and the finish report.
 */
#include "backup/FormExportDb.h"

#include "backup/MyDumpNames.h"
#include "driver/MyConnection.h"
#include "session/DialogButtons.h"
#include "session/ErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Returns the same pointer it was given, so a widget can be created, named and assigned to its
// member in one expression. Ownership does not change here.
template <typename T>
T* named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// The box is created without a parent; the layout it is added to later gives it one. A box made
// here and not put into a layout would have no owner.
QCheckBox* box(const char* name, const QString& caption, bool checked)
{
    auto* c = named(new QCheckBox(caption), name);
    c->setChecked(checked);
    return c;
}

// Changes every row whatever its present state, so a selection made by hand is lost once "Check
// all" is clicked in either direction.
void setAll(QListWidget* list, bool on)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

} // namespace

// Creates all widgets with their default states first and connects the behaviour handlers last, so
// the setup calls do not run handlers on half-built members. The database, table and routine lists
// stay empty here; FormShow and cobodbChange fill them once the dialog is shown.
TfrmExportDb::TfrmExportDb(TMyConnection* connection, QWidget* parent)
    : QDialog(parent), FConnection(connection), FExport(connection)
{
    setObjectName(QStringLiteral("frmExportDb"));
    setWindowTitle(QStringLiteral("Database export manager"));
    auto* main = new QVBoxLayout(this);

    cxpacoExport = named(new QTabWidget, "cxpacoExport");
    main->addWidget(cxpacoExport, 1);

    // "Database objects" page.
    auto* objectsPage = new QWidget;
    auto* objectsLayout = new QHBoxLayout(objectsPage);
    auto* objectsGroup = named(new QGroupBox(QStringLiteral("Objects")), "grpObjects");
    auto* og = new QVBoxLayout(objectsGroup);
    cobodb = named(new QComboBox, "cobodb");
    og->addWidget(cobodb);
    pacoObjects = named(new QTabWidget, "pacoObjects");
    // The list and box parameters are references to member pointers, so one call both builds the
    // page and sets the two members. The tab widget takes ownership of the returned page.
    auto makeListPage = [this](QListWidget*& list, QCheckBox*& all, const char* listName, const char* allName,
                               const QString& caption, bool allOn) {
        auto* page = new QWidget;
        auto* l = new QVBoxLayout(page);
        list = named(new QListWidget, listName);
        list->setToolTip(caption);
        all = box(allName, QStringLiteral("Check all"), allOn);
        l->addWidget(list, 1);
        l->addWidget(all);
        // The handler outlives this call, so it captures a copy of the pointer rather than the
        // reference parameter, which is gone once the lambda returns.
        QListWidget* target = list;
        connect(all, &QCheckBox::clicked, this, [target](bool on) { setAll(target, on); });
        return page;
    };
    pacoObjects->addTab(makeListPage(fraListView, chkAll, "fraListView", "chkAll", QStringLiteral("Tables"), true),
                        QStringLiteral("&Tables"));
    pacoObjects->addTab(makeListPage(fraStoredList, cxCheckBox1, "fraStoredList", "cxCheckBox1",
                                     QStringLiteral("Stored Procedures"), false),
                        QStringLiteral("&Stored Procedures"));
    og->addWidget(pacoObjects, 1);
    objectsLayout->addWidget(objectsGroup, 1);

    auto* side = new QVBoxLayout;
    auto* types = named(new QGroupBox(QStringLiteral("Types")), "grpTypes");
    auto* tl = new QVBoxLayout(types);
    chkfull = box("chkfull", QStringLiteral("Full database export"), false);
    chktable = box("chktable", QStringLiteral("Table script"), true);
    chkdata = box("chkdata", QStringLiteral("Table data"), true);
    chkdbscript = box("chkdbscript", QStringLiteral("Database scripts"), false);
    chkdbusers = box("chkdbusers", QStringLiteral("Database users"), false);
    chkStoredProcedures = box("chkStoredProcedures", QStringLiteral("Stored procedures"), false);
    chkView = box("chkView", QStringLiteral("View script"), false);
    cxchkTrigers = box("cxchkTrigers", QStringLiteral("Triggers"), false);
    for (QCheckBox* c : {chkfull, chktable, chkdata, chkdbscript, chkdbusers, chkStoredProcedures, chkView,
                         cxchkTrigers})
        tl->addWidget(c);
    side->addWidget(types);
    auto* options = named(new QGroupBox(QStringLiteral("Options")), "grpOptions");
    auto* ol = new QGridLayout(options);
    chkstatements = box("chkstatements", QStringLiteral("Drop statements"), true);
    chkDisableKeys = box("chkDisableKeys", QStringLiteral("Disable keys"), true);
    chkLock = box("chkLock", QStringLiteral("Lock statements"), false);
    chkDelayed = box("chkDelayed", QStringLiteral("Delayed inserts"), false);
    chlExtended = box("chlExtended", QStringLiteral("Extended inserts"), false);
    chkHexBlob = box("chkHexBlob", QStringLiteral("Hex blob"), false);
    chkQuoteNames = box("chkQuoteNames", QStringLiteral("Quote names"), false);
    chkGenerateHeader = box("chkGenerateHeader", QStringLiteral("Generate header"), false);
    int n = 0;
    for (QCheckBox* c : {chkstatements, chkDisableKeys, chkLock, chkDelayed, chlExtended, chkHexBlob, chkQuoteNames,
                         chkGenerateHeader}) {
        // Fills two columns row by row: the fourth box has n = 3 and lands in row 1, column 1.
        ol->addWidget(c, n / 2, n % 2);
        ++n;
    }
    side->addWidget(options);
    side->addStretch();
    objectsLayout->addLayout(side);
    cxpacoExport->addTab(objectsPage, QStringLiteral("Database objects"));

    // "User SQL" page.
    auto* userPage = new QWidget;
    auto* ul = new QVBoxLayout(userPage);
    auto* sqlGroup = named(new QGroupBox(QStringLiteral("SQL")), "grpSQL");
    auto* sg = new QGridLayout(sqlGroup);
    cxcobotables = named(new QComboBox, "cxcobotables");
    sg->addWidget(new QLabel(QStringLiteral("Table")), 0, 0);
    sg->addWidget(cxcobotables, 0, 1, 1, 3);
    sg->addWidget(new QLabel(QStringLiteral("Column")), 1, 1);
    sg->addWidget(new QLabel(QStringLiteral("Operator")), 1, 2);
    sg->addWidget(new QLabel(QStringLiteral("Value")), 1, 3);
    const QStringList operators = {QStringLiteral("="),  QStringLiteral("<>"),   QStringLiteral(">"),
                                   QStringLiteral(">="), QStringLiteral("<"),    QStringLiteral("<="),
                                   QStringLiteral("LIKE"), QStringLiteral("BETWEEN"),
                                   QStringLiteral("IS NOT NULL"), QStringLiteral("IS NULL")};
    // These arrays hold the addresses of the member pointers, so the loop can create the widgets
    // and store them in the members themselves. The order in each array must match the condition
    // number, because i + 1 also forms the object name.
    QComboBox** columns[] = {&coboColumns1, &coboColumns2, &coboColumns3};
    QComboBox** ops[] = {&cxcobocl1, &cxcobocl2, &cxcobocl3};
    QLineEdit** values[] = {&cxedvalue1, &cxedvalue2, &cxedvalue3};
    QComboBox** joiners[] = {&cxcoboCondition1, &cxcoboCondition2};
    for (int i = 0; i < 3; ++i) {
        // Leaves a free row below each condition for its joiner: the conditions sit in rows 2, 4
        // and 6, the joiners in rows 3 and 5.
        const int row = 2 + i * 2;
        *columns[i] = new QComboBox;
        (*columns[i])->setObjectName(QStringLiteral("coboColumns%1").arg(i + 1));
        *ops[i] = new QComboBox;
        (*ops[i])->setObjectName(QStringLiteral("cxcobocl%1").arg(i + 1));
        (*ops[i])->addItems(operators);
        *values[i] = new QLineEdit;
        (*values[i])->setObjectName(QStringLiteral("cxedvalue%1").arg(i + 1));
        sg->addWidget(*columns[i], row, 1);
        sg->addWidget(*ops[i], row, 2);
        sg->addWidget(*values[i], row, 3);
        // Two joiners link three conditions. The empty third entry, chosen at the start, means
        // that no further condition follows.
        if (i < 2) {
            *joiners[i] = new QComboBox;
            (*joiners[i])->setObjectName(QStringLiteral("cxcoboCondition%1").arg(i + 1));
            (*joiners[i])->addItems({QStringLiteral("AND"), QStringLiteral("OR"), QString()});
            (*joiners[i])->setCurrentIndex(2);
            sg->addWidget(new QLabel(QStringLiteral("Condition")), row + 1, 0);
            sg->addWidget(*joiners[i], row + 1, 1);
        }
    }
    // Sets by hand the state that matches the empty joiners, since their change handlers are
    // connected further down and have not run. Only the first condition and its joiner start
    // usable.
    for (QWidget* w : {static_cast<QWidget*>(coboColumns2), static_cast<QWidget*>(cxcobocl2),
                       static_cast<QWidget*>(cxedvalue2), static_cast<QWidget*>(coboColumns3),
                       static_cast<QWidget*>(cxcobocl3), static_cast<QWidget*>(cxedvalue3),
                       static_cast<QWidget*>(cxcoboCondition2)})
        w->setEnabled(false);
    ul->addWidget(sqlGroup);
    ul->addStretch();
    cxpacoExport->addTab(userPage, QStringLiteral("User SQL"));

    // "File options".
    auto* fileGroup = named(new QGroupBox(QStringLiteral("File options")), "grpFileOptions");
    auto* fg = new QGridLayout(fileGroup);
    edPath = named(new QLineEdit, "edPath");
    edPath->setReadOnly(true);
    direedit = named(new QPushButton(QStringLiteral("...")), "direedit");
    fg->addWidget(new QLabel(QStringLiteral("Directory Path")), 0, 0);
    fg->addWidget(edPath, 0, 1, 1, 3);
    fg->addWidget(direedit, 0, 4);
    edFileName = named(new QLineEdit, "edFileName");
    fg->addWidget(new QLabel(QStringLiteral("Filename")), 1, 0);
    fg->addWidget(edFileName, 1, 1, 1, 4);
    chkOnlyfile = box("chkOnlyfile", QStringLiteral("Only file"), true);
    chkOpenFile = box("chkOpenFile", QStringLiteral("Open file after export"), false);
    radiFile = named(new QRadioButton(QStringLiteral("Save to File")), "radiFile");
    radiClip = named(new QRadioButton(QStringLiteral("Copy to Clipboard")), "radiClip");
    radiFile->setChecked(true);
    fg->addWidget(chkOnlyfile, 2, 1);
    fg->addWidget(chkOpenFile, 2, 2);
    fg->addWidget(radiFile, 2, 3);
    fg->addWidget(radiClip, 2, 4);
    main->addWidget(fileGroup);

    JvSProgres = named(new QProgressBar, "JvSProgres");
    // The range is a percentage, matching the percent value that progress passes on. The empty
    // format keeps the bar free of text until an export reports something.
    JvSProgres->setRange(0, 100);
    JvSProgres->setValue(0);
    JvSProgres->setFormat(QString());
    JvSProgres->setTextVisible(true);
    main->addWidget(JvSProgres);
    btnOk = DialogButtons::Button(this, QStringLiteral("btnOk"), QStringLiteral("&Ok"));
    btnClose = DialogButtons::Button(this, QStringLiteral("btnClose"), QStringLiteral("&Close"));
    main->addLayout(DialogButtons::Row({btnOk, btnClose}));

    // Behaviour.
    connect(cobodb, &QComboBox::currentIndexChanged, this, [this] { cobodbChange(); });
    // Uses clicked, which setChecked does not emit. With toggled, the unticking done in
    // chkfullClick would run typeBoxClicked and take the tick off chkfull again at once.
    for (QCheckBox* c : {chktable, chkdata, chkdbscript, chkdbusers, chkStoredProcedures, chkView, cxchkTrigers})
        connect(c, &QCheckBox::clicked, this, [this] { typeBoxClicked(); });
    connect(chkfull, &QCheckBox::clicked, this, [this] { chkfullClick(); });
    // Uses toggled here, unlike the type boxes, so that the tick chkfullClick sets in code also
    // refreshes the dependent fields.
    connect(chkOnlyfile, &QCheckBox::toggled, this, [this] { updateDestination(); });
    // Watching one radio button is enough: the two exclude each other, so choosing radiClip
    // toggles radiFile as well.
    connect(radiFile, &QRadioButton::toggled, this, [this] { updateDestination(); });
    connect(direedit, &QPushButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, QString(), edPath->text());
        // A cancelled folder dialog gives an empty string, and the former path then stays.
        if (!dir.isEmpty()) {
            edPath->setText(QDir::toNativeSeparators(dir));
            edPath->setToolTip(edPath->text());
        }
    });
    connect(cxpacoExport, &QTabWidget::currentChanged, this, [this] { cxpacoExportChange(); });
    connect(cxcobotables, &QComboBox::currentIndexChanged, this, [this] { cxcobotablesPropertiesChange(); });
    // An empty joiner switches the second condition off. btnOkClick reads the enabled state of the
    // column box to decide whether the condition belongs to the query, so this is more than
    // appearance.
    connect(cxcoboCondition1, &QComboBox::currentIndexChanged, this, [this] {
        const bool on = !cxcoboCondition1->currentText().isEmpty();
        for (QWidget* w : {static_cast<QWidget*>(coboColumns2), static_cast<QWidget*>(cxcobocl2),
                           static_cast<QWidget*>(cxedvalue2), static_cast<QWidget*>(cxcoboCondition2)})
            w->setEnabled(on);
    });
    connect(cxcoboCondition2, &QComboBox::currentIndexChanged, this, [this] {
        const bool on = !cxcoboCondition2->currentText().isEmpty();
        for (QWidget* w : {static_cast<QWidget*>(coboColumns3), static_cast<QWidget*>(cxcobocl3),
                           static_cast<QWidget*>(cxedvalue3)})
            w->setEnabled(on);
    });
    // An empty message needs no box here: it stands for success, which OnFinished reports, for a
    // question answered with No, or for a call while an export is running.
    connect(btnOk, &QPushButton::clicked, this, [this] {
        const QString message = btnOkClick();
        if (message.isEmpty())
            return;
        // A cancel the user asked for is told as such, not as an error.
        if (FLastCancelled)
            QMessageBox::information(this, QStringLiteral("Database export manager"), message);
        else
            ShowErrorReport(message);
    });
    connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
    // The returned value steers the export: false asks it to stop, which progress returns once
    // FCancel is set.
    FExport.OnProgress = [this](const QString& name, int percent) { return progress(name, percent); };
    // No is the default button, so pressing Enter without reading leads back to the lists instead
    // of exporting without the unchosen kinds.
    AskGoOn = [this](const QString& question) {
        return QMessageBox::question(this, QStringLiteral("Database export manager"), question,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    };
    OnFinished = [this](const QString& report) {
        // Not modal: the dialog stays usable for the next export.
        auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Database export manager"), report,
                                    QMessageBox::Ok, this);
        // open() returns at once, so nothing here could delete the box after use; the attribute
        // makes it delete itself when closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };
    resize(760, 600);
}

// Loads the data at the first show only. FormShow appends to cobodb without clearing it, so a
// second run after hiding and showing the dialog would list each database twice.
void TfrmExportDb::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

// Handles "&Close" and Escape alike. During an export the dialog must stay open, because
// btnOkClick is still on the call stack and goes on using the widgets; the request is only noted,
// and the user closes again after the run has stopped.
void TfrmExportDb::reject()
{
    if (FRunning) {
        FCancel = true; // the export stops at its next progress step
        return;
    }
    QDialog::reject();
}

// Prepares the dialog for the server and the starting database. DDb, if set, wins over the
// connection's current database; if neither is in the list, the first entry is chosen. If the
// names can't be read, the combo box stays empty and btnOkClick asks for a database.
void TfrmExportDb::FormShow()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Views, routines and triggers exist from version 5 on (10.11 is newer than 5).
    const bool modern = FConnection->ServerMajorVersion() >= 5;
    // Index 1 is the stored procedures page, so the order of the addTab calls in the constructor
    // matters here.
    pacoObjects->setTabVisible(1, modern);
    for (QCheckBox* c : {chkStoredProcedures, cxchkTrigers, chkView})
        c->setEnabled(modern);
    chkView->setChecked(modern);
    QStringList dbs;
    try {
        dbs = FExport.DatabaseNames();
    } catch (const std::exception&) {
    }
    const QString wanted = DDb.isEmpty() ? FConnection->Database() : DDb;
    int index = 0;
    for (int i = 0; i < dbs.size(); ++i)
        if (dbs.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            index = i;
    {
        // Without the blocker, filling the empty combo box would select its first entry and load
        // that database's lists, and choosing the wanted one would load them again. The single
        // load is the explicit cobodbChange call below.
        const QSignalBlocker block(cobodb);
        cobodb->addItems(dbs);
        cobodb->setCurrentIndex(dbs.isEmpty() ? -1 : index);
    }
    cobodbChange();
    QApplication::restoreOverrideCursor();
    edPath->setText(QDir::toNativeSeparators(TExportDb::BackupFolderFromSettings()));
    edPath->setToolTip(edPath->text());
}

// Rebuilds everything that depends on the chosen database, including the proposed file name, so
// "shop" gives "shop.sql". Names typed into edFileName and ticks set by hand are replaced.
void TfrmExportDb::cobodbChange()
{
    const QString db = cobodb->currentText();
    edFileName->setText(db + QStringLiteral(".sql"));
    fraListView->clear();
    fraStoredList->clear();
    // FRoutines must be cleared and filled together with fraStoredList, as checkedRoutines matches
    // the two by row number.
    FRoutines.clear();
    if (db.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Tables and routines are read in separate try blocks, so a failure with the tables still lets
    // the routines load. The list concerned then simply stays empty.
    try {
        for (const QString& t : FExport.TableNames(db)) {
            // Constructing the item with the list as its parent also appends it and hands over
            // ownership. New rows follow the present state of "Check all".
            auto* item = new QListWidgetItem(t, fraListView);
            item->setCheckState(chkAll->isChecked() ? Qt::Checked : Qt::Unchecked);
        }
    } catch (const std::exception&) {
    }
    if (FConnection->ServerMajorVersion() >= 5) {
        try {
            FRoutines = FExport.RoutineItems(db);
        } catch (const std::exception&) {
        }
        for (const TExportRoutineItem& r : FRoutines) {
            auto* item = new QListWidgetItem(r.Name, fraStoredList);
            item->setCheckState(cxCheckBox1->isChecked() ? Qt::Checked : Qt::Unchecked);
        }
    }
    QApplication::restoreOverrideCursor();
}

// The full export and the single kinds exclude each other: a click on any single kind, whether it
// ticks or unticks, ends the full export choice.
void TfrmExportDb::typeBoxClicked() { chkfull->setChecked(false); }

// Acts only when the box becomes ticked; unticking it does not bring back the kinds cleared
// earlier. It turns to the tables page because a full export still passes on the tables ticked
// there.
void TfrmExportDb::chkfullClick()
{
    if (!chkfull->isChecked())
        return;
    for (QCheckBox* c : {chktable, chkdata, chkdbscript, chkdbusers, chkStoredProcedures, chkView, cxchkTrigers})
        c->setChecked(false);
    chkOnlyfile->setChecked(true);
    pacoObjects->setCurrentIndex(0);
}

// The file name field depends on chkOnlyfile alone, while opening the file needs both a file as
// the target and a single file. With the clipboard chosen, chkOnlyfile is greyed out but keeps its
// tick, and btnOkClick still goes by that tick.
void TfrmExportDb::updateDestination()
{
    const bool toFile = radiFile->isChecked();
    chkOnlyfile->setEnabled(toFile);
    edFileName->setEnabled(chkOnlyfile->isChecked());
    chkOpenFile->setEnabled(toFile && chkOnlyfile->isChecked());
}

void TfrmExportDb::cxpacoExportChange()
{
    // Index 1 is the "User SQL" page. The tables are read at its first opening and kept; if
    // reading failed, the box is still empty and the next visit tries again.
    if (cxpacoExport->currentIndex() != 1 || cxcobotables->count() > 0)
        return;
    try {
        // This page works on the connection's current database and not on the choice in cobodb;
        // btnOkClick runs the query on the connection's database as well.
        cxcobotables->addItems(FExport.TableNames(FConnection->Database()));
    } catch (const std::exception&) {
    }
    if (cxcobotables->count() > 0)
        cxcobotables->setCurrentIndex(0);
}

// Offers the same columns to all three conditions. After a failed read the boxes end up empty, so
// columns of the former table can't stay selected.
void TfrmExportDb::cxcobotablesPropertiesChange()
{
    QStringList columns;
    try {
        columns = FExport.ColumnNames(FConnection->Database(), cxcobotables->currentText());
    } catch (const std::exception&) {
    }
    for (QComboBox* c : {coboColumns1, coboColumns2, coboColumns3}) {
        c->clear();
        c->addItems(columns);
    }
}

// Gathers the ticks in a plain structure that TExportDb turns into object kinds, by one rule for a
// single file and another for files per object. chkfull is left out because btnOkClick handles it
// as a separate path.
TExportTypeBoxes TfrmExportDb::typeBoxes() const
{
    TExportTypeBoxes b;
    b.TableScript = chktable->isChecked();
    b.TableData = chkdata->isChecked();
    b.DatabaseScripts = chkdbscript->isChecked();
    b.DatabaseUsers = chkdbusers->isChecked();
    b.StoredProcedures = chkStoredProcedures->isChecked();
    b.ViewScript = chkView->isChecked();
    b.Triggers = cxchkTrigers->isChecked();
    return b;
}

// Read afresh at the start of each export, so option changes between two runs take effect.
TMyDumpOptions TfrmExportDb::writerOptions() const
{
    TMyDumpOptions o;
    o.AddDrop = chkstatements->isChecked();
    o.AddLock = chkLock->isChecked();
    o.DisableKeys = chkDisableKeys->isChecked();
    o.UseExtSyntax = chlExtended->isChecked();
    o.UseDelayedIns = chkDelayed->isChecked();
    o.HexBlob = chkHexBlob->isChecked();
    o.QuoteNames = chkQuoteNames->isChecked();
    o.GenerateHeader = chkGenerateHeader->isChecked();
    return o;
}

// edPath shows native separators; this turns them back into the forward slashes Qt uses
// internally.
QString TfrmExportDb::folder() const { return QDir::fromNativeSeparators(edPath->text()); }

QStringList TfrmExportDb::checked(QListWidget* list) const
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    return out;
}

// Picks entries by row rather than by name, because a name alone does not tell a routine from a
// trigger. This holds only while fraStoredList keeps the order of FRoutines, so sorting the list
// would return the wrong entries. The second bound stops reading past FRoutines.
QList<TExportRoutineItem> TfrmExportDb::checkedRoutines() const
{
    QList<TExportRoutineItem> out;
    for (int i = 0; i < fraStoredList->count() && i < FRoutines.size(); ++i)
        if (fraStoredList->item(i)->checkState() == Qt::Checked)
            out << FRoutines.at(i);
    return out;
}

// Called by FExport during a run; the result tells it whether to go on. "orders" at 40 shows as
// "orders 40%".
bool TfrmExportDb::progress(const QString& name, int percent)
{
    JvSProgres->setValue(percent);
    JvSProgres->setFormat(name + QStringLiteral(" %1%").arg(percent));
    // Handling events here lets user actions run in the middle of an export. The disabled btnOk
    // and the FRunning test keep a second export from starting inside the first.
    QApplication::processEvents(); // the "&Close" button cancels
    return !FCancel;
}

// The first argument has two meanings: the exported SQL text when the target is the clipboard,
// otherwise the path of the written file. It is the value that the FExport calls return in either
// case.
void TfrmExportDb::output(const QString& textOrFile, bool toFile)
{
    if (!toFile) {
        QApplication::clipboard()->setText(textOrFile);
        return;
    }
    if (chkOpenFile->isChecked() && OpenFile)
        OpenFile(textOrFile);
}

// Runs one export from the present state of the dialog and returns the message to show, empty if
// there is none. It first collects the choices and asks about ticked kinds without a selection,
// then exports, and finally resets the dialog and reports the outcome.
QString TfrmExportDb::btnOkClick()
{
    // Reached when an event handled inside progress calls this again; the running export goes on
    // undisturbed.
    if (FRunning)
        return QString();
    const QString db = cobodb->currentText();
    if (db.isEmpty())
        return QStringLiteral("Choose a database to export.");
    const QStringList tables = checked(fraListView);
    // Every table chosen: the writer takes all of them (and the views) by an empty list.
    const QStringList tableList = tables.size() == fraListView->count() ? QStringList() : tables;
    QStringList routineNames, triggerNames;
    // The stored list mixes routines and triggers, but the export takes them separately; the
    // conditional picks the list that receives the name.
    for (const TExportRoutineItem& r : checkedRoutines())
        (r.ItemKind == TExportRoutineItem::Trigger ? triggerNames : routineNames) << r.Name;
    // tableList is empty both when all tables are ticked and when none is, so it can't tell these
    // apart. The counts can: with 0 of 5 tables ticked, chosen says 0, and the table kinds can be
    // dropped before the empty list is taken to mean all five.
    const TExportDb::Chosen chosen{int(tables.size()), int(routineNames.size()), int(triggerNames.size())};
    // Only the two object exports use kinds, so a full export or a query skips the question about
    // empty selections.
    const bool objectsPage = !chkfull->isChecked() && cxpacoExport->currentIndex() != 1;
    TMyDumpObjects kinds = chkOnlyfile->isChecked() ? TExportDb::OneFileObjects(typeBoxes())
                                                    : TExportDb::PerTableObjects(typeBoxes());
    if (objectsPage) {
        // A ticked kind with nothing chosen in its list is said before anything is written.
        const QStringList unchosen = TExportDb::UnchosenKinds(kinds, chosen);
        if (!unchosen.isEmpty()) {
            const QString question =
                QStringLiteral("These ticked kinds have nothing chosen in their lists and would not be exported:\n%1\n\n"
                               "Go on without them? (No goes back to the lists.)")
                    .arg(unchosen.join(QLatin1Char('\n')));
            // Without an AskGoOn function the answer counts as No. Returning here leaves the
            // dialog as it was, with nothing written.
            if (!AskGoOn || !AskGoOn(question))
                return QString();
            kinds = TExportDb::WithoutUnchosen(kinds, chosen);
        }
    }
    // The early returns all lie above this point. From here the button, the cursor and FRunning
    // are put back only after the try block, so a new return inside it would leave the dialog
    // locked.
    FRunning = true;
    FCancel = false;
    FLastCancelled = false;
    FFinished.clear();
    btnOk->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString message;
    const bool toFile = radiFile->isChecked();
    const QString dir = folder();
    // Creates the folder when a file name is really needed. The single-output paths call this only
    // for a file target, so a clipboard export there makes no folder.
    const auto fileFor = [&](const QString& name) {
        QDir().mkpath(dir);
        return TExportDb::FileInFolder(dir, name, QString());
    };
    QString done;
    bool finishedWithErrors = false; // per-object files: the others were written
    const QString where = toFile ? QString() : QStringLiteral("the clipboard");
    try {
        FExport.Options = writerOptions();
        // chkfull is tested first and so wins even if the "User SQL" page is open, in line with
        // how objectsPage was worked out.
        if (chkfull->isChecked()) {
            done = FExport.ExportFull(db, tableList, toFile ? fileFor(edFileName->text()) : QString());
            output(done, toFile);
            FFinished = QStringLiteral("The full export of %1 has finished: written to %2.")
                            .arg(TMyDumpNames::QuoteIdent(db), toFile ? done : where);
        } else if (cxpacoExport->currentIndex() == 1) {
            QList<TExportDb::Condition> conditions;
            // The first condition is passed on in any case and has no joiner before it. Each later
            // one carries the joiner that links it to the one before, and is added only while its
            // column box is enabled.
            conditions.append({QString(), coboColumns1->currentText(), cxcobocl1->currentText(), cxedvalue1->text()});
            if (cxcoboCondition1->isEnabled() && coboColumns2->isEnabled())
                conditions.append({cxcoboCondition1->currentText(), coboColumns2->currentText(),
                                   cxcobocl2->currentText(), cxedvalue2->text()});
            if (coboColumns3->isEnabled())
                conditions.append({cxcoboCondition2->currentText(), coboColumns3->currentText(),
                                   cxcobocl3->currentText(), cxedvalue3->text()});
            const QString query = TExportDb::UserSqlQuery(cxcobotables->currentText(), conditions);
            const QString current = FConnection->Database();
            done = FExport.ExportQuery(current, query,
                                       toFile ? fileFor(edFileName->text()) : QString());
            output(done, toFile);
            FFinished = QStringLiteral("The rows of the query have been exported to %1.").arg(toFile ? done : where);
        } else if (chkOnlyfile->isChecked()) {
            // An empty file name asks for the text itself, which output then puts on the
            // clipboard.
            done = FExport.ExportOneFile(db, kinds, tableList, routineNames, triggerNames,
                                         toFile ? fileFor(edFileName->text()) : QString());
            output(done, toFile);
            QStringList counts;
            // Only exported kinds are counted. The count comes from tables and not from tableList,
            // which is empty when everything is ticked: 12 of 12 tables would otherwise be
            // reported as 0.
            if (kinds & (doTables | doData | doViews))
                counts << QStringLiteral("%1 table(s) and view(s)").arg(tables.size());
            if (kinds & doStoredProcs)
                counts << QStringLiteral("%1 routine(s)").arg(routineNames.size());
            if (kinds & doTriggers)
                counts << QStringLiteral("%1 trigger(s)").arg(triggerNames.size());
            FFinished = QStringLiteral("The export of %1 has finished: %2%3 written to %4.")
                            .arg(TMyDumpNames::QuoteIdent(db), TExportDb::KindsText(kinds),
                                 counts.isEmpty() ? QString() : QStringLiteral(" (") + counts.join(QStringLiteral(", ")) + QLatin1Char(')'),
                                 toFile ? done : where);
        } else {
            QList<TExportRoutineItem> routines;
            if (FConnection->ServerMajorVersion() >= 5)
                routines = checkedRoutines();
            QDir().mkpath(dir);
            // Unticks the first ticked row with the given name, tables before routines, and stops.
            // If a table and a routine are both called "log", the first call unticks the table and
            // the second the routine, as rows already unticked are passed over.
            const auto uncheck = [this](const QString& name) {
                for (QListWidget* list : {fraListView, fraStoredList})
                    for (int i = 0; i < list->count(); ++i)
                        if (list->item(i)->text() == name && list->item(i)->checkState() == Qt::Checked) {
                            list->item(i)->setCheckState(Qt::Unchecked);
                            return;
                        }
            };
            // Passes the names really ticked instead of tableList, and none at all if no kind that
            // uses the table list is left. The list is a copy made before the run, so the
            // unticking during it does not change it.
            const TExportFilesResult r = FExport.ExportPerObject(
                db, kinds, (kinds & (doTables | doData | doViews | doDatabase | doUsers | doTriggers)) ? tables : QStringList(),
                routines, dir, uncheck);
            FFinished = QStringLiteral("The export of %1 has finished: %2 file(s) written to %3.")
                            .arg(TMyDumpNames::QuoteIdent(db)).arg(r.Written.size()).arg(dir);
            QStringList lines = r.Failures;
            if (r.Cancelled)
                lines << QStringLiteral("The export was cancelled.");
            // A run counts as cancelled only if nothing failed before the cancel. With both a
            // failure and a cancel, neither flag is set: the message goes to the error report and
            // the bar reads "Failed".
            FLastCancelled = r.Cancelled && r.Failures.isEmpty();
            finishedWithErrors = !r.Cancelled && !r.Failures.isEmpty();
            // Failures inside this export come back as lines rather than an exception, so the
            // message also tells how many files were written. With no lines it stays empty and the
            // run ends as a success.
            if (!lines.isEmpty())
                message = QStringLiteral("%1 file(s) written to \"%2\".\n%3")
                              .arg(r.Written.size())
                              .arg(dir, lines.join(QLatin1Char('\n')));
        }
    } catch (const EExportCancelled&) {
        message = QStringLiteral("The export of %1 was cancelled; no file was written.").arg(TMyDumpNames::QuoteIdent(db));
        FLastCancelled = true;
    } catch (const std::exception& e) {
        message = QStringLiteral("The export of %1 failed: %2").arg(TMyDumpNames::QuoteIdent(db), QString::fromUtf8(e.what()));
    }
    // The dialog is made usable again before any report appears, so the message box shows a normal
    // cursor and "&Close" works as usual.
    QApplication::restoreOverrideCursor();
    btnOk->setEnabled(true);
    FRunning = false;
    // Success needs both an empty message and a finish text. FFinished may already be set when
    // files per object had failures, which is why the message is tested too.
    if (message.isEmpty() && !FFinished.isEmpty()) {
        JvSProgres->setValue(100);
        JvSProgres->setFormat(QStringLiteral("Finished"));
        if (OnFinished)
            OnFinished(FFinished);
    } else {
        // Dropped so that a finish text remains only after a run without failure or cancel.
        FFinished.clear();
        // The bar no longer shows the object it stopped at as if the run went on.
        if (!message.isEmpty())
            JvSProgres->setFormat(FLastCancelled        ? QStringLiteral("Cancelled")
                                  : finishedWithErrors ? QStringLiteral("Finished with errors")
                                                       : QStringLiteral("Failed"));
    }
    return message;
}
