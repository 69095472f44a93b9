#pragma once
// The "Error Manager": the program's one error dialog. The error text stands on top; the
// Details button shows a technical report of the system below it.
#include <QDialog>

class QFrame;
class QPlainTextEdit;
class QPushButton;

class TExceptionDialog : public QDialog {
    Q_OBJECT
public:
    explicit TExceptionDialog(QWidget* parent = nullptr);

    /// Sets the error text shown on top.
    void setDerror(const QString& text);
    /// A technical note for the details (the original message of a relabelled failure).
    void setDNote(const QString& note);
    /// The stack of the failure, recorded where it was raised (the "Stack list : " line).
    void setDStack(const QString& stack);
    /// The report text: the error text, a line break and the details.
    QString ReportText() const;
    /// Puts the report text on the clipboard.
    void CopyReportToClipboard();
    /// True while the details are shown.
    bool DetailsVisible() const { return FDetailsVisible; }
    /// Shows or hides the details.
    void SetDetailsVisible(bool visible);
    /// The caption of the details button for its current text and the wanted state:
    /// "<< " + text while shown, text + " >>" while hidden ("<", ">" and blanks stripped first).
    static QString DetailsCaption(const QString& caption, bool shown);

    /// Makes ShowErrorReport (and the structure engine's EngineShowMessage) open this dialog
    /// modally.
    static void InstallAsErrorPresenter();

    QPlainTextEdit* TextLabel = nullptr;
    QPlainTextEdit* DetailsMemo = nullptr;
    QFrame* BevelDetails = nullptr;
    QPushButton* OkBtn = nullptr;
    QPushButton* DetailsBtn = nullptr;
    QPushButton* SendBtn = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildDetails();
    void UpdateTextScrollBar();

    bool FDetailsVisible = false;
    bool FDetailsBuilt = false;
    int FFullHeight = 0;
    int FNonDetailsHeight = 0;
    QString FNote;
    QString FStack;
};
