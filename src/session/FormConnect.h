#pragma once
// The "Connection Manager": lists the connection profiles, fills its fields from the chosen
// one and opens the main session with them, directly or through a tunnel. "&Ok", Enter and a
// double click in the list all take the same path.
#include "session/ConnectionProfiles.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TMyConnection;
class TProfilePages;
class TSessionConnector;
class TSshKeyStore;

class TformConnect : public QDialog {
    Q_OBJECT
public:
    TformConnect(TMyConnection* session, TSessionConnector* connector, QWidget* parent = nullptr);
    ~TformConnect() override;

    /// Called before the session opens, with the profile and the navigator's database filter
    /// (the main window takes its editor settings and the SSH flag from it).
    std::function<void(const TConnectionProfile& p, const QString& databaseFilter)> BeforeConnect;
    /// Asks a yes/no question (deleting a profile or a key); tests replace it.
    std::function<bool(const QString& question)> Confirm;
    /// Asks for a secret the profile stores but could not read (\a prompt says which and why);
    /// false when the user cancels. Tests replace it.
    std::function<bool(const QString& prompt, QString* secret)> AskSecret;

    // --- controls -------------------------------------------------------------------------------
    QLabel* lblAppName = nullptr;
    QLabel* lblVer = nullptr;
    /// Says which stored secrets of the chosen profile could not be read, and why.
    QLabel* lblSecretProblem = nullptr;
    QToolButton* spbuAddAcount = nullptr;
    QToolButton* spbuEditAcount = nullptr;
    QToolButton* spbuDelAcount = nullptr;
    QTreeWidget* dxtrAccounts = nullptr;
    TProfilePages* Pages = nullptr;
    QPushButton* btnAccept = nullptr;
    QPushButton* btnClose = nullptr;

    // --- commands ------------------------------------------------------------------------------
    /// "&Ok" (also Enter and a double click): connects; closes the dialog when connected.
    bool btnAcceptClick();
    void spbuAddAcountClick();
    void spbuEditAcountClick();
    void spbuDelAcountClick();
    /// Fills the fields from the focused profile.
    void dxtrAccountsClick();
    /// Refills the list of profiles.
    void FillAccounts();
    /// Selects the profile of that name in the list and fills the fields from it.
    bool SelectProfile(const QString& name);
    /// Refills the SSH key list from the key store.
    void FillKeys();
    /// The profile of the focused list entry, empty when none.
    QString CurrentProfileName() const;

    /// Where the form storage keeps the last used profile (section "Connect\").
    static const QString LastProfileValue;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormCreate();
    void ShowProductLabels();
    void RestoreFields();
    void SaveFields();
    void spaddkeyClick();
    void spgenkeyClick();
    void spdeletekeyClick();
    void OpenAccountEditor(bool edit);

    TMyConnection* FSession;
    TSessionConnector* FConnector;
    bool FRestored = false;
};
