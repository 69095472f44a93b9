/*
 * Provides one form for moving table rows between the database and files in a server directory,
 * with export and import as thin subclasses of a shared base. SetDdb loads the tables, fields and
 * path of a database, and btnImportClick then copies the widgets into MyBackup and calls run().
 * MyBackup is the shared state: the base sets its options and progress handler, and the import
 * adds a message handler that feeds its log. Errors leave run() as exceptions and leave
 * btnImportClick as text for the button handler to show.
 */
#include "backup/FormDbData.h"

#include "backup/BackupQueries.h"

#include "backup/MyDumpNames.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "platform/AppPaths.h"
#include "session/DialogButtons.h"
#include "session/ErrorReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The box is editable, so a separator outside the list can be typed. Entries such as \t are kept
// as two characters, a backslash and a letter, not as a real tab.
QComboBox* separatorBox(const char* name, const QStringList& items)
{
    auto* c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    c->setEditable(true);
    c->addItems(items);
    c->setCurrentIndex(0);
    return c;
}

// Callers need no error handling of their own: a combo box simply stays empty, and value(0) on the
// empty list gives an empty string.
QStringList firstColumn(TMyConnection* connection, const QString& sql)
{
    try {
        return QueryColumn(connection, sql);
    } catch (const std::exception&) {
        return {}; // a catalogue query that fails leaves its list empty
    }
}

} // namespace

