/*
 * Builds the tabbed editor for one connection profile and copies values between its widgets and a
 * TConnectionProfile. The constructor creates all five pages, after which SetProfile() fills the
 * widgets and Profile() reads them back. The mode decides which widgets exist: ManagerPages has
 * editable server and database lists and the key buttons, AccountPages has plain edits and a name
 * field. The state of secrets that could not be read has no widget; it is held in two members
 * between SetProfile() and Profile().
 */
#include "session/ProfilePages.h"

#include <iterator>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns the widget with its own type, so a control can be created, named and assigned in one
// expression. The object name is what findChild() and style sheets look up.
template <typename T>
T* named(T* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Only the display is masked; text() still returns the real characters, which Profile() relies on.
QLineEdit* masked(QLineEdit* e)
{
    e->setEchoMode(QLineEdit::Password);
    return e;
}

QSpinBox* spin(const char* name, int min, int max, int value)
{
    auto* s = named(new QSpinBox, name);
    // The range has to come before the value. A new QSpinBox allows 0 to 99, so setting 3306 first
    // would leave 99.
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

// The box is not editable, so the user can choose only from the items, and the first one is
// selected at the start.
QComboBox* fixedList(const char* name, const QStringList& items)
{
    auto* c = named(new QComboBox, name);
    c->addItems(items);
    return c;
}

/// A file-name edit: the line edit with a browse button beside it.
QWidget* withBrowse(QLineEdit* edit, const QString& title)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(edit);
    auto* browse = new QToolButton;
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(title);
    row->addWidget(browse);
    // The edit is the context object, so the connection ends when it is destroyed and the captured
    // pointer is not used afterwards. Cancelling the file dialog returns an empty name, which
    // leaves the old text in place.
    QObject::connect(browse, &QToolButton::clicked, edit, [edit, title] {
        const QString file = QFileDialog::getOpenFileName(edit, title, edit->text());
        if (!file.isEmpty())
            edit->setText(file);
    });
    return box;
}

// The stretch below the group takes the spare height, so the group stays at the top of the tab.
QWidget* page(QGroupBox* group)
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->addWidget(group);
    v->addStretch(1);
    return w;
}

// An editable box takes any text as it is. A fixed list needs a matching item, compared without
// regard to case: "UTF8" selects "utf8", and Profile() then returns the list's spelling. Without a
// match the index is -1, which means nothing is selected.
void setComboText(QComboBox* combo, const QString& text)
{
    if (combo->isEditable()) {
        combo->setEditText(text);
        return;
    }
    combo->setCurrentIndex(ComboIndexOfText(combo, text));
}

// Turns stored number text into a value for a spin box; SetProfile() uses it for the timeout as
// well as the ports. Text that is empty or not a whole number gives the default. A number out of
// range passes through, and the spin box limits it: "70000" for the SSH port ends as 65535.
int portOf(const QString& text, int def)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : def;
}

} // namespace

// Compares whole item texts, ignoring case, and returns the first match or -1. The default
// QComboBox::findText() is case-sensitive, so the two cannot be swapped freely.
int ComboIndexOfText(const QComboBox* combo, const QString& text)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The list is built on the first call and then shared, so the returned reference stays valid for
// later callers.
const QStringList& TProfilePages::ClientCharsets()
{
    static const QStringList list = {
        "default", "big5", "dec8", "cp850", "hp8", "koi8r", "latin1", "latin2", "swe7", "ascii",
        "ujis", "sjis", "hebrew", "tis620", "euckr", "koi8u", "gb2312", "greek", "cp1250", "gbk",
        "latin5", "armscii8", "utf8", "ucs2", "cp866", "keybcs2", "macce", "macroman", "cp852",
        "latin7", "cp1251", "cp1256", "cp1257", "binary", "geostd8", "cp932", "eucjpms"};
    return list;
}

// Returned by value and built on each call because the SHIFTJI label depends on the mode. A shared
// static list would keep the label of whichever mode asked first.
QStringList TProfilePages::FontCharsets(Mode mode)
{
    return {"default", "Western", "Russian", "Hebrew", "Arabic", "Greek", "Turkish", "Baltic",
            "Central Europe", "Vietnamese", "JOHAB", "THAI", "GB2312", "CHINESEBIG5",
            mode == ManagerPages ? QStringLiteral("SHIFTJI  (Japanese shift-JIS characters)")
                                 : QStringLiteral("SHIFTJI"),
            "HANGEUL", "MAC", "OEM", "Symbol"};
}

