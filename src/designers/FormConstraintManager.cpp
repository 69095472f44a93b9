/*
 * Lets the user create a key or drop existing keys through a two-page dialog and runs the
 * resulting SQL on the session it was given. Choices cascade: the database fills the table list,
 * the table fills the list on the current page, and the kind decides whether the table list is
 * copied to the referred-table box, whose choice loads that table's columns. Signals are blocked
 * while a box is refilled, and the dependent step is then called once by hand. Apply reads the
 * check marks of the current page, sends the statements and reloads the lists from the server.
 */
#include "designers/FormConstraintManager.h"

#include "data/FramecxList.h"
#include "designers/CatalogueLists.h"
#include "designers/IndexSql.h"
#include "driver/Field.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "session/DialogButtons.h"
#include "session/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Each list made here keeps column 0 ("Sel") for the check box and column 1 for the name; Apply
// and Checked rely on these positions.
TframecxList* checkList(QWidget* parent, const QString& name, const QList<QPair<QString, int>>& columns)
{
    auto* list = new TframecxList(parent);
    list->setObjectName(name);
    for (const auto& [caption, width] : columns)
        list->AddColumn(caption, width);
    return list;
}
}

TformConstraintManager::TformConstraintManager(TMyConnection* session, QWidget* parent)
    : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("formConstraintManager"));
    setWindowTitle(QStringLiteral("Constraint Manager"));
    // ShowError and ShowInfo are public, so a caller can replace the message boxes. They are
    // called without a test for an empty function, so a replacement must be callable.
    ShowError = [](const QString& m) { ShowErrorReport(m); };
    ShowInfo = [this](const QString& m) { QMessageBox::information(this, windowTitle(), m); };
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    pacoConstraint = new QTabWidget(this);
    pacoConstraint->setObjectName(QStringLiteral("pacoConstraint"));
    top->addWidget(pacoConstraint, 1);
    const QList<QPair<QString, int>> columns{{QStringLiteral("Sel"), 40}, {QStringLiteral("Name"), 150},
                                             {QStringLiteral("Type"), 60}, {QStringLiteral("Null"), 60}};
    fraConstraint = checkList(pacoConstraint, QStringLiteral("fraConstraint"), columns);
    pacoConstraint->addTab(fraConstraint, QStringLiteral("Add Constraint"));
    auto* drop = new QWidget(pacoConstraint);
    auto* dl = new QVBoxLayout(drop);
    fraDropConstraint = checkList(drop, QStringLiteral("fraDropConstraint"),
                                  {{QStringLiteral("Sel"), 40}, {QStringLiteral("Name"), 120}, {QStringLiteral("Comments"), 200}});
    dl->addWidget(fraDropConstraint);
    chkall = new QCheckBox(QStringLiteral("Check all"), drop);
    chkall->setObjectName(QStringLiteral("chkall"));
    dl->addWidget(chkall);
    pacoConstraint->addTab(drop, QStringLiteral("Drop Constraint"));

    auto* side = new QVBoxLayout;
    top->addLayout(side);
    auto* options = new QGroupBox(QStringLiteral("Constraint options"), this);
    auto* fo = new QFormLayout(options);
    cobodb = new QComboBox(options);
    cobodb->setObjectName(QStringLiteral("cobodb"));
    coboTable = new QComboBox(options);
    coboTable->setObjectName(QStringLiteral("coboTable"));
    coboConstraintType = new QComboBox(options);
    coboConstraintType->setObjectName(QStringLiteral("coboConstraintType"));
    coboConstraintType->addItems(TConstraintSql::Kinds());
    fo->addRow(QStringLiteral("Database"), cobodb);
    fo->addRow(QStringLiteral("Table"), coboTable);
    fo->addRow(QStringLiteral("Type"), coboConstraintType);
    side->addWidget(options);
    auto* refs = new QGroupBox(QStringLiteral("References"), this);
    auto* fr = new QFormLayout(refs);
    coboRefers = new QComboBox(refs);
    coboRefers->setObjectName(QStringLiteral("coboRefers"));
    fraRefered = checkList(refs, QStringLiteral("fraRefered"), {{QStringLiteral("Sel"), 40}, {QStringLiteral("Name"), 120}});
    coboOnDelete = new QComboBox(refs);
    coboOnDelete->setObjectName(QStringLiteral("coboOnDelete"));
    coboOnDelete->setToolTip(QStringLiteral("ON DELETE"));
    coboOnUpdate = new QComboBox(refs);
    coboOnUpdate->setObjectName(QStringLiteral("coboOnUpdate"));
    coboOnUpdate->setToolTip(QStringLiteral("ON UPDATE"));
    for (QComboBox* box : {coboOnDelete, coboOnUpdate})
        box->addItems(TConstraintSql::Rules());
    fr->addRow(QStringLiteral("Refers"), coboRefers);
    fr->addRow(QStringLiteral("Referred column"), fraRefered);
    fr->addRow(QStringLiteral("On delete"), coboOnDelete);
    fr->addRow(QStringLiteral("On update"), coboOnUpdate);
    side->addWidget(refs);

    btnOk = DialogButtons::Button(this, QStringLiteral("btnOk"), QStringLiteral("&OK"));
    btnClose = DialogButtons::Button(this, QStringLiteral("btnClose"), QStringLiteral("&Close"));
    layout->addLayout(DialogButtons::Row({btnOk, btnClose}));
    resize(860, 520);

    connect(btnOk, &QPushButton::clicked, this, [this] { Apply(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cobodb, &QComboBox::currentTextChanged, this, &TformConstraintManager::fillTables);
    connect(coboTable, &QComboBox::currentTextChanged, this, &TformConstraintManager::tableChanged);
    // A page change goes through the same handler as a table change, because the page decides
    // which of the two lists is loaded.
    connect(pacoConstraint, &QTabWidget::currentChanged, this, &TformConstraintManager::tableChanged);
    connect(coboConstraintType, &QComboBox::currentIndexChanged, this, &TformConstraintManager::kindChanged);
    connect(coboRefers, &QComboBox::currentTextChanged, this, &TformConstraintManager::refersChanged);
    connect(chkall, &QCheckBox::toggled, this, [this](bool on) {
        CatalogueLists::CheckAll(fraDropConstraint, on);
    });
    // Adding the first item would select it and fire fillTables. The block lasts to the end of the
    // constructor, so the table list stays empty until Preset runs or the user picks another
    // database, and the kindChanged call below only sets the enabled state.
    const QSignalBlocker block(cobodb);
    cobodb->addItems(CatalogueLists::FirstColumn(m_session, QStringLiteral("SHOW DATABASES")));
    kindChanged();
}

void TformConstraintManager::Preset(const QString& database, int constType, const QString& table)
{
    // An empty database name means the session's current one; without a session it stays empty.
    const QString want = database.isEmpty() && m_session ? m_session->Database() : database;
    // A name that is not found gives -1, which qMax turns into 0, the first database.
    cobodb->setCurrentIndex(qMax(0, cobodb->findText(want)));
    // Called by hand because the combo box sends no signal when the wanted database is already the
    // current one, as with the first database after construction.
    fillTables();
    // Out-of-range kinds are clamped: -1 becomes 0 and 5 becomes 2. The kind must be set before
    // the table is looked up, since coboRefers holds names only while the kind is a foreign key.
    coboConstraintType->setCurrentIndex(qBound(0, constType, 2));
    kindChanged();
    QComboBox* target = constType == TConstraintSql::ForeignKey ? coboRefers : coboTable;
    // A table asked for and not found (dropped meanwhile) selects none, never another one.
    if (!table.isEmpty())
        target->setCurrentIndex(target->findText(table));
}

void TformConstraintManager::fillTables()
{
    const QStringList tables = CatalogueLists::TableNames(m_session, cobodb->currentText());
    {
        // Clearing and refilling would fire tableChanged for passing states and query the server
        // each time; the two calls below do the work once, on the finished list.
        const QSignalBlocker block(coboTable);
        coboTable->clear();
        coboTable->addItems(tables);
    }
    kindChanged();
    tableChanged();
}

// Rebuilds everything that depends on the kind. It also runs after each change of the table list,
// since coboRefers is a copy of that list for foreign keys and empty for the other kinds.
void TformConstraintManager::kindChanged()
{
    const bool fk = coboConstraintType->currentIndex() == TConstraintSql::ForeignKey;
    {
        const QSignalBlocker block(coboRefers);
        coboRefers->clear();
        if (fk)
            for (int i = 0; i < coboTable->count(); ++i)
                coboRefers->addItem(coboTable->itemText(i));
    }
    // The casts give the braced list a single element type, which the loop needs because the
    // pointers have different classes.
    for (QWidget* w : {static_cast<QWidget*>(coboRefers), static_cast<QWidget*>(fraRefered),
                       static_cast<QWidget*>(coboOnDelete), static_cast<QWidget*>(coboOnUpdate)})
        w->setEnabled(fk);
    coboOnDelete->setCurrentIndex(0);
    coboOnUpdate->setCurrentIndex(0);
    // The signals of coboRefers were blocked above, so its column list has to be refreshed here;
    // with an empty box this just clears the list.
    refersChanged();
}

void TformConstraintManager::refersChanged()
{
    // Cleared before the test, so that no columns of an earlier table remain when no table is
    // chosen.
    fraRefered->Clear();
    if (coboRefers->currentText().isEmpty())
        return;
    // The check state is set explicitly because a tree item shows a check box only once it has
    // one.
    for (const QString& name : CatalogueLists::FirstColumn(m_session, TIndexSql::Columns(m_session->QuoteString(cobodb->currentText()),
                                                                         m_session->QuoteString(coboRefers->currentText()))))
        fraRefered->AddRow({QString(), name})->setCheckState(0, Qt::Unchecked);
}

void TformConstraintManager::tableChanged()
{
    if (coboTable->currentText().isEmpty())
        return;
    if (pacoConstraint->currentIndex() == 1)
        LoadConstraints();
    else
        LoadColumns();
}

// ShowError is handed on, so a failure while filling can be reported the same way as one in Apply.
void TformConstraintManager::fill(TframecxList* list, const QString& sql, int fields)
{
    CatalogueLists::FillCheckList(list, m_session, sql, fields, ShowError);
}

void TformConstraintManager::LoadColumns()
{
    fill(fraConstraint,
         TIndexSql::Columns(m_session->QuoteString(cobodb->currentText()), m_session->QuoteString(coboTable->currentText())),
         3);
}

void TformConstraintManager::LoadConstraints()
{
    fill(fraDropConstraint,
         TConstraintSql::Keys(m_session->QuoteString(cobodb->currentText()),
                              m_session->QuoteString(coboTable->currentText())),
         3);
    // Name, then type and columns as the comment.
    for (int i = 0; i < fraDropConstraint->Count(); ++i) {
        // The query's three fields lie in item columns 1 to 3: name, type and key columns. The
        // list declares only columns 0 to 2, so the third field is merged into the visible
        // comment.
        QTreeWidgetItem* item = fraDropConstraint->cxtrData->topLevelItem(i);
        // The bare type must be saved before the next line overwrites the text, because Apply
        // needs it to build the DROP. A type UNIQUE with columns a,b is then displayed as "UNIQUE
        // (a,b)" while the stored value stays UNIQUE.
        item->setData(1, Qt::UserRole, item->text(2));
        item->setText(2, item->text(2) + QStringLiteral(" (") + item->text(3) + QLatin1Char(')'));
    }
}

QStringList TformConstraintManager::Checked(TframecxList* list, int column)
{
    return CatalogueLists::Checked(list, column);
}

// Works on the current page only and leaves the dialog open after success, so several keys can be
// handled in a row.
bool TformConstraintManager::Apply()
{
    const QString db = cobodb->currentText(), table = coboTable->currentText();
    if (db.isEmpty() || table.isEmpty()) {
        ShowError(QStringLiteral("Missing table."));
        return false;
    }
    QStringList statements;
    if (pacoConstraint->currentIndex() == 1) {
        // Walks the items itself instead of calling Checked, because each DROP needs the saved
        // type as well as the name.
        for (int i = 0; i < fraDropConstraint->Count(); ++i) {
            const QTreeWidgetItem* item = fraDropConstraint->cxtrData->topLevelItem(i);
            if (item->checkState(0) == Qt::Checked)
                statements << TConstraintSql::Drop(db, table, item->data(1, Qt::UserRole).toString(), item->text(1));
        }
        if (statements.isEmpty()) {
            ShowError(QStringLiteral("There is not an select constraint."));
            return false;
        }
        bool ok = true;
        // Each statement stands alone: a failed one is reported and the rest still run. With three
        // drops and one failure, two keys are gone and the result is false.
        for (const QString& sql : statements) {
            try {
                m_session->ExecSQL(sql);
            } catch (const std::exception& e) {
                ShowError(QString::fromUtf8(e.what()));
                ok = false;
            }
        }
        // Reloaded after failures too, since the drops that succeeded cannot be taken back.
        LoadConstraints();
        return ok;
    }
    const QStringList columns = Checked(fraConstraint, 1);
    if (columns.isEmpty()) {
        ShowError(QStringLiteral("There is not an select column."));
        return false;
    }
    const int kind = coboConstraintType->currentIndex();
    QString sql;
    if (kind == TConstraintSql::ForeignKey) {
        // For a foreign key coboRefers names the table that receives the key, and coboTable the
        // one it points to.
        const QString child = coboRefers->currentText();
        const QStringList childColumns = Checked(fraRefered, 1);
        // Both sides need the same number of columns: two checked columns with one referred column
        // are refused before any SQL is built.
        if (child.isEmpty() || childColumns.size() != columns.size()) {
            ShowError(QStringLiteral("Check as many referred columns as columns."));
            return false;
        }
        // MySQL accepts a foreign key on some engines and silently ignores it, so the dialog would
        // report a key that does not exist. If the engine query returns nothing, the statement
        // goes ahead and the server decides.
        const QStringList engine = CatalogueLists::FirstColumn(
            m_session, TConstraintSql::Engine(m_session->QuoteString(db), m_session->QuoteString(child)));
        if (!engine.isEmpty() && !TConstraintSql::EngineKeepsForeignKeys(engine.first())) {
            ShowError(QStringLiteral("The engine %1 of table %2 does not keep foreign keys.").arg(engine.first(), child));
            return false;
        }
        sql = TConstraintSql::AddForeignKey(db, child, childColumns, table, columns, coboOnDelete->currentText(),
                                            coboOnUpdate->currentText());
    } else {
        sql = TConstraintSql::AddKey(TConstraintSql::Kind(kind), db, table, columns);
    }
    try {
        m_session->ExecSQL(sql);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    ShowInfo(QStringLiteral("Constraint created "));
    // Both lists are read again, so the next constraint starts from fresh rows.
    LoadColumns();
    refersChanged();
    return true;
}
