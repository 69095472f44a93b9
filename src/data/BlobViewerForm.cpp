/*
 * Shows one grid cell as text, picture, HTML and hex dump, and lets the user step through the
 * loaded rows, load, unload, edit or clear the value. GetBlob reads the cell at the current row
 * and column into a copy and refreshes the tabs from it; only the HTML page waits until its tab is
 * in front. Changes pass through write to the frame's updateCell, and a successful one is followed
 * by GetBlob, so the tabs show what the grid then holds. The hex view formats just the rows it
 * paints.
 */
#include "data/BlobViewerForm.h"

#include "data/BlobViewer.h"
#include "data/FrameData.h"
#include "data/GridModel.h"
#include "driver/Field.h"

#include <QAction>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

// --- THexView -----------------------------------------------------------------------------------

THexView::THexView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
}

// Goes back to the top before the ranges are recomputed, since the old position means nothing for
// the new bytes.
void THexView::setData(const QByteArray& bytes)
{
    m_bytes = bytes;
    verticalScrollBar()->setValue(0);
    updateBars();
    viewport()->update();
}

QString THexView::rowText(qsizetype row) const { return TBlobView::HexLine(m_bytes, row); }

// The vertical bar counts rows and the horizontal one pixels. Must run whenever the bytes or the
// viewport size change, because both ranges depend on them.
void THexView::updateBars()
{
    const int lineHeight = fontMetrics().height();
    const qsizetype rows = TBlobView::HexRows(m_bytes.size());
    const int visible = qMax(1, viewport()->height() / qMax(1, lineHeight));
    // The maximum is the first row that still fills the view: 1000 bytes make 63 rows, and with 20
    // visible the bar stops at 43. A dump that fits gives the range 0 to 0.
    verticalScrollBar()->setRange(0, int(qMax<qsizetype>(0, rows - visible)));
    verticalScrollBar()->setPageStep(visible);
    // A full row of 16 printable bytes is the longest line in a fixed-pitch font. The extra 8
    // pixels cover the left margin of 4 that paintEvent uses and as much on the right.
    const int width = fontMetrics().horizontalAdvance(TBlobView::HexLine(QByteArray(16, 'x'), 0)) + 8;
    horizontalScrollBar()->setRange(0, qMax(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void THexView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateBars();
}

void THexView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const int lineHeight = fontMetrics().height();
    const qsizetype rows = TBlobView::HexRows(m_bytes.size());
    const qsizetype first = verticalScrollBar()->value();
    const int x = 4 - horizontalScrollBar()->value();
    int y = fontMetrics().ascent();
    // y is the text baseline, so the test lets a row cut off by the bottom edge still be drawn.
    // Starting at the scroll position and stopping there keeps the cost tied to the window's
    // height, not to the size of the value.
    for (qsizetype row = first; row < rows && y - lineHeight < viewport()->height(); ++row, y += lineHeight)
        painter.drawText(x, y, rowText(row));
}

// --- TSafeTextBrowser ---------------------------------------------------------------------------

namespace {
// The document would otherwise read any local file a page names by itself.
class TSafeDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};
} // namespace

