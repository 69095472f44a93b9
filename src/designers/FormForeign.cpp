/*
 * Lets the user pick a referenced table and column plus one event and rule, and turns that choice
 * into a foreign key clause. setDField() and setDDB() supply the column being defined and the
 * database; setDDB() fills the table list and then, through coboTablesChange(), the column list.
 * Clause() reads the boxes afresh on each call, so no copy of the choice has to be kept in step.
 * The dialog runs no statement that changes a table; the caller takes the clause.
 */
#include "designers/FormForeign.h"

#include "designers/CatalogueLists.h"
#include "designers/TableDesignSql.h"
#include "driver/MyConnection.h"
#include "session/DialogButtons.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TformForeign::TformForeign(TMyConnection* session, QWidget* parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("formForeign"));
    setWindowTitle(QStringLiteral("Foreign key options"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setReadOnly(true);
    coboTables = new QComboBox(this);
    coboTables->setObjectName(QStringLiteral("coboTables"));
    coboFields = new QComboBox(this);
    coboFields->setObjectName(QStringLiteral("coboFields"));
    coboEvent = new QComboBox(this);
    coboEvent->setObjectName(QStringLiteral("coboEvent"));
    coboEvent->addItems({QStringLiteral("DELETE"), QStringLiteral("UPDATE")});
    // No event is preselected: at index -1 currentText() is empty, so an untouched box reaches
    // ForeignKeyClause() as an empty string. The rule box below starts the same way.
    coboEvent->setCurrentIndex(-1);
    coboRule = new QComboBox(this);
    coboRule->setObjectName(QStringLiteral("coboRule"));
    coboRule->addItems(TTableDesignSql::Rules());
    coboRule->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Name"), edName);
    form->addRow(QStringLiteral("Table name"), coboTables);
    form->addRow(QStringLiteral("Field name"), coboFields);
    form->addRow(QStringLiteral("Event"), coboEvent);
    form->addRow(QStringLiteral("Rule"), coboRule);
    layout->addLayout(form);
    btnOk = DialogButtons::Button(this, QStringLiteral("btnOk"), QStringLiteral("&Ok"));
    btnCancel = DialogButtons::Button(this, QStringLiteral("btnCancel"), QStringLiteral("&Cancel"));
    layout->addLayout(DialogButtons::Row({btnOk, btnCancel}));
    resize(380, 220);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(coboTables, &QComboBox::currentTextChanged, this, &TformForeign::coboTablesChange);
}

void TformForeign::setDField(const QString& field)
{
    m_field = field;
    edName->setText(field);
}

void TformForeign::setDDB(const QString& database)
{
    m_db = database;
    // Clearing and refilling would each fire currentTextChanged and query columns in between; the
    // direct call at the end loads them once.
    const QSignalBlocker block(coboTables);
    coboTables->clear();
    coboTables->addItems(CatalogueLists::TableNames(m_session, database));
    coboTables->setCurrentIndex(coboTables->count() > 0 ? 0 : -1);
    coboTablesChange();
}

void TformForeign::coboTablesChange()
{
    coboFields->clear();
    // The old columns are already gone here, so a missing session, database or table leaves the
    // list empty and Clause() returns an empty string.
    if (!m_session || m_db.isEmpty() || coboTables->currentText().isEmpty())
        return;
    coboFields->addItems(CatalogueLists::FirstColumn(
        m_session, TTableDesignSql::Columns(m_session->QuoteString(m_db), m_session->QuoteString(coboTables->currentText()))));
    coboFields->setCurrentIndex(coboFields->count() > 0 ? 0 : -1);
}

QString TformForeign::Clause() const
{
    if (coboTables->currentText().isEmpty() || coboFields->currentText().isEmpty())
        return QString();
    return TTableDesignSql::ForeignKeyClause(m_field, m_db, coboTables->currentText(), coboFields->currentText(),
                                             coboEvent->currentText(), coboRule->currentText());
}
