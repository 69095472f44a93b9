#include "designers/FormAlterTable.h"

#include "designers/ColumnEditors.h"
#include "designers/TableWindowSql.h"
#include "driver/Field.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"
#include "session/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using ColumnEditors::named;

namespace {
QString field(TMyQuery& q, int col)
{
    return q.Fields()[col].IsNull() ? QString() : q.Fields()[col].AsString();
}
}

TfrmAlterTable::TfrmAlterTable(TMyConnection* session, QWidget* parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("frmAlterTable"));
    setWindowTitle(QStringLiteral("Alter Table"));
    ShowError = [](const QString& m) { ShowErrorReport(m); };
    auto* layout = new QVBoxLayout(this);
    grpOptions = named(new QGroupBox(QStringLiteral("Field Options"), this), "grpOptions");
    auto* grid = new QGridLayout(grpOptions);
    edName = ColumnEditors::NameEdit(grpOptions);
    coboDataType = ColumnEditors::TypeList(grpOptions);
    edLenght = named(new QLineEdit(grpOptions), "edLenght");
    edValues = named(new QLineEdit(grpOptions), "edValues");
    edValues->setToolTip(QStringLiteral("Values separated by commas; a value holding a comma or a quote in quotes: 'a,b','it''s'"));
    edDefault = named(new QLineEdit(grpOptions), "edDefault");
    cobotherFields = named(new QComboBox(grpOptions), "cobotherFields");
    const QList<QPair<QString, QWidget*>> rows = {
        {QStringLiteral("Name"), edName},           {QStringLiteral("Data Type"), coboDataType},
        {QStringLiteral("Length"), edLenght},       {QStringLiteral("Values"), edValues},
        {QStringLiteral("Default Value"), edDefault}, {QStringLiteral("Position After"), cobotherFields}};
    ColumnEditors::AddRows(grid, grpOptions, rows);
    chkUnsigned = named(new QCheckBox(QStringLiteral("Unsigned"), grpOptions), "chkUnsigned");
    chkzerofill = named(new QCheckBox(QStringLiteral("Zerofill"), grpOptions), "chkzerofill");
    chkMandatory = named(new QCheckBox(QStringLiteral("Not Null"), grpOptions), "chkMandatory");
    chkAutoInc = named(new QCheckBox(QStringLiteral("Auto Increment"), grpOptions), "chkAutoInc");
    chkKey = named(new QCheckBox(QStringLiteral("Key"), grpOptions), "chkKey");
    chkKey->setVisible(false);
    int r = 0;
    for (QCheckBox* c : {chkUnsigned, chkzerofill, chkMandatory, chkAutoInc, chkKey})
        grid->addWidget(c, r++, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, 260);
    layout->addWidget(grpOptions);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = named(new QPushButton(QStringLiteral("&Ok"), this), "btnOk");
    btnOk->setDefault(true);
    btnClose = named(new QPushButton(QStringLiteral("&Close"), this), "btnClose");
    buttons->addWidget(btnOk);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(coboDataType, &QComboBox::activated, this, &TfrmAlterTable::coboDataTypeClick);
    connect(chkAutoInc, &QCheckBox::clicked, this, &TfrmAlterTable::chkAutoIncClick);
}

void TfrmAlterTable::setDTable(const QString& database, const QString& table)
{
    m_db = database;
    m_table = table;
    setWindowTitle(windowTitle() + QLatin1Char(' ') + TTableWindowSql::QualifiedName(database, table));
}

void TfrmAlterTable::coboDataTypeClick()
{
    const int type = coboDataType->currentIndex();
    const auto applyRule = ColumnEditors::SetRuleEnabled;
    applyRule(edLenght, TTableDesignSql::Enabled(TTableDesignSql::Length, type, true));
    applyRule(chkAutoInc, TTableDesignSql::Enabled(TTableDesignSql::AutoIncrement, type, true));
    applyRule(edDefault, TTableDesignSql::Enabled(TTableDesignSql::Default, type, true) && !chkAutoInc->isChecked());
    applyRule(edValues, TTableDesignSql::Enabled(TTableDesignSql::Values, type, true));
    applyRule(chkUnsigned, TTableDesignSql::Enabled(TTableDesignSql::UnsignedZerofill, type, true));
    applyRule(chkzerofill, TTableDesignSql::Enabled(TTableDesignSql::UnsignedZerofill, type, true));
    // An enum or set column is changed with MODIFY and keeps its name: the box is closed rather
    // than a new name typed and dropped.
    if (!m_field.isEmpty())
        edName->setEnabled(!TTableDesignSql::Enabled(TTableDesignSql::Values, type, true));
}

