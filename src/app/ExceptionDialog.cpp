/*
 * Shows an error text in a dialog with a system report that folds out below it, and copies both to
 * the clipboard. InstallAsErrorPresenter connects it to the program's error reports and to the
 * engine's messages; each presented report gets its own dialog, filled through the setters and run
 * modally. The system report is gathered late, on the first show or copy, and FDetailsBuilt makes
 * later setter calls rebuild it. The constructor measures the folded and unfolded heights that
 * SetDetailsVisible then switches between.
 */
#include "app/ExceptionDialog.h"

#include "monitors/SystemReport.h"
#include "platform/ThrowStack.h"
#include "session/ErrorReport.h"
#include "sync/engine/EngineTypes.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

#include <exception>

TExceptionDialog::TExceptionDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ExceptionDialog"));
    setWindowTitle(QStringLiteral("Error Manager"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    TextLabel = new QPlainTextEdit(this);
    TextLabel->setObjectName(QStringLiteral("TextLabel"));
    TextLabel->setReadOnly(true);
    TextLabel->setFrameShape(QFrame::NoFrame);
    TextLabel->setToolTip(QStringLiteral("Use Ctrl+C to copy the report to the clipboard"));
    TextLabel->setMinimumSize(420, 90);
    TextLabel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    DetailsBtn = new QPushButton(QStringLiteral("&Details"), this);
    DetailsBtn->setObjectName(QStringLiteral("DetailsBtn"));
    DetailsBtn->setToolTip(QStringLiteral("Show or hide additional information|"));
    // Stays disabled until showEvent has built the details, so an empty memo cannot be folded out.
    DetailsBtn->setEnabled(false);
    SendBtn = new QPushButton(QStringLiteral("&Send"), this);
    SendBtn->setObjectName(QStringLiteral("SendBtn"));
    SendBtn->setToolTip(QStringLiteral("Technical Forum"));
    SendBtn->setEnabled(false);
    // The button opened the maker's forum; this program has no forum to open.
    SendBtn->setVisible(false);
    Button1 = new QPushButton(QStringLiteral("&Copy"), this);
    Button1->setObjectName(QStringLiteral("Button1"));

    BevelDetails = new QFrame(this);
    BevelDetails->setObjectName(QStringLiteral("BevelDetails"));
    BevelDetails->setFrameShape(QFrame::HLine);
    BevelDetails->setFrameShadow(QFrame::Sunken);

    DetailsMemo = new QPlainTextEdit(this);
    DetailsMemo->setObjectName(QStringLiteral("DetailsMemo"));
    DetailsMemo->setReadOnly(true);
    DetailsMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    DetailsMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DetailsMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DetailsMemo->setMinimumHeight(160);

    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(TextLabel, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OkBtn);
    buttons->addWidget(DetailsBtn);
    buttons->addWidget(SendBtn);
    buttons->addWidget(Button1);
    buttons->addStretch();
    top->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(BevelDetails);
    layout->addWidget(DetailsMemo, 1);
    layout->setContentsMargins(8, 8, 8, 3);

    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(DetailsBtn, &QPushButton::clicked, this, [this] { SetDetailsVisible(!FDetailsVisible); });
    connect(Button1, &QPushButton::clicked, this, &TExceptionDialog::CopyReportToClipboard);
    // A text box with the focus would handle Ctrl+C itself and copy just its selection; the filter
    // sees the key first and copies the whole report.
    for (QWidget* w : {static_cast<QWidget*>(TextLabel), static_cast<QWidget*>(DetailsMemo)})
        w->installEventFilter(this);

    // Must be read before the memo is hidden, because a layout leaves hidden widgets out of its
    // size hint. The height taken after adjustSize is the folded one.
    FFullHeight = sizeHint().height();
    DetailsMemo->hide();
    DetailsMemo->setEnabled(false);
    DetailsBtn->setText(DetailsCaption(DetailsBtn->text(), false));
    adjustSize();
    FNonDetailsHeight = height();
    setFixedHeight(FNonDetailsHeight);
}

void TExceptionDialog::setDerror(const QString& text)
{
    // The new text can have a different number of lines, so the scroll bar is decided again right
    // after it is set.
    TextLabel->setPlainText(ErrorReportDisplayText(text));
    UpdateTextScrollBar();
}

void TExceptionDialog::setDNote(const QString& note)
{
    // Before the details are built the note is only stored, which keeps the setters cheap and lets
    // them run in either order; afterwards the memo is rebuilt to include it.
    FNote = note;
    if (FDetailsBuilt)
        BuildDetails();
}

void TExceptionDialog::setDStack(const QString& stack)
{
    FStack = stack;
    if (FDetailsBuilt)
        BuildDetails();
}

QString TExceptionDialog::DetailsCaption(const QString& caption, bool shown)
{
    QString bare = caption;
    // Removing the old arrows first keeps them from piling up, as the caller passes in the current
    // caption: "&Details >>" becomes "<< &Details" and then "&Details >>" again.
    bare.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    bare = bare.trimmed();
    return shown ? QStringLiteral("<< ") + bare : bare + QStringLiteral(" >>");
}

void TExceptionDialog::BuildDetails()
{
    SystemReport::Facts facts = SystemReport::collect();
    // Note and stack share the stack section of the report, note first. The line feed is added
    // only when both have text, so a lone one gets no blank line.
    facts.stack = FNote.isEmpty() ? FStack
                  : FStack.isEmpty() ? FNote
                                     : FNote + QLatin1Char('\n') + FStack;
    DetailsMemo->setPlainText(SystemReport::build(facts));
    DetailsMemo->moveCursor(QTextCursor::Start);
    FDetailsBuilt = true;
}

void TExceptionDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs once per dialog, and not at all if a copy has already built the details. The wait
    // cursor covers the time the system facts take to collect.
    if (!FDetailsBuilt) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        BuildDetails();
        SendBtn->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    OkBtn->setEnabled(true);
    DetailsBtn->setEnabled(true);
    OkBtn->setFocus();
}