// The import flag picks the captions, lets a table name be typed and becomes MyBackup.Local; the
// action button is btnImport in both forms. The table list is not loaded here, because the
// database name arrives later through SetDdb.
TformDbDataBase::TformDbDataBase(TMyConnection* connection, bool import, QWidget* parent)
    : QDialog(parent), FImport(import), FConnection(connection)
{
    setWindowTitle(import ? QStringLiteral("Table data import") : QStringLiteral("Table data export"));
    auto* main = new QVBoxLayout(this);
    auto* tablesGroup = new QGroupBox(QStringLiteral("&Tables options"));
    auto* tg = new QGridLayout(tablesGroup);
    coboTables = new QComboBox;
    coboTables->setObjectName(QStringLiteral("coboTables"));
    coboTables->setEditable(import);
    liboFields = new QListWidget;
    liboFields->setObjectName(QStringLiteral("liboFields"));
    liboFields->setSelectionMode(QAbstractItemView::MultiSelection);
    spbuUp = new QToolButton;
    spbuUp->setObjectName(QStringLiteral("spbuUp"));
    spbuUp->setArrowType(Qt::UpArrow);
    spbuDown = new QToolButton;
    spbuDown->setObjectName(QStringLiteral("spbuDown"));
    spbuDown->setArrowType(Qt::DownArrow);
    chkAlltables = new QCheckBox(QStringLiteral("All tables"));
    chkAlltables->setObjectName(QStringLiteral("chkAlltables"));
    tg->addWidget(new QLabel(QStringLiteral("Tables")), 0, 0);
    tg->addWidget(coboTables, 0, 1);
    tg->addWidget(chkAlltables, 0, 2);
    tg->addWidget(new QLabel(QStringLiteral("Fields")), 1, 0, Qt::AlignTop);
    tg->addWidget(liboFields, 1, 1, 2, 1);
    tg->addWidget(spbuUp, 1, 2, Qt::AlignBottom);
    tg->addWidget(spbuDown, 2, 2, Qt::AlignTop);
    main->addWidget(tablesGroup, 1);

    auto* optionsGroup = new QGroupBox(import ? QStringLiteral("Import options") : QStringLiteral("Export options"));
    auto* og = new QGridLayout(optionsGroup);
    const QString quotes = QStringLiteral("\"\"");
    coboFTerminated = separatorBox("coboFTerminated", {QStringLiteral("\\t"), QStringLiteral("|"),
                                                       QStringLiteral(";"), QStringLiteral(","), quotes});
    coboFEnclosed = separatorBox("coboFEnclosed", {QStringLiteral("|"), QStringLiteral(";"), QStringLiteral(","), quotes});
    coboFEscaped = separatorBox("coboFEscaped", {QStringLiteral("\\\\"), QStringLiteral("|"), QStringLiteral(";"),
                                                 QStringLiteral(","), quotes});
    coboLTermined = separatorBox("coboLTermined", {QStringLiteral("\\n"), QStringLiteral("|"), QStringLiteral(";"),
                                                   QStringLiteral(","), quotes});
    coboMode = new QComboBox;
    coboMode->setObjectName(QStringLiteral("coboMode"));
    coboMode->addItem(QStringLiteral("Text"));
    // BACKUP/RESTORE TABLE exist only on servers before MySQL 5.5 (never on MariaDB 10).
    if (TMyBackup::HasBinaryMode(connection))
        coboMode->addItem(QStringLiteral("Binary"));
    og->addWidget(new QLabel(QStringLiteral("Field terminated")), 0, 0);
    og->addWidget(coboFTerminated, 0, 1);
    og->addWidget(new QLabel(QStringLiteral("Field enclosed")), 0, 2);
    og->addWidget(coboFEnclosed, 0, 3);
    og->addWidget(new QLabel(QStringLiteral("Field escaped")), 1, 0);
    og->addWidget(coboFEscaped, 1, 1);
    og->addWidget(new QLabel(QStringLiteral("Line terminated")), 1, 2);
    og->addWidget(coboLTermined, 1, 3);
    og->addWidget(new QLabel(QStringLiteral("Mode")), 2, 0);
    og->addWidget(coboMode, 2, 1);
    main->addWidget(optionsGroup);

    auto* dirGroup = new QGroupBox(QStringLiteral("Server directory path"));
    auto* dg = new QVBoxLayout(dirGroup);
    rxfiedFile = new QLineEdit;
    rxfiedFile->setObjectName(QStringLiteral("rxfiedFile"));
    dg->addWidget(rxfiedFile);
    dg->addWidget(new QLabel(QStringLiteral("Only works on the server side that greatly affects on performance.")));
    main->addWidget(dirGroup);
    prgbar = new QProgressBar;
    prgbar->setObjectName(QStringLiteral("prgbar"));
    prgbar->setRange(0, 100);
    prgbar->setValue(0);
    main->addWidget(prgbar);
    btnImport = DialogButtons::Button(this, QStringLiteral("btnImport"),
                                      import ? QStringLiteral("&Import") : QStringLiteral("&Export"));
    btnClose = DialogButtons::Button(this, QStringLiteral("btnClose"), QStringLiteral("&Close"));
    main->addLayout(DialogButtons::Row({btnImport, btnClose}));

    MyBackup.Connection = connection;
    MyBackup.Mode = bmText;
    MyBackup.Local = import;
    connect(coboTables, &QComboBox::currentIndexChanged, this, [this] { loadFields(); });
    // Moves the current field one place, which matters because btnImportClick builds the column
    // list from top to bottom. Moves past either end are ignored: with 3 fields, row 2 and step 1
    // give 3, which is not below the count.
    const auto move = [this](int step) {
        const int row = liboFields->currentRow();
        if (row < 0 || row + step < 0 || row + step >= liboFields->count())
            return;
        // takeItem hands the item over to the caller and insertItem gives it back to the list, so
        // nothing is deleted here.
        QListWidgetItem* item = liboFields->takeItem(row);
        liboFields->insertItem(row + step, item);
        item->setSelected(true);
        // NoUpdate moves the current row without touching the selection, so the other chosen
        // fields stay chosen.
        liboFields->setCurrentRow(row + step, QItemSelectionModel::NoUpdate);
    };
    connect(spbuUp, &QToolButton::clicked, this, [move] { move(-1); });
    connect(spbuDown, &QToolButton::clicked, this, [move] { move(1); });
    connect(btnImport, &QPushButton::clicked, this, [this] {
        const QString message = btnImportClick();
        if (!message.isEmpty())
            ShowErrorReport(message);
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(620, 560);
}

void TformDbDataBase::SetDdb(const QString& db)
{
    // Kept without quotes, because each statement quotes the name itself and would otherwise quote
    // it twice.
    FDb = TMyDumpNames::Unquote(db);
    MyBackup.Database = FDb;
    coboTables->clear();
    // The filter on BASE TABLE keeps views out of the list.
    coboTables->addItems(firstColumn(
        FConnection, QStringLiteral("SHOW FULL TABLES FROM %1 WHERE Table_type = 'BASE TABLE'")
                         .arg(TMyDumpNames::QuoteIdent(FDb))));
    if (coboTables->count() > 0)
        coboTables->setCurrentIndex(0);
    // setCurrentIndex signals nothing when the index is already 0, so the fields are loaded
    // explicitly. For a database without tables this just empties the list.
    loadFields();
    // The folder the server may read and write: secure_file_priv when set, else its tmpdir.
    QString dir = firstColumn(FConnection, QStringLiteral("SELECT @@secure_file_priv")).value(0);
    // Empty stands both for a variable without a value and for a query that failed.
    if (dir.isEmpty())
        dir = firstColumn(FConnection, QStringLiteral("SELECT @@tmpdir")).value(0);
    rxfiedFile->setText(dir);
}

void TformDbDataBase::loadFields()
{
    // Cleared before the check, so that no fields of the previous table remain when no table is
    // selected.
    liboFields->clear();
    if (coboTables->currentText().isEmpty())
        return;
    liboFields->addItems(firstColumn(FConnection, QStringLiteral("SHOW FIELDS FROM %1.%2")
                                                      .arg(TMyDumpNames::QuoteIdent(FDb),
                                                           TMyDumpNames::QuoteIdent(coboTables->currentText()))));
    // With everything selected, btnImportClick passes no column list unless the user deselects a
    // field.
    liboFields->selectAll();
}

// Returns the error text, or an empty string when run() finished without throwing. All options are
// copied afresh on each click, so nothing carries over from an earlier run.
QString TformDbDataBase::btnImportClick()
{
    QStringList fields;
    bool all = true;
    for (int i = 0; i < liboFields->count(); ++i) {
        if (liboFields->item(i)->isSelected())
            fields << TMyDumpNames::QuoteIdent(liboFields->item(i)->text());
        else
            all = false;
    }
    MyBackup.EnclosedBy = coboFEnclosed->currentText();
    MyBackup.EscapedBy = coboFEscaped->currentText();
    MyBackup.FieldsTerminatedBy = coboFTerminated->currentText();
    MyBackup.LinesTerminatedBy = coboLTermined->currentText();
    if (chkAlltables->isChecked()) {
        QStringList tables;
        for (int i = 0; i < coboTables->count(); ++i)
            tables << coboTables->itemText(i);
        MyBackup.SetTableNameList(tables);
        // A column list belongs to one table and cannot apply to all of them, so one left from an
        // earlier run is removed.
        MyBackup.Fields.clear();
    } else {
        MyBackup.SetTableNameList({coboTables->currentText()});
        // With id, name and note listed and note deselected, this gives the quoted id and name
        // joined by a comma; with all three selected it stays empty.
        MyBackup.Fields = all ? QString() : fields.join(QLatin1Char(','));
    }
    MyBackup.Mode = coboMode->currentText() == QLatin1String("Text") ? bmText : bmBinary;
    MyBackup.Path = rxfiedFile->text().trimmed();
    prgbar->setValue(0);
    MyBackup.OnProgress = [this](const QString&, int index, int count) {
        // The division is in integers, so index 3 of 8 shows 300 / 8 = 37 percent. A count of zero
        // shows 0 instead of dividing by it.
        prgbar->setValue(count ? index * 100 / count : 0);
        // Lets the bar repaint during the run while holding back clicks and keys, so the button
        // cannot start a second run inside the first.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return true;
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString message;
    try {
        run();
        // Reached only when run() did not throw; after a failure the bar stays at the last
        // reported value.
        prgbar->setValue(100);
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    }
    QApplication::restoreOverrideCursor();
    return message;
}

TformDbDataExport::TformDbDataExport(TMyConnection* connection, QWidget* parent)
    : TformDbDataBase(connection, false, parent)
{
    setObjectName(QStringLiteral("formDbDataExport"));
}

TformdbImport::TformdbImport(TMyConnection* connection, QWidget* parent) : TformDbDataBase(connection, true, parent)
{
    setObjectName(QStringLiteral("formdbImport"));
    Log << QStringLiteral("Table data import ") << QStringLiteral("Import date : ") +
            QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
    // Messages gather in memory, two lines each, and reach the file when run() saves the log.
    MyBackup.OnTableMsg = [this](TMyBackup&, const QString& table, const QString& message) {
        Log << QStringLiteral("Table : ") + table + QLatin1Char(' ') << message;
    };
}

QString TformdbImport::LogFile() const { return AppPaths::logsDir() + QStringLiteral("/log.txt"); }

// Saves the log whether the restore succeeds or fails, then passes a failure on so that
// btnImportClick can return its text.
void TformdbImport::run()
{
    const auto saveLog = [this] {
        // QSaveFile replaces the target only on commit, so the log of an earlier run stays whole
        // until the new one is complete. A log that cannot be opened does not turn a finished
        // import into an error.
        QSaveFile file(LogFile());
        if (file.open(QIODevice::WriteOnly)) {
            file.write((Log.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
            file.commit();
        }
        Log.clear();
    };
    try {
        MyBackup.Restore();
    } catch (const std::exception& e) {
        // Added before saveLog, which empties Log once it has written it.
        Log << QStringLiteral("Error : ") + QString::fromUtf8(e.what());
        saveLog();
        throw;
    }
    saveLog();
}
