#pragma once
// The About box: the program's name and version and the libraries it is built on.
#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;

class TforAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TforAboutBox(QWidget* parent = nullptr);

    /// The version text.
    static QString VersionText();
    /// The product caption.
    static QString ProductCaption();
    /// One line per library the program uses, with the version it runs with where known.
    static QStringList LibraryLines();

    QLabel* Image1 = nullptr;
    QLabel* lblAppName = nullptr;
    QLabel* lblVer = nullptr;
    QLabel* lblLibraries = nullptr;
    QPushButton* btnclose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowVersionLabels();
};