void TExceptionDialog::SetDetailsVisible(bool visible)
{
    // Without this return, a second call to fold would store the folded height in FFullHeight and
    // lose the unfolded one.
    if (visible == FDetailsVisible)
        return;
    FDetailsVisible = visible;
    DetailsBtn->setText(DetailsCaption(DetailsBtn->text(), visible));
    if (visible) {
        const int screenHeight = screen() ? screen()->availableGeometry().height() : 4096;
        // Lifts the fixed height set while folded, which would otherwise clamp the resize below.
        // With a folded height of 150 the minimum becomes 250, and the maximum is the screen's
        // height or 250, whichever is larger.
        setMinimumHeight(FNonDetailsHeight + 100);
        setMaximumHeight(qMax(screenHeight, FNonDetailsHeight + 100));
        DetailsMemo->setEnabled(true);
        DetailsMemo->show();
        resize(width(), qMax(FFullHeight, FNonDetailsHeight + 100));
    } else {
        // Remembers the current height for the next unfolding, so it has to be read before the
        // memo is hidden and the height is fixed.
        FFullHeight = height();
        DetailsMemo->hide();
        DetailsMemo->setEnabled(false);
        setFixedHeight(FNonDetailsHeight);
        resize(width(), FNonDetailsHeight);
    }
    UpdateTextScrollBar();
}

QString TExceptionDialog::ReportText() const
{
    // Reads the memo whether or not it is visible, so a copy holds the details even while they are
    // folded away.
    return TextLabel->toPlainText() + QLatin1Char('\n') + DetailsMemo->toPlainText();
}

void TExceptionDialog::CopyReportToClipboard()
{
    // A copy can be asked for before the first show, when the memo is still empty.
    if (!FDetailsBuilt)
        BuildDetails();
    QApplication::clipboard()->setText(ReportText());
}

bool TExceptionDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends ShortcutOverride ahead of the key press. Accepting it makes Ctrl+C arrive as an
    // ordinary key press instead of triggering a shortcut, and copying only on KeyPress keeps one
    // stroke from copying and beeping twice.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            if (event->type() == QEvent::KeyPress) {
                CopyReportToClipboard();
                QApplication::beep();
            }
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TExceptionDialog::keyPressEvent(QKeyEvent* event)
{
    // Covers Ctrl+C when the focus is outside the two text boxes, for example on a button. Other
    // keys go on to QDialog, which handles Enter and Escape.
    if (event->matches(QKeySequence::Copy)) {
        CopyReportToClipboard();
        QApplication::beep();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TExceptionDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    UpdateTextScrollBar();
}

void TExceptionDialog::UpdateTextScrollBar()
{
    const int lineHeight = TextLabel->fontMetrics().height();
    const int lines = TextLabel->document()->lineCount();
    // In a viewport 90 pixels high with lines of 15, six lines just fit and show no bar, while
    // seven need 105 and do. The result depends on both text and height, so it is worked out again
    // whenever either changes.
    TextLabel->setVerticalScrollBarPolicy(lines * lineHeight > TextLabel->viewport()->height()
                                              ? Qt::ScrollBarAlwaysOn
                                              : Qt::ScrollBarAlwaysOff);
}

void TExceptionDialog::InstallAsErrorPresenter()
{
    // The handler captures nothing, so it depends on no existing dialog. exec returns only when
    // the dialog is closed, so the code reporting the error waits until then.
    SetErrorReportPresenter([](const QString& text, const QString& note) {
        TExceptionDialog dialog(QApplication::activeWindow());
        dialog.setDerror(text);
        dialog.setDNote(note);
        // Shown from a handler: the stack recorded when that failure was raised.
        if (std::current_exception())
            dialog.setDStack(ThrowStack::LastText());
        dialog.exec();
    });
    // What the structure engine reports goes to the same dialog, opened in the user-interface
    // thread when the engine runs in another one.
    SetEngineShowMessageHandler([](const QString& text) {
        // Widgets may be used only in the application's thread. From another thread the text is
        // copied into a queued call and the engine carries on without waiting for the dialog. An
        // exception being handled in the engine's thread is not current in the user-interface
        // thread, so it adds no stack there.
        if (!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread())
            ShowErrorReport(text);
        else
            QMetaObject::invokeMethod(QCoreApplication::instance(), [text] { ShowErrorReport(text); }, Qt::QueuedConnection);
    });
}
