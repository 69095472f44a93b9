/*
 * Lets the user pick or type connection settings and connects the session with them. The fields in
 * Pages are filled in layers: option defaults in the constructor, remembered field values on the
 * first show, then the stored values of the selected profile. Each tree item carries its profile's
 * stored values, which selecting and editing lay over the current fields. Accepting works on a
 * copy of the fields, asks for secrets that could not be read, and closes the dialog only when the
 * connector succeeds. Field values are remembered whichever way the dialog ends.
 */
#include "session/FormConnect.h"

#include "driver/MyConnection.h"
#include "driver/SshKeyStore.h"
#include "platform/IdeSettings.h"
#include "platform/PasswordCipher.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"
#include "session/FormAccount.h"
#include "session/ProfilePages.h"
#include "session/SessionConnector.h"
#include "session/SshKeyDialogs.h"
#include "session/SshKeyFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Item data role, on column 0, for the profile's stored values by position. Selecting and editing
// read them from here instead of going back to the store.
constexpr int ValuesRole = Qt::UserRole + 1;
constexpr int SshProfileImage = 183;
constexpr int DirectProfileImage = 184;

// RestoreFields reads and SaveFields writes under these names, so changing one loses the value a
// user had remembered there.
const QString PortValue = IdeSettings::ConnectSection + QStringLiteral("edPort.Value");
const QString CharsetValue = IdeSettings::ConnectSection + QStringLiteral("coboCharset.ItemIndex");
const QString DatabaseValue = IdeSettings::ConnectSection + QStringLiteral("cobodb.Text");
const QString EditorCharsetValue = IdeSettings::ConnectSection + QStringLiteral("coboEditorCharset.ItemIndex");
const QString HostValue = IdeSettings::ConnectSection + QStringLiteral("cobohost.Text");
const QString LoginValue = IdeSettings::ConnectSection + QStringLiteral("edLogin.Text");
const QString PHPUrlValue = IdeSettings::ConnectSection + QStringLiteral("edPHPUrl.Text");

// Shows the wait cursor for the length of a scope. Override cursors form a stack, so each set
// needs exactly one restore, which is why the class cannot be copied.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

const QString TformConnect::LastProfileValue = IdeSettings::ConnectSection + QStringLiteral("dxtrAccounts.Profile");