const QStringList& TProfilePages::FontFormats()
{
    static const QStringList list = {"Default", "Windows (CR/NL)", "Unix (CR)", "Macintosh (NL)"};
    return list;
}

// The order matters: BuildAdvancedPage() pairs these names by index with its array of
// descriptions. Insert or move an entry in both places.
const QStringList& TProfilePages::FontEncodings()
{
    static const QStringList list = {"ANSI", "Unicode", "Swapped Unicode", "UTF-8"};
    return list;
}

// FMode is set in the initializer list because the page builders called below read it. The order
// of the addTab() calls is the order of the tabs.
TProfilePages::TProfilePages(Mode mode, QWidget* parent)
    : QTabWidget(parent), FMode(mode)
{
    setObjectName(QStringLiteral("PageControl"));
    addTab(BuildConnectionPage(),
           mode == ManagerPages ? QStringLiteral("Connection") : QStringLiteral("&General information"));
    addTab(BuildSshPage(), mode == ManagerPages ? QStringLiteral("SSH tunnel") : QStringLiteral("&SSH tunnel"));
    addTab(BuildPhpPage(), QStringLiteral("PHP tunnel"));
    addTab(BuildSslPage(), QStringLiteral("SSL"));
    addTab(BuildAdvancedPage(), QStringLiteral("Advanced"));
}

QWidget* TProfilePages::BuildConnectionPage()
{
    auto* group = new QGroupBox(QStringLiteral("Account"));
    auto* form = new QFormLayout(group);
    if (FMode == AccountPages) {
        // Profile() does not read this field and SetProfile() does not fill it, so code using
        // AccountPages has to handle the name separately.
        edConectName = named(new QLineEdit, "edConectName");
        form->addRow(QStringLiteral("Name"), edConectName);
    }
    edLogin = named(new QLineEdit, "edLogin");
    edPassword = masked(named(new QLineEdit, "edPassword"));
    form->addRow(QStringLiteral("Login"), edLogin);
    form->addRow(QStringLiteral("Password"), edPassword);
    if (FMode == ManagerPages) {
        // Create both lists together: SetProfile() tests only cobohost before it uses cobodb as
        // well. Profile() and SetProfile() take a null cobohost to mean that the plain edits are
        // in use.
        cobohost = named(new QComboBox, "cobohost");
        cobohost->setEditable(true);
        cobodb = named(new QComboBox, "cobodb");
        cobodb->setEditable(true);
        form->addRow(QStringLiteral("Server"), cobohost);
        form->addRow(QStringLiteral("Database"), cobodb);
    } else {
        edServer = named(new QLineEdit, "edServer");
        edDatabase = named(new QLineEdit, "edDatabase");
        form->addRow(QStringLiteral("Server"), edServer);
        form->addRow(QStringLiteral("Database"), edDatabase);
    }
    edPort = spin("edPort", 1, 1000000, 3306);
    form->addRow(QStringLiteral("Port"), edPort);
    coboCharset = fixedList("coboCharset", ClientCharsets());
    coboEditorCharset = fixedList("coboEditorCharset", FontCharsets(FMode));
    form->addRow(QStringLiteral("Client charset"), coboCharset);
    form->addRow(QStringLiteral("Font charset"), coboEditorCharset);
    chkAlldb = named(new QCheckBox(QStringLiteral("Show all databases")),
                     FMode == ManagerPages ? "chkAlldb" : "chkShowAlldb");
    chkDirect = named(new QCheckBox(QStringLiteral("Direct")), "chkDirect");
    chkDirect->setChecked(true);
    form->addRow(chkAlldb);
    form->addRow(chkDirect);
    return page(group);
}

