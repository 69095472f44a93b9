/*
 * Creates an index over ticked columns, or drops ticked indexes, for the table chosen in the
 * Properties boxes. A change of database refills the tables, and a change of table or of tab
 * reloads the list on the visible page from the catalogue. Apply() then reads the same boxes and
 * the visible page's ticks, and sends the statements through the session. Tab position carries
 * meaning throughout: index 0 adds, index 1 drops, so the tabs must keep that order. The dialog
 * stays open after Apply(), ready for another index.
 */
#include "designers/FormIndexManager.h"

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
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TformIndexManager::TformIndexManager(TMyConnection* session, QWidget* parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("formIndexManager"));
    setWindowTitle(QStringLiteral("Index Manager"));
    // Both messages go through replaceable function members, so a caller can swap them after
    // construction; fill() hands on whatever ShowError holds at that moment.
    ShowError = [](const QString& m) { ShowErrorReport(m); };
    ShowInfo = [this](const QString& m) { QMessageBox::information(this, windowTitle(), m); };
    auto* layout = new QVBoxLayout(this);
    pacoIndex = new QTabWidget(this);
    pacoIndex->setObjectName(QStringLiteral("pacoIndex"));
    layout->addWidget(pacoIndex);

    auto* add = new QWidget(pacoIndex);
    auto* al = new QVBoxLayout(add);
    auto* form = new QFormLayout;
    coboType = new QComboBox(add);
    coboType->setObjectName(QStringLiteral("coboType"));
    coboType->addItems(TIndexSql::Kinds());
    edIndexName = new QLineEdit(add);
    edIndexName->setObjectName(QStringLiteral("edIndexName"));
    form->addRow(QStringLiteral("Type"), coboType);
    form->addRow(QStringLiteral("Name"), edIndexName);
    al->addLayout(form);
    fraFields = new TframecxList(add);
    fraFields->setObjectName(QStringLiteral("fraFields"));
    for (const auto& [caption, width] : QList<QPair<QString, int>>{
             {QStringLiteral("Sel"), 40}, {QStringLiteral("Name"), 150}, {QStringLiteral("Type"), 60}, {QStringLiteral("Null"), 60}})
        fraFields->AddColumn(caption, width);
    al->addWidget(fraFields);
    pacoIndex->addTab(add, QStringLiteral("Add index"));

    auto* drop = new QWidget(pacoIndex);
    auto* dl = new QVBoxLayout(drop);
    fraDropIndex = new TframecxList(drop);
    fraDropIndex->setObjectName(QStringLiteral("fraDropIndex"));
    fraDropIndex->AddColumn(QStringLiteral("Sel"), 40);
    fraDropIndex->AddColumn(QStringLiteral("Name"), 150);
    dl->addWidget(fraDropIndex);
    chkall = new QCheckBox(QStringLiteral("Check all"), drop);
    chkall->setObjectName(QStringLiteral("chkall"));
    dl->addWidget(chkall);
    pacoIndex->addTab(drop, QStringLiteral("Drop index"));

    auto* props = new QGroupBox(QStringLiteral("Properties"), this);
    auto* pl = new QFormLayout(props);
    cobodb = new QComboBox(props);
    cobodb->setObjectName(QStringLiteral("cobodb"));
    coboTable = new QComboBox(props);
    coboTable->setObjectName(QStringLiteral("coboTable"));
    pl->addRow(QStringLiteral("Database"), cobodb);
    pl->addRow(QStringLiteral("Table"), coboTable);
    layout->addWidget(props);

    btnAdd = DialogButtons::Button(this, QStringLiteral("btnAdd"), QStringLiteral("&Ok"));
    btnClose = DialogButtons::Button(this, QStringLiteral("btnClose"), QStringLiteral("&Close"));
    layout->addLayout(DialogButtons::Row({btnAdd, btnClose}));
    resize(560, 520);

    connect(btnAdd, &QPushButton::clicked, this, [this] { Apply(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(cobodb, &QComboBox::currentTextChanged, this, &TformIndexManager::fillTables);
    connect(coboTable, &QComboBox::currentTextChanged, this, &TformIndexManager::tableChanged);
    // The page that was hidden is not kept up to date while the table changes, so switching tabs
    // loads its list.
    connect(pacoIndex, &QTabWidget::currentChanged, this, &TformIndexManager::tableChanged);
    connect(chkall, &QCheckBox::toggled, this, [this](bool on) {
        CatalogueLists::CheckAll(fraDropIndex, on);
    });

    // Filling the box makes the first database current; with its signal blocked that does not load
    // tables yet. The table box stays empty until Preset() runs or the user changes the database.
    const QSignalBlocker block(cobodb);
    cobodb->addItems(CatalogueLists::FirstColumn(m_session, QStringLiteral("SHOW DATABASES")));
}

void TformIndexManager::Preset(const QString& database, const QString& table, const QStringList& fields)
{
    // These names are kept for the dialog's lifetime, and LoadColumns() ticks them on each load.
    // Choosing another table with a column of the same name therefore ticks that column too.
    m_fields = fields;
    const QString want = database.isEmpty() && m_session ? m_session->Database() : database;
    // findText() gives -1 for an unknown name, and qMax(0, -1) = 0 then selects the first
    // database.
    cobodb->setCurrentIndex(qMax(0, cobodb->findText(want)));
    // Called directly because the box sends no signal when the wanted database is already the
    // current one, as it is for index 0 right after construction.
    fillTables();
    // A table asked for and not found (dropped meanwhile) selects none, never another one.
    if (!table.isEmpty())
        coboTable->setCurrentIndex(coboTable->findText(table));
    tableChanged();
}

void TformIndexManager::fillTables()
{
    {
        // The block keeps the clear and the refill from each starting a catalogue load;
        // tableChanged() is called once, after the block has ended.
        const QSignalBlocker block(coboTable);
        coboTable->clear();
        coboTable->addItems(CatalogueLists::TableNames(m_session, cobodb->currentText()));
    }
    tableChanged();
}

void TformIndexManager::tableChanged()
{
    // With either box empty there is no table to query, and the lists are left as they are.
    if (cobodb->currentText().isEmpty() || coboTable->currentText().isEmpty())
        return;
    if (pacoIndex->currentIndex() == 1)
        LoadIndexes();
    else
        LoadColumns();
}

void TformIndexManager::fill(TframecxList* list, const QString& sql, int fields)
{
    CatalogueLists::FillCheckList(list, m_session, sql, fields, ShowError);
}

void TformIndexManager::LoadColumns()
{
    // The three fields fill Name, Type and Null, the columns after Sel. The name thus sits in
    // column 1, where the preset test below and Checked() look for it.
    fill(fraFields,
         TIndexSql::Columns(m_session->QuoteString(cobodb->currentText()), m_session->QuoteString(coboTable->currentText())),
         3);
    // The comparison is case-sensitive: a preset "ID" does not tick a column listed as "id".
    // Columns outside the preset are not touched here.
    for (int i = 0; i < fraFields->Count(); ++i) {
        QTreeWidgetItem* item = fraFields->cxtrData->topLevelItem(i);
        if (m_fields.contains(item->text(1)))
            item->setCheckState(0, Qt::Checked);
    }
}

void TformIndexManager::LoadIndexes()
{
    fill(fraDropIndex,
         TIndexSql::SecondaryIndexes(m_session->QuoteString(cobodb->currentText()),
                                     m_session->QuoteString(coboTable->currentText())),
         1);
}

QStringList TformIndexManager::Checked(TframecxList* list)
{
    return CatalogueLists::Checked(list, 1);
}

bool TformIndexManager::Apply()
{
    const QString db = cobodb->currentText(), table = coboTable->currentText();
    if (db.isEmpty() || table.isEmpty()) {
        ShowError(QStringLiteral("Missing table."));
        return false;
    }
    if (pacoIndex->currentIndex() == 1) {
        const QStringList names = Checked(fraDropIndex);
        if (names.isEmpty()) {
            ShowError(QStringLiteral("There is not an select index."));
            return false;
        }
        // Each drop has its own try block, so one failure does not stop the rest. With three
        // indexes ticked and the second refused by the server, the first and third are dropped,
        // one error is shown and the result is false.
        bool ok = true;
        for (const QString& name : names) {
            try {
                m_session->ExecSQL(TIndexSql::Drop(name, db, table));
            } catch (const std::exception& e) {
                ShowError(QString::fromUtf8(e.what()));
                ok = false;
            }
        }
        // Reloaded even after an error, since some of the ticked indexes may be gone by now.
        LoadIndexes();
        return ok;
    }
    const QString name = edIndexName->text();
    // Columns come back in list order, not in the order they were ticked, and that is the order
    // handed to Create().
    const QStringList columns = Checked(fraFields);
    // An empty text from Check() means the input is accepted; otherwise the text is the message to
    // show, and nothing is sent to the server.
    if (const QString refusal = TIndexSql::Check(name, columns); !refusal.isEmpty()) {
        ShowError(refusal);
        return false;
    }
    try {
        // The kind is passed as a position in the type box, which was filled from
        // TIndexSql::Kinds(), so Create() and Kinds() have to agree on the order.
        m_session->ExecSQL(TIndexSql::Create(coboType->currentIndex(), name, db, table, columns));
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    ShowInfo(QStringLiteral("Index ") + name + QStringLiteral(" created "));
    // Reached only on success: ticks and name are cleared for the next index, while the early
    // returns above leave the input in place for correction.
    for (int i = 0; i < fraFields->Count(); ++i)
        fraFields->cxtrData->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    edIndexName->clear();
    return true;
}
