#pragma once
// The user's guide: the HTML pages shipped in the share folder's "help" folder, shown offline.
#include <QWidget>

class QTextBrowser;
class QToolButton;

class THelpViewer : public QWidget {
    Q_OBJECT
public:
    /// A window showing `indexFile`; the links between the pages are followed inside it.
    explicit THelpViewer(const QString& indexFile, QWidget* parent = nullptr);
    /// The guide's first page in the install ("help/index.html"); empty when it is missing.
    static QString IndexFile();

    QTextBrowser* txtHelp = nullptr;
    QToolButton *btnBack = nullptr, *btnForward = nullptr, *btnHome = nullptr;
};
