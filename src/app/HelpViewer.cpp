/*
 * Shows the HTML guide in a window of its own, with a row of buttons above a text browser. The
 * browser keeps the page history: its signals enable Back and Forward, and the buttons call its
 * slots. IndexFile finds the start page that the constructor takes.
 */
#include "app/HelpViewer.h"

#include "platform/AppPaths.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

THelpViewer::THelpViewer(const QString& indexFile, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Tessaly for MySQL - User's guide"));
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    // Buttons appear from left to right in the order of these calls; the browser is created later,
    // so their clicks are connected further down.
    const auto button = [this, bar](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolTip(text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        bar->addWidget(b);
        return b;
    };
    btnBack = button("btnBack", QStringLiteral("Back"), QStyle::SP_ArrowBack);
    btnForward = button("btnForward", QStringLiteral("Forward"), QStyle::SP_ArrowForward);
    btnHome = button("btnHome", QStringLiteral("Contents"), QStyle::SP_DirHomeIcon);
    bar->addStretch();
    layout->addLayout(bar);
    txtHelp = new QTextBrowser(this);
    txtHelp->setObjectName(QStringLiteral("txtHelp"));
    // Pages of the guide open here; an outside address (none ships) goes to the desktop's browser.
    txtHelp->setOpenLinks(false);
    connect(txtHelp, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        // Relative links are resolved against the page being shown: "b.html" on help/a.html opens
        // help/b.html. Going through setSource also puts the page in the history.
        if (url.isLocalFile() || url.isRelative())
            txtHelp->setSource(txtHelp->source().resolved(url));
        else
            QDesktopServices::openUrl(url);
    });
    layout->addWidget(txtHelp, 1);
    connect(btnBack, &QToolButton::clicked, txtHelp, &QTextBrowser::backward);
    connect(btnForward, &QToolButton::clicked, txtHelp, &QTextBrowser::forward);
    connect(btnHome, &QToolButton::clicked, txtHelp, &QTextBrowser::home);
    connect(txtHelp, &QTextBrowser::backwardAvailable, btnBack, &QToolButton::setEnabled);
    connect(txtHelp, &QTextBrowser::forwardAvailable, btnForward, &QToolButton::setEnabled);
    // Both start disabled because there is no history yet; the signals connected above switch them
    // on.
    btnBack->setEnabled(false);
    btnForward->setEnabled(false);
    // The first page loaded is also the one that home() returns to, so Contents leads back to
    // indexFile.
    txtHelp->setSource(QUrl::fromLocalFile(indexFile));
    resize(820, 640);
}

QString THelpViewer::IndexFile()
{
    const QString file = AppPaths::sharedFile(QStringLiteral("help/index.html"));
    // Callers can test for an empty result instead of opening a window on a missing page.
    return QFileInfo::exists(file) ? file : QString();
}
