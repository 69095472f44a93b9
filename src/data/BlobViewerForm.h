#pragma once
// "Blob Viewer": one BLOB or text column of the results grid shown as text, picture, HTML and
// hex dump; the records can be stepped through, and the value edited, loaded from a file,
// saved to a file and cleared. Every change goes to the server by the row's key.
#include <QAbstractScrollArea>
#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QTextBrowser>
#include <functional>

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class TframeData;

/// A read-only hex dump that paints only the rows in sight (a value of many megabytes stays
/// cheap).
class THexView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit THexView(QWidget* parent = nullptr);
    void setData(const QByteArray& bytes);
    const QByteArray& data() const { return m_bytes; }
    /// The text of one row as painted.
    QString rowText(qsizetype row) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateBars();
    QByteArray m_bytes;
};

/// An HTML view that runs no script and loads nothing: no file, no network resource.
class TSafeTextBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit TSafeTextBrowser(QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;
    /// "about:blank" for an empty view, else "value".
    QString shownSource() const { return m_source; }
    void showBlank();
    void showHtml(const QByteArray& bytes);

private:
    QString m_source = QStringLiteral("about:blank");
};

class TformBlobViewer : public QDialog {
    Q_OBJECT
public:
    /// A viewer of the column `column` of the frame's grid, starting on `row`.
    TformBlobViewer(TframeData* frame, int row, int column, QWidget* parent = nullptr);

    TframeData* DTable() const { return m_frame; }
    /// The name of the column shown.
    QString DFileName() const { return m_fieldName; }
    int row() const { return m_row; }

    /// Shows the current record's value in every view.
    void GetBlob();
    /// The value shown (null for NULL).
    QByteArray value() const { return m_value; }
    bool valueIsNull() const { return m_isNull; }

    void btnNextClick();
    void btnPriorClick();
    /// "&Load": a file chosen by the user into the column.
    void btnLoadClick();
    /// "&Unload": the column's value into a file chosen by the user.
    void btnUnloadClick();
    /// "Clear": the column set to NULL.
    void btnClearClick();
    void actEditTextExecute();
    void actSaveTextExecute();
    void actClearTextExecute();

    /// Asks for a file to read (save = false) or write (save = true); empty when cancelled.
    /// Tests replace it.
    std::function<QString(bool save)> AskFileName;
    /// Shows an error (tests replace it).
    std::function<void(const QString& text)> ShowMessage;

    QTabWidget* pcBlob = nullptr;
    QToolBar* tbFileBar = nullptr;
    QAction* actEditText = nullptr;
    QAction* actSaveText = nullptr;
    QAction* actClearText = nullptr;
    QPlainTextEdit* fraSQL = nullptr;
    QLabel* tmspic = nullptr;
    TSafeTextBrowser* webViewer = nullptr;
    THexView* MPHexEditorEx = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnUnload = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnPrior = nullptr;
    QPushButton* btnLoad = nullptr;
    QPushButton* btnClear = nullptr;

private:
    bool write(const QVariant& value);
    void moveTo(int row);
    void updateButtons();
    void showPage();
    bool m_htmlPending = false;
    QPointer<TframeData> m_frame;
    int m_row = 0;
    int m_column = 0;
    bool m_binary = true;
    QString m_fieldName;
    QByteArray m_value;
    bool m_isNull = true;
};

/// Opens the viewer on the grid's current cell (a BLOB or text column); tells the user why
/// when it cannot.
void OpenBlobViewer(TframeData* frame);