QWidget* TProfilePages::BuildSshPage()
{
    auto* group = new QGroupBox(QStringLiteral("SSH shell"));
    auto* form = new QFormLayout(group);
    chktunnel = named(new QCheckBox(QStringLiteral("Connect through the SSH shell")), "chktunnel");
    form->addRow(chktunnel);
    edSSHServer = named(new QLineEdit, "edSSHServer");
    edSSHUsername = named(new QLineEdit, "edSSHUsername");
    edSSHPass = masked(named(new QLineEdit, "edSSHPass"));
    edSSHPort = spin("edSSHPort", 1, 65535, 22);  // any TCP port (servers often listen above 10000)
    form->addRow(QStringLiteral("Server"), edSSHServer);
    form->addRow(QStringLiteral("Login"), edSSHUsername);
    form->addRow(QStringLiteral("Password"), edSSHPass);
    form->addRow(QStringLiteral("Port"), edSSHPort);
    coboKeys = named(new QComboBox, FMode == ManagerPages ? "coboKeys" : "cobokeys");
    // Editable, so that a key name that is not in the list can still be typed, shown and saved.
    coboKeys->setEditable(true);
    auto* keyRow = new QWidget;
    auto* keys = new QHBoxLayout(keyRow);
    keys->setContentsMargins(0, 0, 0, 0);
    keys->addWidget(coboKeys, 1);
    if (FMode == ManagerPages) {
        // Adds each button to the key row as it is created, so the order of the calls is the order
        // on screen. These buttons are created only for ManagerPages; check the mode before using
        // their pointers.
        auto button = [keys](const char* name, const QString& text, const QString& hint) {
            auto* b = named(new QToolButton, name);
            b->setText(text);
            b->setToolTip(hint);
            keys->addWidget(b);
            return b;
        };
        spaddkey = button("spaddkey", QStringLiteral("New"), QStringLiteral("New client key"));
        spgenkey = button("spgenkey", QStringLiteral("Import"), QStringLiteral("Import client key"));
        spdeletekey = button("spdeletekey", QStringLiteral("Delete"), QStringLiteral("Delete client key"));
    }
    form->addRow(QStringLiteral("Key"), keyRow);
    // Kept hidden, but owned by the page like every other field (freed with it).
    edToPort = named(new QLineEdit(QStringLiteral("3306"), group), "edToPort");
    edForwardPort = named(new QLineEdit(QStringLiteral("3306"), group), "edForwardPort");
    // SetProfile() still fills both hidden edits and Profile() still reads them, so a profile's
    // SSHToPort and SSHForward survive editing although the user cannot see them.
    edToPort->hide();
    edForwardPort->hide();
    return page(group);
}

// Lays out its own page instead of calling page(), because that helper takes a single group and
// this tab has two.
QWidget* TProfilePages::BuildPhpPage()
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    auto* php = new QGroupBox(QStringLiteral("PHP tunneling"));
    auto* form = new QFormLayout(php);
    cxchkPHP = named(new QCheckBox(QStringLiteral("Connect through the PHP tunneling")), "cxchkPHP");
    form->addRow(cxchkPHP);
    edPHPUrl = named(new QLineEdit, "edPHPUrl");
    form->addRow(QStringLiteral("PHP url"), edPHPUrl);
    edPHPSecret = masked(named(new QLineEdit, "edPHPSecret"));
    form->addRow(QStringLiteral("Secret"), edPHPSecret);
    auto* proxy = new QGroupBox(QStringLiteral("Proxy settings"));
    auto* pf = new QFormLayout(proxy);
    edProxyHost = named(new QLineEdit, "edProxyHost");
    edProxyLogin = named(new QLineEdit, "edProxyLogin");
    edProxyPassword = masked(named(new QLineEdit, "edProxyPassword"));
    edProxyPort = spin("edProxyPort", 1, 65535, 808);
    pf->addRow(QStringLiteral("Host"), edProxyHost);
    pf->addRow(QStringLiteral("Login"), edProxyLogin);
    pf->addRow(QStringLiteral("Password"), edProxyPassword);
    pf->addRow(QStringLiteral("Port"), edProxyPort);
    v->addWidget(php);
    v->addWidget(proxy);
    v->addStretch(1);
    return w;
}