void TfrmAlterTable::chkAutoIncClick()
{
    if (chkAutoInc->isChecked()) {
        edDefault->clear();
        edDefault->setEnabled(false);
    } else {
        edDefault->setEnabled(TTableDesignSql::Enabled(TTableDesignSql::Default, coboDataType->currentIndex(), true));
    }
}

bool TfrmAlterTable::FormShow()
{
    const QString dbLit = m_session->QuoteString(m_db), tableLit = m_session->QuoteString(m_table);
    try {
        TMyQuery q(m_session);
        q.SetParamCheck(false);
        if (m_field.isEmpty()) {
            q.SetSQL(TTableDesignSql::Columns(dbLit, tableLit));
            q.Open();
            if (q.IsEmpty()) {
                ShowError(QStringLiteral("The table %1 no longer exists.")
                              .arg(TTableWindowSql::QualifiedName(m_db, m_table)));
                return false;
            }
            for (q.First(); !q.Eof(); q.Next())
                cobotherFields->addItem(field(q, 0));
            cobotherFields->setCurrentIndex(cobotherFields->count() - 1);
            coboDataTypeClick();
            return true;
        }
        // The column by its exact name (never a LIKE pattern: a_b is not aXb).
        q.SetSQL(TTableDesignSql::Columns(dbLit, tableLit, m_session->QuoteString(m_field)));
        q.Open();
        cobotherFields->setEnabled(false);
        if (q.IsEmpty()) {
            ShowError(QStringLiteral("The column %1 of %2 no longer exists.")
                          .arg(m_field, TTableWindowSql::QualifiedName(m_db, m_table)));
            return false;
        }
        const QString type = field(q, 1);
        m_loaded = TDesignColumn();
        m_loaded.name = field(q, 0);
        m_loaded.type = TTableDesignSql::TypeNameOf(field(q, 1));
        m_loaded.defaultValue = TColumnDefault::FromCatalogue(field(q, 3), q.Fields()[3].IsNull());
        // The catalogue shows characters beyond the Basic Multilingual Plane (emoji) of a
        // default as '?': the value itself comes from DEFAULT() over a row that is not there.
        if (m_loaded.defaultValue.kind == TColumnDefault::Literal && m_loaded.defaultValue.text.contains(QLatin1Char('?'))
            && TTableDesignSql::IsCharacterType(m_loaded.type)) {
            try {
                TMyQuery value(m_session);
                value.SetParamCheck(false);
                value.SetSQL(TTableDesignSql::DefaultValue(m_db, m_table, m_field));
                value.Open();
                if (!value.IsEmpty() && !value.Fields()[0].IsNull())
                    m_loaded.defaultValue.text = value.Fields()[0].AsString();
            } catch (const std::exception&) {
            }
        }
        m_loaded.charset = field(q, 6);
        m_loaded.collation = field(q, 7);
        m_loaded.comment = field(q, 8);
        const QString extra = field(q, 4);
        // A generated column's expression is no part of this dialog: changing it here would
        // turn it into a stored plain column.
        if (TTableDesignSql::IsGeneratedExtra(extra)) {
            ShowError(QStringLiteral("The column %1 is generated; change it with an ALTER TABLE statement.").arg(m_field));
            return false;
        }
        TTableDesignSql::ReadExtra(extra, m_loaded);
        m_loaded.length = TTableDesignSql::LengthOf(type);
        m_loaded.compressed = type.contains(QLatin1String("COMPRESSED"), Qt::CaseInsensitive);
        // The column's own CHECK (a JSON column's json_valid among them) is written back with it.
        try {
            TMyQuery check(m_session);
            check.SetParamCheck(false);
            check.SetSQL(TTableDesignSql::ColumnCheck(dbLit, tableLit, m_session->QuoteString(m_field)));
            check.Open();
            if (!check.IsEmpty())
                m_loaded.check = field(check, 0);
        } catch (const std::exception&) {
            // A server without column-level constraints in its catalogue has none to keep.
        }

        edName->setText(m_loaded.name);
        edDefault->setText(m_loaded.defaultValue.Shown());
        const QString typeName = TTableDesignSql::TypeNameOf(type);
        // A type the list does not offer (binary, inet6, uuid, geometry...) is offered as it
        // stands, so that the column keeps it.
        if (TTableDesignSql::Types().indexOf(typeName) < 0 && coboDataType->findText(typeName) < 0)
            coboDataType->addItem(typeName);
        coboDataType->setCurrentIndex(coboDataType->findText(typeName));
        edLenght->setText(TTableDesignSql::LengthOf(type));
        chkUnsigned->setChecked(type.contains(QLatin1String("unsigned"), Qt::CaseInsensitive));
        chkzerofill->setChecked(type.contains(QLatin1String("zerofill"), Qt::CaseInsensitive));
        edValues->setText(TTableDesignSql::ValuesText(TTableDesignSql::ParseValueList(type)));
        chkMandatory->setChecked(field(q, 2) != QLatin1String("YES"));
        chkAutoInc->setChecked(extra.contains(QLatin1String("auto_increment"), Qt::CaseInsensitive));
        coboDataTypeClick();
        // A length the box does not edit (fractional seconds, a type outside the list) is shown
        // in the closed box and kept while the type stays.
        if (!edLenght->isEnabled())
            edLenght->setText(m_loaded.length);
        if (field(q, 5) == QLatin1String("PRI")) {
            chkKey->setVisible(true);
            chkKey->setChecked(true);
            chkKey->setEnabled(false);
        }
        return true;
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
}

TDesignColumn TfrmAlterTable::Column() const
{
    TDesignColumn c = m_field.isEmpty() ? TDesignColumn() : m_loaded;
    c.name = edName->text();
    c.type = coboDataType->currentIndex() >= 0 ? coboDataType->currentText() : QString();
    c.length = edLenght->text();
    c.values = TTableDesignSql::ParseValuesText(edValues->text());
    c.isUnsigned = chkUnsigned->isChecked();
    c.zerofill = chkzerofill->isChecked();
    c.notNull = chkMandatory->isChecked();
    c.autoIncrement = chkAutoInc->isChecked();
    // An unchanged default keeps what the server reported (an expression stays one).
    const QString typed = edDefault->text();
    c.defaultValue = !m_field.isEmpty() && typed == m_loaded.defaultValue.Shown() ? m_loaded.defaultValue
                                                                                   : TColumnDefault::FromTyped(typed);
    // The box is closed for some types (timestamp, text, blob) that the server gives defaults
    // anyway: while the type stays, the column keeps the one it has.
    if (!m_field.isEmpty() && !edDefault->isEnabled() && !c.autoIncrement && c.type == m_loaded.type)
        c.defaultValue = m_loaded.defaultValue;
    // Likewise the Length box is closed for the fractional seconds of time, datetime and
    // timestamp and for the types outside the list: the column keeps its own.
    if (!m_field.isEmpty() && !edLenght->isEnabled() && c.type == m_loaded.type)
        c.length = m_loaded.length;
    if (!TTableDesignSql::IsCharacterType(c.type) && !c.type.contains(QLatin1String("blob"))
        && !c.type.contains(QLatin1String("binary")))
        c.compressed = false;
    // A renamed column's CHECK names it by its new name.
    if (!c.check.isEmpty() && c.name != m_loaded.name)
        c.check.replace(MySQLText::QuoteIdentifier(m_loaded.name), MySQLText::QuoteIdentifier(c.name));
    return c;
}

QString TfrmAlterTable::Statement() const
{
    const bool nbe = m_session && m_session->NoBackslashEscapes();
    if (m_field.isEmpty())
        return TTableDesignSql::AddColumn(m_db, m_table, Column(), cobotherFields->currentText(), nbe);
    return TTableDesignSql::ChangeColumn(m_db, m_table, m_field, Column(), nbe);
}

bool TfrmAlterTable::btnOkClick()
{
    const TDesignColumn c = Column();
    if (c.name.isEmpty() || c.type.isEmpty()) {
        ShowError(QStringLiteral("The field needs a name and a data type."));
        return false;
    }
    if (c.type == QLatin1String("varchar") && c.length.isEmpty()) {
        ShowError(QStringLiteral("The varchar field most have a size !! "));
        return false;
    }
    if (!ColumnEditors::Run(m_session, Statement(), ShowError))
        return false;
    accept();
    return true;
}
