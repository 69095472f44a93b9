#pragma once
// "Choose database": picks the session's current database when it has none.
#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;
class TMyConnection;

class TformSelectDatabase : public QDialog {
    Q_OBJECT
public:
    /// A picker listing the databases of `session` when shown.
    explicit TformSelectDatabase(TMyConnection* session, QWidget* parent = nullptr);

    /// The chosen database; empty unless "&Ok" was pressed.
    QString DDb() const { return FDb; }
    void setDDb(const QString& db) { FDb = db; }
    /// Fills the list (done from the session on show; tests may call it directly).
    void SetDatabases(const QStringList& names);
    /// The databases the session lists ("Show databases "); empty, without a message, when the
    /// list cannot be read.
    static QStringList ListDatabases(TMyConnection* session);

    QComboBox* cobodb = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TMyConnection* FSession;
    QString FDb;
    bool FFilled = false;
};
