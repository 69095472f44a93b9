/*
 * Builds a frameless dialog with a picture, a large caption, the version and a list of libraries.
 * The constructor creates the labels empty; showEvent fills them through ShowVersionLabels from
 * the static text functions, which need no dialog. The Close button and a click on the picture
 * both end the dialog through accept.
 */
#include "app/FormAboutBox.h"

#include "platform/IconTable.h"
#include "driver/MyConnection.h"

#include <Qsci/qsciglobal.h>

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TforAboutBox::TforAboutBox(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("forAboutBox"));
    setWindowTitle(QStringLiteral("About"));
    // Without a window frame the dialog has no border of its own, so this box, laid out with zero
    // margins, draws one at the edge.
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(16);

    Image1 = new QLabel(frame);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(TIconTable::Icon(1).pixmap(64, 64));
    Image1->setAlignment(Qt::AlignTop);
    Image1->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so the click is caught in eventFilter.
    Image1->installEventFilter(this);
    layout->addWidget(Image1);

    auto* texts = new QVBoxLayout;
    layout->addLayout(texts, 1);
    lblVer = new QLabel(frame);
    lblVer->setObjectName(QStringLiteral("lblVer"));
    QFont big = lblVer->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    lblVer->setFont(big);
    texts->addWidget(lblVer);
    lblAppName = new QLabel(frame);
    lblAppName->setObjectName(QStringLiteral("lblAppName"));
    texts->addWidget(lblAppName);
    lblLibraries = new QLabel(frame);
    lblLibraries->setObjectName(QStringLiteral("lblLibraries"));
    lblLibraries->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addSpacing(8);
    texts->addWidget(lblLibraries);
    texts->addStretch(1);

    btnclose = new QPushButton(QStringLiteral("&Close"), frame);
    btnclose->setObjectName(QStringLiteral("btnclose"));
    btnclose->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnclose);
    texts->addLayout(buttons);
    connect(btnclose, &QPushButton::clicked, this, &QDialog::accept);
}

QString TforAboutBox::VersionText()
{
    return QStringLiteral("6.0 Build(6.0.2.0)");
}

QString TforAboutBox::ProductCaption()
{
    return QStringLiteral("Tessaly for MySQL");
}

QStringList TforAboutBox::LibraryLines()
{
    // qVersion gives the Qt library loaded at run time, while the QScintilla macro is fixed when
    // the program is compiled. The temporary connection object serves only to ask for the client
    // version. The remaining lines name a library without a version.
    return {QStringLiteral("Qt ") + QString::fromLatin1(qVersion()),
            QStringLiteral("MariaDB Connector/C ") + TMyConnection().ClientVersion(),
            QStringLiteral("QScintilla ") + QStringLiteral(QSCINTILLA_VERSION_STR),
            QStringLiteral("libssh"),
            QStringLiteral("OpenSSL libcrypto"),
            QStringLiteral("libxml2 and libxslt"),
            QStringLiteral("zlib"),
            QStringLiteral("libjpeg-turbo")};
}

void TforAboutBox::ShowVersionLabels()
{
    // The names run crosswise: lblAppName takes the version text, and lblVer, with its larger bold
    // font, the product caption.
    lblAppName->setText(VersionText());
    lblVer->setText(ProductCaption());
    lblLibraries->setText(QStringLiteral("Built with:\n") + LibraryLines().join(QLatin1Char('\n')));
}

void TforAboutBox::showEvent(QShowEvent* event)
{
    ShowVersionLabels();
    QDialog::showEvent(event);
}

bool TforAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the release, whichever mouse button it was. Returning true keeps the event from the
    // label; other events go on to QDialog.
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
