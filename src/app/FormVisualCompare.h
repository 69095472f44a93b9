#pragma once
// "Visual Compare": picks two SQL files and shows their line differences side by side.
#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QLabel;

/// A window with the rows of one comparison: line numbers and texts of both files, changed,
/// deleted and inserted lines coloured.
class TformFileCompare : public QWidget {
    Q_OBJECT
public:
    TformFileCompare(const QString& leftFile, const QString& rightFile, QWidget* parent = nullptr);
    /// False when a file could not be read (the window then shows the reason).
    bool Loaded() const { return m_loaded; }
    int Differences() const { return m_differences; }
    QTableWidget* grdCompare = nullptr;
    QLabel* lblSummary = nullptr;

private:
    bool m_loaded = false;
    int m_differences = 0;
};

class TforVisualCompare : public QDialog {
    Q_OBJECT
public:
    explicit TforVisualCompare(QWidget* parent = nullptr);

    /// Enables "&Compare" exactly when both files exist.
    void FileNameSrcChange();
    /// Opens a comparison window of the two files; the dialog stays open.
    void buCompareClick();
    /// The comparison windows opened so far (they close with the dialog).
    QList<TformFileCompare*> Comparisons() const;

    QLineEdit* FileNameSrc = nullptr;
    QLineEdit* FileNameDst = nullptr;
    QPushButton* buCompare = nullptr;
    QPushButton* buCancel = nullptr;

private:
    void browse(QLineEdit* edit);
};
