#pragma once
// The one way the program shows an error to the user. Code below the user interface calls
// ShowErrorReport; the application installs the presenter that opens the "Error Manager"
// dialog, and tests install one that records the texts.
#include <QString>
#include <QStringList>
#include <functional>

/// Receives the text to show and a technical note for the details area (may be empty).
using ErrorReportPresenter = std::function<void(const QString& text, const QString& note)>;

/// Shows `text` in the error dialog (or hands it to the installed presenter). Without a
/// presenter the text goes to the log as a warning.
void ShowErrorReport(const QString& text, const QString& note = QString());

/// Installs the presenter used by ShowErrorReport and returns the previous one.
ErrorReportPresenter SetErrorReportPresenter(ErrorReportPresenter presenter);

/// The text the dialog shows for `text`: the whole text, cut only past 100000 characters,
/// where the start (which holds the cause) is kept and the cut is marked.
QString ErrorReportDisplayText(const QString& text);

/// Restores the previous presenter when it goes out of scope (for tests and nested runs).
class ErrorReportCapture {
public:
    /// Records every reported text in `texts()` until destroyed.
    ErrorReportCapture();
    ~ErrorReportCapture();
    ErrorReportCapture(const ErrorReportCapture&) = delete;
    ErrorReportCapture& operator=(const ErrorReportCapture&) = delete;
    /// Texts reported so far, in order.
    const QStringList& texts() const { return m_texts; }
    /// Technical notes reported with the texts, in the same order.
    const QStringList& notes() const { return m_notes; }
    /// Forgets what was recorded.
    void clear() { m_texts.clear(); m_notes.clear(); }

private:
    ErrorReportPresenter m_previous;
    QStringList m_texts;
    QStringList m_notes;
};
