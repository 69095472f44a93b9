/*
 * Routes error texts to one process-wide presenter that can be swapped and later put back, with
 * the log as fallback.
 */
#include "session/ErrorReport.h"

#include <QStringList>
#include <QtDebug>

namespace {

ErrorReportPresenter& presenter()
{
    static ErrorReportPresenter p;
    return p;
}

constexpr qsizetype MaxShownLength = 100000;

} // namespace

void ShowErrorReport(const QString& text, const QString& note)
{
    // Copy first: a presenter may replace itself while it runs.
    const ErrorReportPresenter p = presenter();
    if (p)
        p(text, note);
    else
        qWarning().noquote() << "Error:" << text;
}

ErrorReportPresenter SetErrorReportPresenter(ErrorReportPresenter p)
{
    ErrorReportPresenter previous = std::move(presenter());
    presenter() = std::move(p);
    return previous;
}

QString ErrorReportDisplayText(const QString& text)
{
    if (text.size() <= MaxShownLength)
        return text;
    // A text of 100005 characters loses its last five and gains the marker; one of exactly 100000
    // stays whole.
    return text.left(MaxShownLength) + QStringLiteral("\n[...]");
}

ErrorReportCapture::ErrorReportCapture()
{
    m_previous = SetErrorReportPresenter([this](const QString& text, const QString& note) {
        m_texts << text;
        m_notes << note;
    });
}

ErrorReportCapture::~ErrorReportCapture()
{
    // Nested captures must end in reverse order, because each puts back the presenter it found,
    // and that may be another capture's lambda.
    SetErrorReportPresenter(std::move(m_previous));
}
