/*
 * Builds the dialog that creates a trigger or edits an existing one, and runs the resulting
 * statements on the session it was given. The setters store a database, table and name and select
 * them in the combos; edit mode then reads the trigger by the stored database and name, so those
 * two must be set before setDEditTgr(true). Definition gathers the controls and the loaded state
 * into one value, used both by the source preview and by Apply. After a successful Apply the
 * trigger is read back through setDEditTgr, so a new trigger becomes an edited one in the same
 * dialog.
 */
#include "designers/FormTrgMgr.h"

#include "designers/CatalogueLists.h"
#include "designers/TableWindowSql.h"
#include "driver/DriverErrors.h"
#include "driver/Field.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "editor/FrameecSQL.h"
#include "session/DialogButtons.h"
#include "session/ErrorReport.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

// Builds the controls first and connects them afterwards; fillDatabases comes last because it
// needs both combos and ends by filling the table list. A null session is accepted by the list and
// load steps, which test for it.
TformTrgMgr::TformTrgMgr(TMyConnection* session, QWidget* parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("formTrgMgr"));
    setWindowTitle(QStringLiteral("Trigger manager"));
    // Default way to show a message. It is a public member called at the time of each error, so a
    // caller can replace it after construction.
    ShowError = [](const QString& m) { ShowErrorReport(m); };
    auto* layout = new QVBoxLayout(this);
    pacoTrg = new QTabWidget(this);
    pacoTrg->setObjectName(QStringLiteral("pacoTrg"));
    layout->addWidget(pacoTrg);

    auto* general = new QWidget(pacoTrg);
    auto* gl = new QHBoxLayout(general);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("SQL"), general));
    fraWhere = new TframeecSQL(general);
    fraWhere->setObjectName(QStringLiteral("fraWhere"));
    left->addWidget(fraWhere);
    gl->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    auto* info = new QGroupBox(QStringLiteral("Trigger Info"), general);
    auto* fi = new QFormLayout(info);
    edName = new QLineEdit(info);
    edName->setObjectName(QStringLiteral("edName"));
    cobotrgtime = new QComboBox(info);
    cobotrgtime->setObjectName(QStringLiteral("cobotrgtime"));
    cobotrgtime->addItems({QStringLiteral("BEFORE"), QStringLiteral("AFTER")});
    cobotrgEvent = new QComboBox(info);
    cobotrgEvent->setObjectName(QStringLiteral("cobotrgEvent"));
    cobotrgEvent->addItems({QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE")});
    fi->addRow(QStringLiteral("Name"), edName);
    fi->addRow(QStringLiteral("Trigger Time"), cobotrgtime);
    fi->addRow(QStringLiteral("Trigger Event"), cobotrgEvent);
    right->addWidget(info);
    auto* dbo = new QGroupBox(QStringLiteral("Database options"), general);
    auto* fd = new QFormLayout(dbo);
    cobodb = new QComboBox(dbo);
    cobodb->setObjectName(QStringLiteral("cobodb"));
    cobodb->setEditable(true);
    coboTable = new QComboBox(dbo);
    coboTable->setObjectName(QStringLiteral("coboTable"));
    coboTable->setEditable(true);
    fd->addRow(QStringLiteral("Database"), cobodb);
    fd->addRow(QStringLiteral("Table"), coboTable);
    right->addWidget(dbo);
    right->addStretch();
    gl->addLayout(right);
    pacoTrg->addTab(general, QStringLiteral("&General"));

    fraSQL = new TframeecSQL(pacoTrg);
    fraSQL->setObjectName(QStringLiteral("fraSQL"));
    fraSQL->SynecSQL->setReadOnly(true);
    fraSQL->SynecSQL->setWrapMode(QsciScintilla::WrapWord);
    pacoTrg->addTab(fraSQL, QStringLiteral("&Source"));

    btnOk = DialogButtons::Button(this, QStringLiteral("btnOk"), QStringLiteral("&Ok"));
    btnCancel = DialogButtons::Button(this, QStringLiteral("btnCancel"), QStringLiteral("&Close"));
    layout->addLayout(DialogButtons::Row({btnOk, btnCancel}));
    resize(760, 480);

    connect(btnOk, &QPushButton::clicked, this, [this] { Apply(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // In edit mode the database text is set from the trigger just read, and refilling the tables
    // then would clear the table combo for nothing, so m_edit suppresses it.
    connect(cobodb, &QComboBox::currentTextChanged, this, [this] {
        if (!m_edit)
            fillTables();
    });
    // The source page is generated anew on each visit, so it follows the current controls. Both
    // flags of Create are false here, whereas Apply passes its replace and edit flags, so the text
    // for an edited trigger can differ from the statement sent.
    connect(pacoTrg, &QTabWidget::currentChanged, this, [this](int index) {
        if (pacoTrg->widget(index) != fraSQL)
            return;
        // The lock is lifted just for this write and put back, which keeps the user from typing
        // into the preview.
        fraSQL->SynecSQL->setReadOnly(false);
        fraSQL->SynecSQL->SetText(TTriggerSql::Create(Definition(), false, false), false);
        fraSQL->SynecSQL->setReadOnly(true);
    });
    // Timing, event and body are what can still change in edit mode, where loading leaves the
    // button disabled; a change to one of them enables it again.
    auto changed = [this] { btnOk->setEnabled(true); };
    connect(cobotrgtime, &QComboBox::currentTextChanged, this, changed);
    connect(cobotrgEvent, &QComboBox::currentTextChanged, this, changed);
    connect(fraWhere->SynecSQL, &QsciScintilla::textChanged, this, changed);
    fillDatabases();
}

// Reloads the database list and selects m_db, or the session's current database when m_db is
// empty. A name missing from the list is still shown as typed text: with the list "a", "b" and
// m_db "c", index 0 is selected first and the text is then overwritten with "c".
void TformTrgMgr::fillDatabases()
{
    // Without the blocker, clearing, filling and selecting would each fire currentTextChanged and
    // query the tables again; the one call at the end replaces them.
    const QSignalBlocker block(cobodb);
    cobodb->clear();
    cobodb->addItems(CatalogueLists::FirstColumn(m_session, QStringLiteral("SHOW DATABASES")));
    const QString want = m_db.isEmpty() && m_session ? m_session->Database() : m_db;
    const int at = cobodb->findText(want);
    cobodb->setCurrentIndex(at >= 0 ? at : 0);
    if (at < 0 && !want.isEmpty())
        cobodb->setEditText(want);
    fillTables();
}

// Reloads the tables of the database shown, which may be typed text rather than a list entry. The
// list is cleared before the early return, so tables of a previous database do not linger.
void TformTrgMgr::fillTables()
{
    coboTable->clear();
    if (!m_session || cobodb->currentText().isEmpty())
        return;
    coboTable->addItems(CatalogueLists::TableNames(m_session, cobodb->currentText()));
    // A table asked for and not found (dropped meanwhile) selects none, never another one.
    if (!m_table.isEmpty())
        coboTable->setCurrentIndex(coboTable->findText(m_table));
}

void TformTrgMgr::setDdb(const QString& db)
{
    m_db = db;
    fillDatabases();
}

// Selects the table in the list already loaded. Setting the database later refills that list, and
// fillTables then selects m_table again, so the two setters work in either order.
void TformTrgMgr::setDTable(const QString& table)
{
    m_table = table;
    if (!table.isEmpty())
        coboTable->setCurrentIndex(coboTable->findText(table));
}

// Turning the mode on reads the trigger's columns by position, so the order of the columns in
// ReadTrigger is part of the contract. The fields are locked only at the end, after both queries
// have succeeded.
void TformTrgMgr::setDEditTgr(bool on)
{
    // Must be set before the controls are filled, because the handler of cobodb checks it.
    m_edit = on;
    setWindowTitle(QStringLiteral("Trigger [") + m_db + QLatin1Char('.') + m_name + QLatin1Char(']'));
    if (!on || !m_session)
        return;
    try {
        TMyQuery q(m_session);
        q.SetParamCheck(false);
        q.SetSQL(TTriggerSql::ReadTrigger(m_session->QuoteString(m_db), m_session->QuoteString(m_name)));
        q.Open();
        if (q.IsEmpty()) {
            ShowError(QStringLiteral("Trigger %1.%2 not found.").arg(m_db, m_name));
            return;
        }
        cobodb->setEditText(q.Fields()[0].AsString());
        edName->setText(q.Fields()[1].AsString());
        cobotrgEvent->setCurrentText(q.Fields()[2].AsString());
        coboTable->setEditText(q.Fields()[3].AsString());
        // The neighbour query below takes the table from m_table, so it has to hold the trigger's
        // real table by now.
        m_table = q.Fields()[3].AsString();
        fraWhere->SynecSQL->SetText(q.Fields()[4].AsString(), false);
        cobotrgtime->setCurrentText(q.Fields()[5].AsString());
        m_definer = TTriggerSql::QuoteDefiner(q.Fields()[6].AsString());
        m_loadedTiming = q.Fields()[5].AsString();
        m_loadedEvent = q.Fields()[2].AsString();
        m_sqlMode = q.Fields()[8].AsString();
        // Its place among the triggers of the same event, kept when it is replaced.
        const int order = q.Fields()[7].AsInteger();
        // Emptied first because this method also runs after Apply, when the trigger may have new
        // neighbours or none.
        m_follows.clear();
        m_precedes.clear();
        TMyQuery n(m_session);
        n.SetParamCheck(false);
        n.SetSQL(TTriggerSql::Neighbours(m_session->QuoteString(m_db), m_session->QuoteString(m_table),
                                         m_session->QuoteString(m_loadedTiming), m_session->QuoteString(m_loadedEvent),
                                         order));
        n.Open();
        // A lower position goes to m_follows, any other to m_precedes. For a trigger at position 2
        // with neighbours at 1 and 3, the first is stored in m_follows and the second in
        // m_precedes.
        for (n.First(); !n.Eof(); n.Next())
            (n.Fields()[1].AsInteger() < order ? m_follows : m_precedes) = n.Fields()[0].AsString();
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    cobodb->setEnabled(false);
    coboTable->setEnabled(false);
    edName->setEnabled(false);
    // Filling the controls above has fired the change handlers and enabled the button, so it is
    // disabled after them.
    btnOk->setEnabled(false);
}

TTriggerDef TformTrgMgr::Definition() const
{
    TTriggerDef def;
    def.database = cobodb->currentText();
    def.name = edName->text();
    def.timing = cobotrgtime->currentText();
    def.event = cobotrgEvent->currentText();
    def.table = coboTable->currentText();
    def.body = fraWhere->SynecSQL->Text();
    def.definer = m_definer;
    // Neighbours are valid only for the timing and event they were read for: a trigger loaded as
    // BEFORE INSERT and changed to AFTER INSERT carries no position. One anchor is enough, so
    // precedes is filled only when there is no trigger to follow.
    if (m_edit && def.timing == m_loadedTiming && def.event == m_loadedEvent) {
        def.follows = m_follows;
        def.precedes = m_follows.isEmpty() ? m_precedes : QString();
    }
    return def;
}

bool TformTrgMgr::Apply()
{
    const TTriggerDef def = Definition();
    if (const QString refusal = TTriggerSql::Check(def); !refusal.isEmpty()) {
        ShowError(refusal);
        return false;
    }
    if (!m_session || !m_session->Connected())
        return false;
    // A failure is shown here, once: the session's own error handler waits meanwhile.
    struct HandlerPause {
        TMyConnection* session;
        TMyErrorEvent saved;
        ~HandlerPause() { session->OnError = std::move(saved); }
    } pause{m_session, std::exchange(m_session->OnError, TMyErrorEvent())};
    // On MariaDB a trigger is replaced in one statement: a rejected body leaves the old one.
    const bool replace = m_edit && m_session->ServerVersion().contains(QLatin1String("MariaDB"), Qt::CaseInsensitive);
    try {
        // Without a replacing statement the old trigger has to go first, since its name must be
        // free for the CREATE.
        if (m_edit && !replace) {
            m_session->ExecSQL(QStringLiteral("DROP TRIGGER ") + TTableWindowSql::QualifiedName(def.database, def.name));
        }
        // A trigger being replaced is made again under the SQL mode it was made with (its body
        // may rely on PIPES_AS_CONCAT, ANSI_QUOTES...); the session's own mode comes back after.
        QString sessionMode;
        // Tests for null, not for empty: an empty SQL mode is a valid mode and is applied too,
        // while a new trigger has a null one and uses the session's mode.
        const bool ownMode = m_edit && !m_sqlMode.isNull();
        if (ownMode) {
            TMyQuery mode(m_session);
            mode.SetParamCheck(false);
            mode.SetSQL(QStringLiteral("SELECT @@SESSION.sql_mode"));
            mode.Open();
            sessionMode = mode.Fields()[0].AsString();
            m_session->ExecSQL(QStringLiteral("SET SESSION sql_mode = ") + m_session->QuoteString(m_sqlMode));
        }
        const auto restoreMode = [&] {
            if (ownMode)
                m_session->ExecSQL(QStringLiteral("SET SESSION sql_mode = ") + m_session->QuoteString(sessionMode));
        };
        try {
            try {
                m_session->ExecSQL(TTriggerSql::Create(def, replace, m_edit));
            } catch (const EMyError& e) {
                // Without the right to name another definer the trigger is made for this user.
                if (!m_edit || def.definer.isEmpty() || e.ErrorCode() != 1227)
                    throw;
                m_session->ExecSQL(TTriggerSql::Create(def, replace, false));
            }
        } catch (...) {
            // A second failure while restoring the mode is swallowed so that the rethrow below
            // still carries the error that stopped the CREATE.
            try {
                restoreMode();
            } catch (const std::exception&) {
            }
            throw;
        }
        restoreMode();
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    // setDEditTgr looks the trigger up by these two members, so they must be updated before the
    // call.
    m_db = def.database;
    m_name = def.name;
    // Read back: the dialog goes on as the editor of the trigger as the server now holds it.
    setDEditTgr(true);
    // Reading back can return early on an error, before it disables the button; this covers that
    // case as well.
    btnOk->setEnabled(false);
    return true;
}
