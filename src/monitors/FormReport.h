#pragma once
// "Report viewer": one report of one kind, as HTML (page "HTML report") and as the indented
// DATAPACKET document it was made from (page "XML report").
#include "platform/MxStorage.h"

#include <QString>
#include <QWidget>

class QTabWidget;
class TMyConnection;
class TSafeTextBrowser;
class TSynMemo;

class TformReport : public QWidget {
    Q_OBJECT
public:
    /// `sqlWhere` is appended to the one-table kind's query; `database` names the database the
    /// child queries read (empty: the session's current one).
    TformReport(QWidget* parent, const QString& sqlWhere, int kind, TMyConnection* session,
                const QString& database = QString());

    /// Runs the queries and shows the report. Failures go to the error box; the window keeps
    /// what it showed before.
    void ShowReport();

    int r_index = 0;
    QString FRSQLWHERE;
    /// The HTML of the last transform and the text of the XML page.
    QString HTML;
    QString XmlText() const;

    QTabWidget* pacoReport = nullptr;
    TSafeTextBrowser* WebBrowser = nullptr;
    TSynMemo* SyntXML = nullptr;
    TmxStorage mxStorage;

private:
    TMyConnection* m_session;
    QString m_database;
};