QWidget* TProfilePages::BuildSslPage()
{
    auto* group = new QGroupBox(QStringLiteral("SSL settings"));
    auto* form = new QFormLayout(group);
    chkSSL = named(new QCheckBox(QStringLiteral("Use SSL")), "chkSSL");
    form->addRow(chkSSL);
    edClientKey = named(new QLineEdit, "edClientKey");
    JvFeditCACert = named(new QLineEdit, "JvFeditCACert");
    JvFeditCert = named(new QLineEdit, "JvFeditCert");
    JvFeditChipherList = named(new QLineEdit, "JvFeditChipherList");
    // The form row holds the wrapper box with the browse button, while the member still points to
    // the edit inside it, so reading and writing the path needs no special case.
    form->addRow(QStringLiteral("Client key"), withBrowse(edClientKey, QStringLiteral("Client key")));
    form->addRow(QStringLiteral("Certificate authority file"),
                 withBrowse(JvFeditCACert, QStringLiteral("Certificate authority file")));
    form->addRow(QStringLiteral("Certificate file"), withBrowse(JvFeditCert, QStringLiteral("Certificate file")));
    // A cipher list is text (OpenSSL syntax), not a file.
    form->addRow(QStringLiteral("Chipher list"), JvFeditChipherList);
    return page(group);
}

QWidget* TProfilePages::BuildAdvancedPage()
{
    auto* group = new QGroupBox(QStringLiteral("Settings"));
    auto* form = new QFormLayout(group);
    // The upper limit depends on the mode, and SetProfile() relies on the box to apply it: a
    // stored timeout of 150 stays 150 in ManagerPages but becomes 100 in AccountPages.
    JvSpEditTimeout = spin("JvSpEditTimeout", 15, FMode == ManagerPages ? 180 : 100, 15);
    coboFormat = fixedList("coboFormat", FontFormats());
    coboEncoding = fixedList("coboEncoding", FontEncodings());
    // What each stored choice does here; the profile keeps the stored names.
    {
        static const char* const shown[] = {"8-bit, code page of the charset", "UTF-16 little endian",
                                            "UTF-16 big endian", "UTF-8"};
        for (int i = 0; i < coboEncoding->count() && i < int(std::size(shown)); ++i) {
            // The stored name must be copied into the item data before the text is replaced, or it
            // would be lost. Item 1 ends with "Unicode" as data and "UTF-16 little endian" as
            // text.
            coboEncoding->setItemData(i, coboEncoding->itemText(i));
            coboEncoding->setItemText(i, QString::fromLatin1(shown[i]));
        }
    }
    form->addRow(QStringLiteral("Timeout"), JvSpEditTimeout);
    form->addRow(QStringLiteral("Font format"), coboFormat);
    form->addRow(QStringLiteral("Font encoding"), coboEncoding);
    chkCompression = named(new QCheckBox(FMode == ManagerPages ? QStringLiteral("Use compression")
                                                               : QStringLiteral("Compression")),
                           "chkCompression");
    chkUnicode = named(new QCheckBox(QStringLiteral("Unicode")), "chkUnicode");
    form->addRow(chkCompression);
    form->addRow(chkUnicode);
    return page(group);
}

// Takes a snapshot of the widgets without checking the values. Spin box values become decimal
// text, so 3306 is returned as "3306".
TConnectionProfile TProfilePages::Profile() const
{
    TConnectionProfile p;
    p.Login = edLogin->text();
    p.Password = edPassword->text();
    p.Server = cobohost ? cobohost->currentText() : edServer->text();
    p.Database = cobodb ? cobodb->currentText() : edDatabase->text();
    p.Port = QString::number(edPort->value());
    p.ShowAllDatabases = chkAlldb->isChecked();
    p.ClientCharset = coboCharset->currentText();
    p.FontCharset = coboEditorCharset->currentText();
    p.Direct = chkDirect->isChecked();
    p.UseSSH = chktunnel->isChecked();
    p.SSHServer = edSSHServer->text();
    p.SSHLogin = edSSHUsername->text();
    p.SSHPassword = edSSHPass->text();
    p.SSHPort = QString::number(edSSHPort->value());
    p.SSHToPort = edToPort->text();
    p.SSHForward = edForwardPort->text();
    p.SSHClientKey = coboKeys->currentText().trimmed();
    p.UsePHP = cxchkPHP->isChecked();
    p.PHPUrl = edPHPUrl->text();
    p.PHPSecret = edPHPSecret->text();
    p.ProxyHost = edProxyHost->text();
    p.ProxyLogin = edProxyLogin->text();
    p.ProxyPassword = edProxyPassword->text();
    p.ProxyPort = QString::number(edProxyPort->value());
    p.UseSSL = chkSSL->isChecked();
    p.ClientKey = edClientKey->text();
    p.CACert = JvFeditCACert->text();
    p.CertFile = JvFeditCert->text();
    p.CipherList = JvFeditChipherList->text();
    p.Timeout = QString::number(JvSpEditTimeout->value());
    p.FontFormat = coboFormat->currentText();
    // Reads the item data, since the visible text is a description and not the name the profile
    // keeps.
    p.FontEncoding = coboEncoding->currentData().toString();
    p.Compression = chkCompression->isChecked();
    p.Unicode = chkUnicode->isChecked();
    // Handed back as SetProfile() received them, even if the user has since typed a new secret;
    // this method does not compare the two.
    p.UnreadSecrets = FUnreadSecrets;
    p.SecretError = FSecretError;
    return p;
}