TformConnect::TformConnect(TMyConnection* session, TSessionConnector* connector, QWidget* parent)
    : QDialog(parent), FSession(session), FConnector(connector)
{
    setObjectName(QStringLiteral("formConnect"));
    setWindowTitle(QStringLiteral("Connection Manager"));
    // Cancel is the default button, so pressing Enter by habit does not confirm a deletion.
    Confirm = [this](const QString& question) {
        return QMessageBox::question(this, windowTitle(), question, QMessageBox::Ok | QMessageBox::Cancel,
                                     QMessageBox::Cancel) == QMessageBox::Ok;
    };
    // The text is written even when the user cancels, so callers must look at the result before
    // using it.
    AskSecret = [this](const QString& prompt, QString* secret) {
        bool ok = false;
        *secret = QInputDialog::getText(this, windowTitle(), prompt, QLineEdit::Password, QString(), &ok);
        return ok;
    };

    auto* v = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    lblAppName = new QLabel(this);
    lblAppName->setObjectName(QStringLiteral("lblAppName"));
    QFont big = lblAppName->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    lblAppName->setFont(big);
    lblVer = new QLabel(this);
    lblVer->setObjectName(QStringLiteral("lblVer"));
    header->addWidget(lblAppName);
    header->addWidget(lblVer);
    header->addStretch(1);
    v->addLayout(header);

    auto* body = new QHBoxLayout;
    auto* accounts = new QGroupBox(QStringLiteral("Accounts"), this);
    auto* av = new QVBoxLayout(accounts);
    auto* tools = new QHBoxLayout;
    auto tool = [&](const char* name, const QString& text) {
        auto* b = new QToolButton(accounts);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        tools->addWidget(b);
        return b;
    };
    spbuAddAcount = tool("spbuAddAcount", QStringLiteral("Add"));
    spbuEditAcount = tool("spbuEditAcount", QStringLiteral("Edit"));
    spbuDelAcount = tool("spbuDelAcount", QStringLiteral("Delete"));
    tools->addStretch(1);
    av->addLayout(tools);
    dxtrAccounts = new QTreeWidget(accounts);
    dxtrAccounts->setObjectName(QStringLiteral("dxtrAccounts"));
    dxtrAccounts->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Login"), QStringLiteral("Database"),
                                   QStringLiteral("Server")});
    dxtrAccounts->setRootIsDecorated(false);
    // Rows keep the order in which GetProfileNames lists the profiles.
    dxtrAccounts->setSortingEnabled(false);
    dxtrAccounts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxtrAccounts->setMinimumWidth(380);
    av->addWidget(dxtrAccounts);
    body->addWidget(accounts, 1);
    Pages = new TProfilePages(TProfilePages::ManagerPages, this);
    body->addWidget(Pages, 1);
    v->addLayout(body, 1);
    lblSecretProblem = new QLabel(this);
    lblSecretProblem->setObjectName(QStringLiteral("lblSecretProblem"));
    lblSecretProblem->setWordWrap(true);
    lblSecretProblem->setStyleSheet(QStringLiteral("color: #b00000;"));
    lblSecretProblem->hide();
    v->addWidget(lblSecretProblem);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnAccept = new QPushButton(QStringLiteral("&Ok"), this);
    btnAccept->setObjectName(QStringLiteral("btnAccept"));
    // Enter anywhere in the dialog is "&Ok": the same path, through the tunnel when there is one.
    btnAccept->setDefault(true);
    btnAccept->setAutoDefault(true);
    btnClose = new QPushButton(QStringLiteral("&Cancel"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // Push buttons in a dialog are auto-default and take over Enter when focused; switching that
    // off here leaves Enter with "&Ok".
    btnClose->setAutoDefault(false);
    buttons->addWidget(btnAccept);
    buttons->addWidget(btnClose);
    v->addLayout(buttons);

    connect(btnAccept, &QPushButton::clicked, this, [this] { btnAcceptClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(spbuAddAcount, &QToolButton::clicked, this, [this] { spbuAddAcountClick(); });
    connect(spbuEditAcount, &QToolButton::clicked, this, [this] { spbuEditAcountClick(); });
    connect(spbuDelAcount, &QToolButton::clicked, this, [this] { spbuDelAcountClick(); });
    // Reacts to a change of the current item, so moving through the list with the keyboard fills
    // the fields just as a click does.
    connect(dxtrAccounts, &QTreeWidget::currentItemChanged, this, [this] { dxtrAccountsClick(); });
    connect(dxtrAccounts, &QTreeWidget::itemDoubleClicked, this, [this] { btnAcceptClick(); });
    connect(Pages->spaddkey, &QToolButton::clicked, this, [this] { spaddkeyClick(); });
    connect(Pages->spgenkey, &QToolButton::clicked, this, [this] { spgenkeyClick(); });
    connect(Pages->spdeletekey, &QToolButton::clicked, this, [this] { spdeletekeyClick(); });

    // Comes last because it writes to the widgets built above. The signals are already connected
    // by then, which is why it blocks those of the tree while filling it.
    FormCreate();
    resize(980, 560);
}

TformConnect::~TformConnect() = default;

void TformConnect::ShowProductLabels()
{
    lblAppName->setText(QStringLiteral("Tessaly for MySQL"));
    lblVer->setText(QStringLiteral("6.0"));
}

void TformConnect::FormCreate()
{
    ShowProductLabels();
    if (ReadUserBool(opt::SavePassWord, false, OptionsKey))
        Pages->edPassword->setText(DecryptPassword(ReadUserString(opt::DefaultPassword, QString(), OptionsKey)));
    if (ReadUserBool(opt::DefaultHostOption, false, OptionsKey))
        Pages->cobohost->setEditText(ReadUserString(opt::DefaultDatabaseHost, QString(), OptionsKey));
    bool ok = false;
    // Falls back to the port already shown when nothing is stored. Text that is not a number, such
    // as "abc", clears ok and leaves the spin box alone.
    const int port = ReadUserString(opt::DefaultDataBasePort, QString::number(Pages->edPort->value()), OptionsKey).toInt(&ok);
    if (ok)
        Pages->edPort->setValue(port);
    Pages->chkAlldb->setChecked(ReadUserBool(opt::ShowAllDatabases, false, OptionsKey));
    {
        // Keeps a change of the current item from running dxtrAccountsClick over the defaults just
        // set. Profile values come later, from RestoreFields.
        const QSignalBlocker block(dxtrAccounts);
        FillAccounts();
    }
    FillKeys();
}

void TformConnect::FillKeys()
{
    Pages->SetKeyNames(TSshKeyStore(SshKeyFolder()).GetKeyNames());
}

void TformConnect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs on the first show only; when the dialog is shown again, what the user typed stays.
    if (!FRestored) {
        FRestored = true;
        RestoreFields();
    }
}

void TformConnect::RestoreFields()
{
    IdeSettings settings;
    // Each value is restored only if it was saved before, so a missing one leaves the default from
    // FormCreate in place.
    if (settings.contains(PortValue))
        Pages->edPort->setValue(settings.readInteger(PortValue, Pages->edPort->value()));
    if (settings.contains(CharsetValue))
        Pages->coboCharset->setCurrentIndex(settings.readInteger(CharsetValue, 0));
    if (settings.contains(DatabaseValue))
        Pages->cobodb->setEditText(settings.readString(DatabaseValue));
    if (settings.contains(EditorCharsetValue))
        Pages->coboEditorCharset->setCurrentIndex(settings.readInteger(EditorCharsetValue, 0));
    if (settings.contains(HostValue))
        Pages->cobohost->setEditText(settings.readString(HostValue));
    if (settings.contains(LoginValue))
        Pages->edLogin->setText(settings.readString(LoginValue));
    if (settings.contains(PHPUrlValue))
        Pages->edPHPUrl->setText(settings.readString(PHPUrlValue));
    // The profile used last (or the only one) comes up selected, its fields filled.
    QString last = settings.readString(LastProfileValue);
    const QStringList names = GetProfileNames(AccountsKey, QString());
    // An empty or vanished name falls back to the first profile. With "dev" and "test" stored and
    // "prod" remembered, "dev" comes up selected.
    if (!names.contains(last, Qt::CaseInsensitive) && !names.isEmpty())
        last = names.first();
    // Must follow the single fields above, because the stored profile values are meant to win over
    // them.
    if (!last.isEmpty())
        SelectProfile(last);
}

void TformConnect::SaveFields()
{
    IdeSettings settings;
    settings.writeInteger(PortValue, Pages->edPort->value());
    settings.writeInteger(CharsetValue, Pages->coboCharset->currentIndex());
    settings.writeString(DatabaseValue, Pages->cobodb->currentText());
    settings.writeInteger(EditorCharsetValue, Pages->coboEditorCharset->currentIndex());
    settings.writeString(HostValue, Pages->cobohost->currentText());
    settings.writeString(LoginValue, Pages->edLogin->text());
    settings.writeString(PHPUrlValue, Pages->edPHPUrl->text());
    // Without a selection the name remembered earlier is kept, not blanked.
    if (!CurrentProfileName().isEmpty())
        settings.writeString(LastProfileValue, CurrentProfileName());
    settings.save();
}

// Accepting, cancelling and closing the window all end here in QDialog, so the fields are
// remembered even when no connection was made. The password is not among them.
void TformConnect::done(int result)
{
    SaveFields();
    QDialog::done(result);
}

void TformConnect::FillAccounts()
{
    // Taken before clear(), which destroys the items and the selection with them.
    const QString current = CurrentProfileName();
    dxtrAccounts->clear();
    for (const QString& name : GetProfileNames(AccountsKey, QString())) {
        const QStringList values = ReadProfileValues(AccountsKey + QLatin1Char('\\') + name, QString());
        // A profile may hold fewer values than the current layout; a missing position reads as
        // empty text instead of running past the end of the list.
        auto at = [&values](int i) { return i < values.size() ? values.at(i) : QString(); };
        auto* item = new QTreeWidgetItem(dxtrAccounts, {name, at(0), at(4), at(2)});
        item->setData(0, ValuesRole, values);
        // Position 6 is the SSH switch. A profile with just five values has none and counts as a
        // direct connection.
        const bool ssh = values.size() > 6 && profile::TextBool(values.at(6));
        item->setData(0, Qt::UserRole, ssh ? SshProfileImage : DirectProfileImage);
        item->setToolTip(0, ssh ? QStringLiteral("Through the SSH tunnel") : QString());
        // The values must be on the item by now: making it current emits currentItemChanged, and
        // dxtrAccountsClick returns early without them. Unless signals are blocked, this also
        // refills the fields from the freshly read values.
        if (name == current)
            dxtrAccounts->setCurrentItem(item);
    }
    for (int c = 0; c < 4; ++c)
        dxtrAccounts->resizeColumnToContents(c);
}

QString TformConnect::CurrentProfileName() const
{
    const QTreeWidgetItem* item = dxtrAccounts->currentItem();
    return item ? item->text(0) : QString();
}

bool TformConnect::SelectProfile(const QString& name)
{
    for (int i = 0; i < dxtrAccounts->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = dxtrAccounts->topLevelItem(i);
        if (item->text(0).compare(name, Qt::CaseInsensitive) == 0) {
            dxtrAccounts->setCurrentItem(item);
            // Called directly because setCurrentItem emits no signal when the item is already
            // current. When the item does change, the handler runs twice with the same stored
            // values.
            dxtrAccountsClick();
            return true;
        }
    }
    return false;
}

void TformConnect::dxtrAccountsClick()
{
    const QTreeWidgetItem* item = dxtrAccounts->currentItem();
    if (!item || !item->data(0, ValuesRole).isValid())
        return;
    // Starts from the fields on screen, since ApplyStoredValues leaves alone what a shorter
    // profile does not store.
    TConnectionProfile p = Pages->Profile();
    profile::ApplyStoredValues(item->data(0, ValuesRole).toStringList(), p);
    Pages->SetProfile(p);
    const QString problem = profile::UnreadSecretsMessage(item->text(0), p);
    // The text is set even when empty, so the warning of the profile selected before disappears.
    // btnAcceptClick reuses this label in its prompt.
    lblSecretProblem->setText(problem);
    lblSecretProblem->setVisible(!problem.isEmpty());
    // Position 1 is the database password. The hint goes away again when a profile without that
    // problem is selected.
    Pages->edPassword->setPlaceholderText(p.UnreadSecrets.contains(profile::ValueNames().at(1))
                                              ? QStringLiteral("could not be read: type it")
                                              : QString());
}

bool TformConnect::btnAcceptClick()
{
    // A copy of the fields: secrets typed below go into this connection attempt and are not put
    // back into the fields or saved here.
    TConnectionProfile p = Pages->Profile();
    // A stored secret that could not be read is asked for, never sent empty.
    for (const auto& [name, caption] : profile::SecretsToAsk(p)) {
        QString typed;
        const QString prompt = QStringLiteral("%1\n\nThe %2 for this connection:").arg(lblSecretProblem->text(), caption);
        // Cancelling, an empty answer or an unset AskSecret stops the attempt and leaves the
        // dialog open, before anything has been sent.
        if (!AskSecret || !AskSecret(prompt, &typed) || typed.isEmpty())
            return false;
        if (name == profile::ValueNames().at(1))
            p.Password = typed;
        else if (name == QLatin1String("SSH Password"))
            p.SSHPassword = typed;
        else if (name == QLatin1String("PHP Proxy password"))
            p.ProxyPassword = typed;
        else
            p.PHPSecret = typed;
    }
    // Runs after the secrets are complete and before the connection is opened, so the callback
    // sees the settings that will be used.
    if (BeforeConnect)
        BeforeConnect(p, TSessionConnector::DatabaseFilterFor(p, *FSession));
    bool connected = false;
    {
        // The inner scope restores the normal cursor before the dialog closes or goes back to the
        // user.
        BusyCursor busy;
        connected = FConnector->Connect(p);
    }
    if (!connected)
        return false;
    // Stored only after a successful connection; FormCreate offers this port the next time the
    // dialog is built.
    WriteUserString(opt::DefaultDataBasePort, QString::number(Pages->edPort->value()), OptionsKey);
    accept();
    return true;
}

// Opens the profile editor filled from the manager's fields. With edit set there must be a current
// item carrying stored values, as spbuEditAcountClick checks, because the item is used here
// without a test.
void TformConnect::OpenAccountEditor(bool edit)
{
    TformAccount editor(this);
    editor.Pages->SetKeyNames(TSshKeyStore(SshKeyFolder()).GetKeyNames());
    TConnectionProfile p = Pages->Profile();
    if (edit) {
        const QTreeWidgetItem* item = dxtrAccounts->currentItem();
        editor.Pages->edConectName->setText(item->text(0));
        // The stored values replace what the fields show, so an edit starts from the saved profile
        // and not from changes typed in the manager.
        profile::ApplyStoredValues(item->data(0, ValuesRole).toStringList(), p);
    } else {
        // A new profile starts from the fields, not from another profile's unread secrets.
        p.UnreadSecrets.clear();
        p.SecretError.clear();
        // A URL left in the fields while the PHP tunnel is off does not pass into the new profile.
        if (!p.UsePHP)
            p.PHPUrl.clear();
    }
    editor.Pages->SetProfile(p);
    // The charset, format and encoding lists are taken over by position (the Japanese entry of
    // the font charsets reads differently in the two dialogs).
    const auto byPosition = [](QComboBox* from, QComboBox* to, const QString& text) {
        // Finds the text in the manager's list and selects the same index in the editor's, so both
        // lists must keep the same order. A text at index 3 selects entry 3; an unknown one gives
        // -1 and selects the first entry.
        const int index = ComboIndexOfText(from, text);
        to->setCurrentIndex(index >= 0 ? index : 0);
    };
    // Must follow SetProfile, so that the choice by position has the last word over the one by
    // text.
    byPosition(Pages->coboCharset, editor.Pages->coboCharset, p.ClientCharset);
    byPosition(Pages->coboEditorCharset, editor.Pages->coboEditorCharset, p.FontCharset);
    byPosition(Pages->coboFormat, editor.Pages->coboFormat, p.FontFormat);
    byPosition(Pages->coboEncoding, editor.Pages->coboEncoding, p.FontEncoding);
    editor.setDWinStatus(edit);
    editor.exec();
    // Runs whatever the editor returned. The previously selected profile is selected again and its
    // stored values are laid over the manager's fields; a newly added profile appears in the list
    // but is not selected.
    FillAccounts();
}

void TformConnect::spbuAddAcountClick()
{
    OpenAccountEditor(false);
}

void TformConnect::spbuEditAcountClick()
{
    const QTreeWidgetItem* item = dxtrAccounts->currentItem();
    if (!item || !item->data(0, ValuesRole).isValid())
        return;
    OpenAccountEditor(true);
}

void TformConnect::spbuDelAcountClick()
{
    const QString name = CurrentProfileName();
    if (name.isEmpty())
        return;
    // An unset Confirm counts as consent, whereas an unset AskSecret counts as a cancel.
    if (Confirm && !Confirm(QStringLiteral("Do you want to delete the connection profile %1?").arg(name)))
        return;
    if (DeleteProfile(name))
        FillAccounts();
}

void TformConnect::spaddkeyClick()
{
    TSshKeyStore store(SshKeyFolder());
    if (RunGenerateKeyDialog(this, store, Pages->edSSHServer->text()))
        FillKeys();
}

void TformConnect::spgenkeyClick()
{
    TSshKeyStore store(SshKeyFolder());
    RunImportKeyDialog(this, store);
    // Refills whatever the dialog's outcome, since its result is not looked at.
    FillKeys();
}

void TformConnect::spdeletekeyClick()
{
    TSshKeyStore store(SshKeyFolder());
    if (DeleteStoredKey(this, store, Pages->coboKeys->currentText().trimmed())) {
        // The key box is editable, so its text is cleared explicitly; otherwise the name of the
        // deleted key could stay in the fields.
        Pages->coboKeys->setEditText(QString());
        FillKeys();
    }
}
