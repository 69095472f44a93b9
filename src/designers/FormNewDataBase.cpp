/*
 * Collects a name, character set and collation and runs the resulting CREATE DATABASE statement.
 * FillCharsets() loads the first list, and each change of character set reloads the collations
 * that belong to it. Statement() builds the text from the current boxes, and btnOkClick() passes
 * it to RunSql and closes the dialog only if that reports success.
 */
#include "designers/FormNewDataBase.h"

#include "designers/ObjectDialogForms.h"
#include "designers/ObjectDialogSql.h"
#include "driver/MySQLText.h"
#include "editor/QueryHelpers.h"
#include "session/DialogButtons.h"
#include "session/ErrorReport.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

/// A field of every row of a catalogue query, sorted; empty when it fails.
QStringList column(const QString& sql, const QString& field)
{
    QStringList out;
    // A failed catalogue query is swallowed: the dialog stays usable, with just the blank entry in
    // the box concerned.
    try {
        out = QueryFieldToList(sql, field);
    } catch (const std::exception&) {
    }
    out.sort(Qt::CaseInsensitive);
    return out;
}

} // namespace

TformNewDataBase::TformNewDataBase(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("formNewDataBase"));
    setWindowTitle(QStringLiteral("New Database"));
    auto* group = new QGroupBox(QStringLiteral("Parameters"), this);
    edDatabaseName = new QLineEdit(group);
    edDatabaseName->setObjectName(QStringLiteral("edDatabaseName"));
    edDatabaseName->setMinimumWidth(260);
    coboCharset = new QComboBox(group);
    coboCharset->setObjectName(QStringLiteral("coboCharset"));
    coboCollation = new QComboBox(group);
    coboCollation->setObjectName(QStringLiteral("coboCollation"));
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Name"), edDatabaseName);
    form->addRow(QStringLiteral("Charset"), coboCharset);
    form->addRow(QStringLiteral("Collation"), coboCollation);

    btnOk = DialogButtons::Button(this, QStringLiteral("btnOk"), QStringLiteral("&Ok"));
    btnClose = DialogButtons::Button(this, QStringLiteral("btnClose"), QStringLiteral("&Close"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(DialogButtons::Row({btnOk, btnClose}));

    // Held in a replaceable member, so a caller can route the statement elsewhere; btnOkClick()
    // relies only on the returned bool.
    RunSql = [](const QString& sql) { return RunStatement(sql); };
    connect(coboCharset, &QComboBox::currentTextChanged, this, [this] { fillCollations(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TformNewDataBase::FillCharsets()
{
    coboCharset->clear();
    // The blank entry is added first and so becomes current: no character set is chosen until the
    // user picks one.
    coboCharset->addItem(QString());
    coboCharset->addItems(column(QStringLiteral("SHOW CHARACTER SET"), QStringLiteral("Charset")));
}

void TformNewDataBase::fillCollations()
{
    // A collation belongs to one character set, so the earlier choice is discarded whenever the
    // set changes.
    coboCollation->clear();
    coboCollation->addItem(QString());
    const QString charset = coboCharset->currentText();
    // With no character set chosen, only the blank collation is offered and no query is sent.
    if (charset.isEmpty())
        return;
    coboCollation->addItems(
        column(QStringLiteral("SHOW COLLATION WHERE Charset = ") + MySQLText::Literal(charset),
               QStringLiteral("Collation")));
}

QString TformNewDataBase::Statement() const
{
    return TObjectDialogSql::CreateDatabaseSql(edDatabaseName->text(), coboCharset->currentText(),
                                               coboCollation->currentText());
}

void TformNewDataBase::btnOkClick()
{
    if (edDatabaseName->text().isEmpty()) {
        ShowErrorReport(TObjectDialogSql::MissingDatabaseName());
        return;
    }
    // On failure the dialog stays open with its values, so they can be corrected and sent again.
    if (RunSql(Statement()))
        accept();
}