// Overwrites every field that Profile() reads, so nothing of the previously shown profile remains
// in them. Values pass through the widgets' own limits, so Profile() may return a number or
// spelling that differs from the one given here.
void TProfilePages::SetProfile(const TConnectionProfile& p)
{
    FUnreadSecrets = p.UnreadSecrets;
    FSecretError = p.SecretError;
    edLogin->setText(p.Login);
    edPassword->setText(p.Password);
    if (cobohost) {
        cobohost->setEditText(p.Server);
        cobodb->setEditText(p.Database);
        // Adds the name so that it can be picked from the list later. The search is
        // case-sensitive, so "Shop" and "shop" become separate entries, and an empty name is not
        // added.
        if (!p.Database.isEmpty() && cobodb->findText(p.Database) < 0)
            cobodb->addItem(p.Database);
    } else {
        edServer->setText(p.Server);
        edDatabase->setText(p.Database);
    }
    edPort->setValue(portOf(p.Port, 3306));
    chkAlldb->setChecked(p.ShowAllDatabases);
    setComboText(coboCharset, p.ClientCharset);
    setComboText(coboEditorCharset, p.FontCharset);
    chkDirect->setChecked(p.Direct);
    chktunnel->setChecked(p.UseSSH);
    edSSHServer->setText(p.SSHServer);
    edSSHUsername->setText(p.SSHLogin);
    edSSHPass->setText(p.SSHPassword);
    edSSHPort->setValue(portOf(p.SSHPort, 22));
    edToPort->setText(p.SSHToPort);
    edForwardPort->setText(p.SSHForward);
    // A known key is selected in the list, ignoring case, and takes the list's spelling. An
    // unknown one is put in the edit text only, so it is kept; Profile() reads the text and not
    // the index.
    const int key = ComboIndexOfText(coboKeys, p.SSHClientKey);
    if (key >= 0)
        coboKeys->setCurrentIndex(key);
    else
        coboKeys->setEditText(p.SSHClientKey);
    cxchkPHP->setChecked(p.UsePHP);
    edPHPUrl->setText(p.PHPUrl);
    edPHPSecret->setText(p.PHPSecret);
    edProxyHost->setText(p.ProxyHost);
    edProxyLogin->setText(p.ProxyLogin);
    edProxyPassword->setText(p.ProxyPassword);
    edProxyPort->setValue(portOf(p.ProxyPort, 808));
    chkSSL->setChecked(p.UseSSL);
    edClientKey->setText(p.ClientKey);
    JvFeditCACert->setText(p.CACert);
    JvFeditCert->setText(p.CertFile);
    JvFeditChipherList->setText(p.CipherList);
    JvSpEditTimeout->setValue(portOf(p.Timeout, 15));
    setComboText(coboFormat, p.FontFormat);
    {
        // Searches the item data because the visible texts are descriptions. MatchFixedString
        // ignores case, so "utf-8" finds index 3; an unknown or empty name falls back to index 0,
        // "ANSI", so that currentData() has a value.
        const int at = coboEncoding->findData(p.FontEncoding, Qt::UserRole, Qt::MatchFixedString);
        coboEncoding->setCurrentIndex(at >= 0 ? at : 0);
    }
    chkCompression->setChecked(p.Compression);
    chkUnicode->setChecked(p.Unicode);
}

void TProfilePages::SetKeyNames(const QStringList& names)
{
    // Clearing an editable box also empties its text, and filling it again can select the first
    // item. The text is therefore saved and put back, even when the new names no longer contain
    // it.
    const QString current = coboKeys->currentText();
    coboKeys->clear();
    coboKeys->addItems(names);
    coboKeys->setEditText(current);
}
