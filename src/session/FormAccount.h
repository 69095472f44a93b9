#pragma once
// The profile editor "Account": adds a connection profile or edits one (the name of an edited
// profile cannot change).
#include "session/ConnectionProfiles.h"

#include <QDialog>

class QPushButton;
class TProfilePages;

class TformAccount : public QDialog {
    Q_OBJECT
public:
    explicit TformAccount(QWidget* parent = nullptr);

    /// False: add a profile; true: edit the one named in edConectName.
    bool DWinStatus() const { return FWinStatus; }
    void setDWinStatus(bool edit);

    TProfilePages* Pages = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnClose = nullptr;

    /// "&Ok": AddProfile or UpdateProfile.
    void btnAddClick();
    /// Saves a new profile unless its name is empty or taken (then the editor stays open).
    bool AddProfile();
    /// Saves the edited profile.
    bool UpdateProfile();

private:
    /// Saves the fields under \a name; a profile that cannot be saved (a password that cannot
    /// be protected) is reported and the editor stays open.
    bool Save(const QString& name);
    bool FWinStatus = false;
};