TSafeTextBrowser::TSafeTextBrowser(QWidget* parent) : QTextBrowser(parent)
{
    // Replaced before any page is set, so each page is parsed by the document that loads nothing.
    // The browser is its parent and deletes it.
    setDocument(new TSafeDocument(this));
    // A clicked link neither navigates inside the view nor opens an outside program.
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

QVariant TSafeTextBrowser::loadResource(int, const QUrl&)
{
    // Stored HTML may name pictures, style sheets or pages anywhere: none is fetched.
    return QVariant();
}

// The source text is kept by hand, as the content is set directly and not loaded from an address.
void TSafeTextBrowser::showBlank()
{
    clear();
    m_source = QStringLiteral("about:blank");
}

// The bytes are read as UTF-8 whatever the column's character set; invalid sequences become
// replacement characters.
void TSafeTextBrowser::showHtml(const QByteArray& bytes)
{
    setHtml(QString::fromUtf8(bytes));
    m_source = QStringLiteral("value");
}

// --- TformBlobViewer ----------------------------------------------------------------------------

TformBlobViewer::TformBlobViewer(TframeData* frame, int row, int column, QWidget* parent)
    : QDialog(parent), m_frame(frame), m_row(row), m_column(column)
{
    setObjectName(QStringLiteral("formBlobViewer"));
    setWindowTitle(tr("Blob Viewer"));
    const TGridColumns* columns = frame->model()->columns();
    // Without a matching column description, the name and the binary flag keep their initial
    // values.
    if (columns && column >= 0 && column < columns->count()) {
        m_fieldName = columns->descs[size_t(column)].Name;
        m_binary = columns->descs[size_t(column)].IsBinary();
    }

    pcBlob = new QTabWidget(this);
    pcBlob->setObjectName(QStringLiteral("pcBlob"));
    auto* tabText = new QWidget;
    tabText->setObjectName(QStringLiteral("tabText"));
    tbFileBar = new QToolBar(tr("File bar"), tabText);
    tbFileBar->setObjectName(QStringLiteral("tbFileBar"));
    actEditText = tbFileBar->addAction(tr("Edit text"));
    actEditText->setObjectName(QStringLiteral("actEditText"));
    actSaveText = tbFileBar->addAction(tr("Save text"));
    actSaveText->setObjectName(QStringLiteral("actSaveText"));
    actClearText = tbFileBar->addAction(tr("Clear Text"));
    actClearText->setObjectName(QStringLiteral("actClearText"));
    fraSQL = new QPlainTextEdit(tabText);
    fraSQL->setObjectName(QStringLiteral("fraSQL"));
    fraSQL->setReadOnly(true);
    fraSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    fraSQL->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* textLayout = new QVBoxLayout(tabText);
    textLayout->setContentsMargins(0, 0, 0, 0);
    textLayout->addWidget(tbFileBar);
    textLayout->addWidget(fraSQL);
    pcBlob->addTab(tabText, tr("Text"));

    auto* picture = new QScrollArea;
    picture->setObjectName(QStringLiteral("tabImage"));
    picture->setAlignment(Qt::AlignCenter);
    tmspic = new QLabel;
    tmspic->setObjectName(QStringLiteral("tmspic"));
    tmspic->setAlignment(Qt::AlignCenter);
    picture->setWidget(tmspic);
    // The label grows to fill the area, which keeps a small picture centred; a larger one gets
    // scroll bars.
    picture->setWidgetResizable(true);
    pcBlob->addTab(picture, tr("Image"));

    webViewer = new TSafeTextBrowser;
    webViewer->setObjectName(QStringLiteral("webViewer"));
    pcBlob->addTab(webViewer, tr("HTML"));

    MPHexEditorEx = new THexView;
    MPHexEditorEx->setObjectName(QStringLiteral("MPHexEditorEx"));
    pcBlob->addTab(MPHexEditorEx, tr("Hexadecimal"));

    const auto button = [this](const QString& caption, const char* name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // In a dialog, a focused auto-default button would take over the Enter key; with this off,
        // Enter stays with the one default button set below.
        b->setAutoDefault(false);
        return b;
    };
    btnClose = button(tr("&Close"), "btnClose");
    btnUnload = button(tr("&Unload"), "btnUnload");
    btnNext = button(tr("&Next"), "btnNext");
    btnPrior = button(tr("&Prior"), "btnPrior");
    btnLoad = button(tr("&Load"), "btnLoad");
    btnClear = button(tr("Clear"), "btnClear");
    btnUnload->setDefault(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnPrior, btnNext, btnLoad, btnUnload, btnClear})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcBlob, 1);
    layout->addLayout(buttons);
    resize(720, 520);

    // An empty result means the user cancelled, and the button handlers then do nothing.
    AskFileName = [this](bool save) {
        if (save) {
            QFileDialog dialog(this, tr("Save"), QString(), TBlobView::FileFilter());
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            // Added only when the typed name has no extension.
            dialog.setDefaultSuffix(QStringLiteral("jpeg"));
            return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                             : QString();
        }
        return QFileDialog::getOpenFileName(this, tr("Open"), QString(), TBlobView::FileFilter());
    };
    ShowMessage = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };

    // Renders the page that GetBlob left pending, once the user turns to its tab.
    connect(pcBlob, &QTabWidget::currentChanged, this, [this] {
        if (pcBlob->currentWidget() == webViewer)
            showPage();
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { btnPriorClick(); });
    connect(btnLoad, &QPushButton::clicked, this, [this] { btnLoadClick(); });
    connect(btnUnload, &QPushButton::clicked, this, [this] { btnUnloadClick(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { btnClearClick(); });
    connect(actEditText, &QAction::triggered, this, [this] { actEditTextExecute(); });
    connect(actSaveText, &QAction::triggered, this, [this] { actSaveTextExecute(); });
    connect(actClearText, &QAction::triggered, this, [this] { actClearTextExecute(); });
    // Comes last because it fills the widgets created above.
    GetBlob();
}

// Reloads the tabs from the current cell. A cell that can't be read is treated like NULL: the
// text, picture and dump are emptied and the page stays blank. Text edited but not saved is
// replaced.
void TformBlobViewer::GetBlob()
{
    m_value.clear();
    m_isNull = true;
    TGridModel* model = m_frame ? m_frame->model() : nullptr;
    const char* bytes = nullptr;
    qsizetype length = 0;
    if (model && model->raw(m_row, m_column, &bytes, &length)) {
        // A deep copy, so the value no longer depends on the model's buffer, which a later write
        // may change.
        m_value = QByteArray(bytes, length);
        m_isNull = false;
    }
    // Text: binary values as UTF-8, text columns in the character set they arrived in.
    QString text;
    if (!m_isNull) {
        const TGridColumns* columns = model->columns();
        text = m_binary ? QString::fromUtf8(m_value)
                        : TField::ToString(columns->descs[size_t(m_column)], m_value.constData(), m_value.size(),
                                           &columns->charsets[size_t(m_column)]);
    }
    // Setting the text also clears the document's modified flag, which actSaveTextExecute relies
    // on to tell a user's edit from a freshly loaded value.
    fraSQL->setPlainText(text);
    fraSQL->setReadOnly(true);
    const TBlobImageKind kind = TBlobView::ImageKind(m_value);
    QImage image;
    if (!m_isNull && TBlobView::ShowsPicture(kind))
        image.loadFromData(m_value);
    // An empty pixmap is set when there is no picture or decoding failed, otherwise the previous
    // record's picture would remain.
    tmspic->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    MPHexEditorEx->setData(m_value);
    // The page is laid out when its tab is shown (a large value costs time there).
    webViewer->showBlank();
    m_htmlPending = !m_isNull;
    // When the HTML tab is already in front, no tab change will follow to trigger the rendering.
    if (pcBlob->currentWidget() == webViewer)
        showPage();
    updateButtons();
}

void TformBlobViewer::showPage()
{
    if (!m_htmlPending)
        return;
    // Cleared so that returning to the tab doesn't lay out the same value again.
    m_htmlPending = false;
    webViewer->showHtml(m_value);
}

void TformBlobViewer::updateButtons()
{
    // Only loaded rows count: with 50 of them, row 49 is the last and Next is disabled, even if
    // the query has more.
    const int rows = m_frame ? m_frame->model()->loadedRows() : 0;
    btnPrior->setEnabled(m_row > 0);
    btnNext->setEnabled(m_row + 1 < rows);
    setWindowTitle(tr("Blob Viewer") + (m_fieldName.isEmpty() ? QString() : QStringLiteral(" - ") + m_fieldName));
}

// Ignores a row outside the loaded ones, so the Next and Prior handlers pass their neighbour row
// unchecked.
void TformBlobViewer::moveTo(int row)
{
    if (!m_frame || row < 0 || row >= m_frame->model()->loadedRows())
        return;
    // Set before GetBlob, which reads the cell at this row.
    m_row = row;
    // The grid follows, so it stays on the record last shown.
    QTableView* view = m_frame->tableView();
    view->setCurrentIndex(m_frame->model()->index(row, m_column));
    GetBlob();
}

void TformBlobViewer::btnNextClick() { moveTo(m_row + 1); }
void TformBlobViewer::btnPriorClick() { moveTo(m_row - 1); }

// Returns true only when the frame accepted the value. Callers reload only then, so after a
// refusal the user's edited text stays in the editor for another try.
bool TformBlobViewer::write(const QVariant& value)
{
    if (!m_frame) {
        ShowMessage(tr("The grid is gone."));
        return false;
    }
    const QString error = m_frame->updateCell(m_row, m_column, value);
    if (!error.isEmpty()) {
        ShowMessage(error);
        return false;
    }
    return true;
}

void TformBlobViewer::btnLoadClick()
{
    const QString path = AskFileName(false);
    if (path.isEmpty())
        return;
    QByteArray bytes;
    QString error;
    if (!TBlobView::ReadFileBytes(path, bytes, &error)) {
        ShowMessage(error);
        return;
    }
    // The file's bytes are passed on unconverted, for text columns too.
    if (write(bytes))
        GetBlob();
}

void TformBlobViewer::btnUnloadClick()
{
    const QString path = AskFileName(true);
    QString error;
    // Writes the bytes as last read from the cell, not the text in the editor, so unsaved edits
    // are not included. A NULL gives an empty file.
    if (!path.isEmpty() && !TBlobView::WriteFileBytes(path, m_value, &error))
        ShowMessage(error);
}

void TformBlobViewer::btnClearClick()
{
    if (m_isNull)
        return;
    // An invalid QVariant stands for NULL, as distinct from an empty value.
    if (write(QVariant()))
        GetBlob();
}

// Lasts until the next GetBlob, which makes the editor read-only again.
void TformBlobViewer::actEditTextExecute() { fraSQL->setReadOnly(false); }

void TformBlobViewer::actClearTextExecute()
{
    fraSQL->clear();
    // Clearing the editor resets the modified flag, and without setting it again Save text would
    // take the text as unchanged and write nothing.
    fraSQL->document()->setModified(true);
}

void TformBlobViewer::actSaveTextExecute()
{
    // Saving the text as shown would rewrite a binary value through a text conversion (and the
    // text view's own line-break handling): nothing is written unless the text was changed.
    if (!fraSQL->document()->isModified())
        return;
    const QString text = fraSQL->toPlainText();
    // Built from pointer and length, the byte array for an emptied text is empty but not null.
    // Both UTF-8 temporaries live until the end of the expression, by which time the bytes are
    // copied.
    const QVariant value = m_binary ? QVariant(QByteArray(text.toUtf8().constData(), text.toUtf8().size()))
                                    : QVariant(text);
    if (write(value))
        GetBlob();
}

// Opens the viewer modally on the grid's current cell. The checks ensure a valid cell in a loaded
// row with known columns, which the viewer needs to read and decode the value.
void OpenBlobViewer(TframeData* frame)
{
    const QModelIndex current = frame->tableView()->currentIndex();
    TGridModel* model = frame->model();
    if (!current.isValid() || !model->columns() || current.row() >= model->loadedRows()) {
        QMessageBox::information(frame, TformBlobViewer::tr("Blob Viewer"), TformBlobViewer::tr("Select a cell of the grid first."));
        return;
    }
    TformBlobViewer viewer(frame, current.row(), current.column(), frame);
    viewer.exec();
}
