/*
 * Builds one report and shows it on two pages. ShowReport gets a packet from the queries, formats
 * it as XML text, and turns it into HTML with the sheet at index r_index of mxStorage, which the
 * constructor loads. A new window stays empty until ShowReport is called.
 */
#include "monitors/FormReport.h"

#include "data/BlobViewerForm.h"
#include "data/FrameData.h"
#include "editor/FrameecSQL.h"
#include "monitors/XmlReport.h"
#include "session/ErrorReport.h"

#include <Qsci/qscilexerxml.h>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QTabWidget>
#include <QVBoxLayout>

TformReport::TformReport(QWidget* parent, const QString& sqlWhere, int kind, TMyConnection* session,
                         const QString& database)
    : QWidget(parent), r_index(kind), FRSQLWHERE(sqlWhere), m_session(session), m_database(database)
{
    setObjectName(QStringLiteral("formReport"));
    setWindowTitle(QStringLiteral("Report viewer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pacoReport = new QTabWidget(this);
    pacoReport->setObjectName(QStringLiteral("pacoReport"));
    layout->addWidget(pacoReport);

    WebBrowser = new TSafeTextBrowser(pacoReport);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    pacoReport->addTab(WebBrowser, QStringLiteral("HTML report"));

    SyntXML = new TSynMemo(pacoReport);
    SyntXML->setObjectName(QStringLiteral("SyntXML"));
    SyntXML->setLexer(new QsciLexerXML(SyntXML));
    SyntXML->setTabWidth(4);
    SyntXML->setReadOnly(true);
    pacoReport->addTab(SyntXML, QStringLiteral("XML report"));

    connect(pacoReport, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            SyntXML->setFocus();
        else
            WebBrowser->setFocus();
    });
    setFocusProxy(WebBrowser);

    XmlReport::LoadSheets(mxStorage);
}

QString TformReport::XmlText() const
{
    return SyntXML->text();
}

void TformReport::ShowReport()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const QByteArray packet = XmlReport::BuildPacket(m_session, r_index, FRSQLWHERE, m_database);
        // An empty packet is not treated as an error: both pages keep what they showed.
        if (!packet.isEmpty()) {
            // Both texts are made before either page changes, so a failure in these steps keeps
            // the earlier report whole.
            const QString xml = XmlReport::FormatXML(packet);
            QApplication::processEvents();
            // The transform reads the packet as built, not the indented text made for the XML
            // page.
            const QString html = XmlReport::Transform(packet, mxStorage.ItemByIndex(r_index)->Bytes());
            SyntXML->setReadOnly(false);
            SyntXML->setText(xml);
            SyntXML->setReadOnly(true);
            HTML = html;
            WebBrowser->setHtml(HTML);
        }
    } catch (const std::exception& e) {
        // Override cursors form a stack, so each way out must pop exactly one. Here it comes
        // before the error box, which would otherwise appear under the wait cursor.
        QGuiApplication::restoreOverrideCursor();
        ShowErrorReport(QString::fromUtf8(e.what()));
        return;
    }
    QGuiApplication::restoreOverrideCursor();
}
