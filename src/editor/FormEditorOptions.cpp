/*
 * Builds the dialog that edits the shared editor settings, together with the colour button it uses
 * three times. The constructor creates the controls first and then fills them from the settings
 * object, so the controls hold a working copy while the user edits. Nothing reaches the settings
 * until Save() runs, which turns each control back into text under its own key. An invalid QColor
 * stands for "Default" on the whole way from settings to button and back, and the on/off editing
 * options share one integer of bits.
 */
#include "editor/FormEditorOptions.h"

#include "editor/EditorProps.h"
#include "editor/EditorSettingsDialogs.h"
#include "platform/SettingsKeys.h"

#include <algorithm>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

// The menu drives the button: its two entries both end in SetColor(), so the stored colour,
// caption and background change together. The final SetColor() call gives a new button its
// "Default" look before an owner loads a real colour.
TColorButton::TColorButton(const QString& name, QWidget* parent)
    : QPushButton(parent)
{
    setObjectName(name);
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("Choose..."), this, [this] {
        // The picker needs a valid colour to start from, so a button on "Default" opens it at
        // white without storing white.
        const QColor c = QColorDialog::getColor(m_color.isValid() ? m_color : Qt::white, this);
        // A cancelled picker returns an invalid colour. Passing that on would silently reset the
        // button to "Default", so the current choice is kept instead.
        if (c.isValid())
            SetColor(c);
    });
    menu->addAction(QStringLiteral("Default"), this, [this] { SetColor(QColor()); });
    setMenu(menu);
    SetColor(QColor());
}

// Stores the colour and redraws the button as its own preview; an invalid colour means "Default".
void TColorButton::SetColor(const QColor& color)
{
    m_color = color;
    setText(color.isValid() ? color.name() : QStringLiteral("Default"));
    // The caption has to stay readable on its own background, so a lightness below 128 gets white
    // text and the rest black: #404040 has lightness 64 and gets white, #c0c0c0 has 192 and gets
    // black. With no colour the style sheet is emptied, which gives the button its normal look
    // back.
    setStyleSheet(color.isValid() ? QStringLiteral("QPushButton { background-color: %1; color: %2; }")
                                        .arg(color.name(), color.lightness() < 128 ? QStringLiteral("white")
                                                                                   : QStringLiteral("black"))
                                  : QString());
    // Emitted on each call, even when the colour is the same as before, so a connected slot also
    // hears the values that are loaded by code.
    emit colorChanged();
}

namespace {
// The range is set here, before a value is loaded, because QSpinBox clamps setValue() to it. A
// stored tab width of 100 would show as 64 in a box made for 1 to 64, and Save() would then write
// 64.
QSpinBox* spin(const char* name, int from, int to, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(from, to);
    return s;
}
QCheckBox* check(const char* name, const QString& caption, QWidget* parent)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}
// The text form of a switch in the settings, used for the check boxes that have a key of their
// own.
QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }
} // namespace

TformEditorOptions::TformEditorOptions(EditorProps& props, QWidget* parent)
    : QDialog(parent)
    , m_props(props)
{
    setObjectName(QStringLiteral("TformEditorOptions"));
    setWindowTitle(QStringLiteral("Editor Options"));
    auto* layout = new QVBoxLayout(this);

    auto* fontBox = new QGroupBox(QStringLiteral("Font"), this);
    auto* fontRow = new QHBoxLayout(fontBox);
    cbFont = new QFontComboBox(fontBox);
    cbFont->setObjectName(QStringLiteral("cbFont"));
    seFontSize = spin("seFontSize", 4, 72, fontBox);
    fontRow->addWidget(cbFont, 1);
    fontRow->addWidget(seFontSize);
    layout->addWidget(fontBox);

    auto* editBox = new QGroupBox(QStringLiteral("Editing"), this);
    auto* form = new QFormLayout(editBox);
    seTabWidth = spin("seTabWidth", 1, 64, editBox);
    seBlockIndent = spin("seBlockIndent", 1, 16, editBox);
    chkTabsAsSpaces = check("chkTabsAsSpaces", QStringLiteral("Insert spaces instead of tabs"), editBox);
    chkOverwrite = check("chkOverwrite", QStringLiteral("Overwrite mode"), editBox);
    form->addRow(QStringLiteral("Tab width"), seTabWidth);
    form->addRow(QStringLiteral("Block indent"), seBlockIndent);
    seUndoLimit = spin("seUndoLimit", 0, 100000, editBox);
    seCollapseLevel = spin("seCollapseLevel", 0, 100, editBox);
    seCollapseLevel->setToolTip(QStringLiteral("Blocks nested less deeply stay open on Full Collapse (0: all fold)"));
    form->addRow(chkTabsAsSpaces);
    form->addRow(chkOverwrite);
    form->addRow(QStringLiteral("Undo limit"), seUndoLimit);
    form->addRow(QStringLiteral("Collapse level"), seCollapseLevel);
    layout->addWidget(editBox);

    auto* optionBox = new QGroupBox(QStringLiteral("Options"), this);
    auto* optionGrid = new QVBoxLayout(optionBox);
    chkAutoIndent = check("chkAutoIndent", QStringLiteral("Auto indent"), optionBox);
    chkBraceMatching = check("chkBraceMatching", QStringLiteral("Highlight matching brackets"), optionBox);
    chkIndentGuides = check("chkIndentGuides", QStringLiteral("Show indentation guides"), optionBox);
    chkCaretLine = check("chkCaretLine", QStringLiteral("Highlight the caret's line"), optionBox);
    chkScrollPastEol = check("chkScrollPastEol", QStringLiteral("Caret moves past the end of a line"), optionBox);
    for (QCheckBox* c : {chkAutoIndent, chkBraceMatching, chkIndentGuides, chkCaretLine, chkScrollPastEol})
        optionGrid->addWidget(c);
    layout->addWidget(optionBox);

    auto* viewBox = new QGroupBox(QStringLiteral("Display"), this);
    auto* view = new QFormLayout(viewBox);
    chkShowRightMargin = check("chkShowRightMargin", QStringLiteral("Show right margin"), viewBox);
    seRightMargin = spin("seRightMargin", 1, 1000, viewBox);
    chkGutterVisible = check("chkGutterVisible", QStringLiteral("Show gutter"), viewBox);
    seGutterWidth = spin("seGutterWidth", 0, 200, viewBox);
    chkLineNumbers = check("chkLineNumbers", QStringLiteral("Show line numbers"), viewBox);
    btnColor = new TColorButton(QStringLiteral("btnColor"), viewBox);
    btnRightMarginColor = new TColorButton(QStringLiteral("btnRightMarginColor"), viewBox);
    btnGutterColor = new TColorButton(QStringLiteral("btnGutterColor"), viewBox);
    view->addRow(chkShowRightMargin);
    view->addRow(QStringLiteral("Right margin"), seRightMargin);
    view->addRow(chkGutterVisible);
    view->addRow(QStringLiteral("Gutter width"), seGutterWidth);
    view->addRow(chkLineNumbers);
    view->addRow(QStringLiteral("Background"), btnColor);
    view->addRow(QStringLiteral("Right margin colour"), btnRightMarginColor);
    view->addRow(QStringLiteral("Gutter colour"), btnGutterColor);
    layout->addWidget(viewBox);

    // Save() is handed over as the callback of the button row, so the dialog itself needs no
    // accept handler for writing the settings.
    layout->addWidget(EditorSettingsDialogs::OkCancel(this, [this] { Save(); }));
    // Wide enough for its title and the font names.
    resize(std::max(sizeHint().width(), fontMetrics().averageCharWidth() * 60), sizeHint().height());

    // Loading comes last because the controls must exist and have their ranges by now.
    const QFont font = props.Font();
    cbFont->setCurrentFont(font);
    // QFont reports a point size of -1 when its size was given in pixels. The box then shows 10,
    // and Save() stores that as the point size.
    seFontSize->setValue(font.pointSize() > 0 ? font.pointSize() : 10);
    seTabWidth->setValue(props.TabWidth());
    seBlockIndent->setValue(props.BlockIndent());
    chkTabsAsSpaces->setChecked(props.TabsAsSpaces());
    chkOverwrite->setChecked(props.Overwrite());
    seUndoLimit->setValue(props.UndoLimit());
    seCollapseLevel->setValue(props.CollapseLevel());
    // These five boxes each show one bit of the combined options value, unlike the switches above,
    // which have separate keys.
    chkAutoIndent->setChecked(props.Option(EditorProps::AutoIndent));
    chkBraceMatching->setChecked(props.Option(EditorProps::BraceMatching));
    chkIndentGuides->setChecked(props.Option(EditorProps::IndentationGuides));
    chkCaretLine->setChecked(props.Option(EditorProps::HighlightCaretLine));
    chkScrollPastEol->setChecked(props.Option(EditorProps::ScrollPastEndOfLine));
    chkShowRightMargin->setChecked(props.ShowRightMargin());
    seRightMargin->setValue(props.RightMargin());
    chkGutterVisible->setChecked(props.GutterVisible());
    seGutterWidth->setValue(props.GutterWidth());
    chkLineNumbers->setChecked(props.LineNumbersVisible());
    // An invalid colour from the settings is passed on as it is and shows as "Default".
    btnColor->SetColor(props.Color());
    btnRightMarginColor->SetColor(props.RightMarginColor());
    btnGutterColor->SetColor(props.GutterColor());
}

// Writes all controls without checking which of them changed. The values go out as text, so each
// one must be in the form the settings getters used by the constructor can read back.
void TformEditorOptions::Save()
{
    // The font box offers no size, so the size is put in from its own spin box before toString()
    // packs the font into one text.
    QFont font = cbFont->currentFont();
    font.setPointSize(seFontSize->value());
    m_props.SetValue(editorini::Font, font.toString());
    m_props.SetValue(editorini::TabListAsString, QString::number(seTabWidth->value()));
    m_props.SetValue(editorini::BlockIndent, QString::number(seBlockIndent->value()));
    m_props.SetValue(editorini::TabMode, flag(chkTabsAsSpaces->isChecked()));
    m_props.SetValue(editorini::ReplaceMode, flag(chkOverwrite->isChecked()));
    m_props.SetValue(editorini::UndoLimit, QString::number(seUndoLimit->value()));
    m_props.SetValue(editorini::CollapseLevel, QString::number(seCollapseLevel->value()));
    // Starting from the stored value keeps option bits that have no check box in this dialog;
    // starting from 0 would clear them.
    int options = m_props.Options();
    // Sets or clears one option and leaves the other bits alone. With options at 5 and an option
    // of value 4, a cleared box gives 5 & ~4 = 1, and a ticked box gives 5 again.
    const auto setOption = [&options](EditorProps::EditorOption option, const QCheckBox* box) {
        options = box->isChecked() ? options | option : options & ~option;
    };
    setOption(EditorProps::AutoIndent, chkAutoIndent);
    setOption(EditorProps::BraceMatching, chkBraceMatching);
    setOption(EditorProps::IndentationGuides, chkIndentGuides);
    setOption(EditorProps::HighlightCaretLine, chkCaretLine);
    setOption(EditorProps::ScrollPastEndOfLine, chkScrollPastEol);
    // Written once, after the five boxes have been merged in.
    m_props.SetValue(editorini::Options, QString::number(options));
    m_props.SetValue(editorini::ShowRightMargin, flag(chkShowRightMargin->isChecked()));
    m_props.SetValue(editorini::RightMargin, QString::number(seRightMargin->value()));
    m_props.SetValue(editorini::GutterVisible, flag(chkGutterVisible->isChecked()));
    m_props.SetValue(editorini::GutterWidth, QString::number(seGutterWidth->value()));
    m_props.SetValue(editorini::LineNumbersVisible, flag(chkLineNumbers->isChecked()));
    // An invalid QColor still gives "#000000" as its name, so without the check "Default" would be
    // stored as black. Empty text is stored for it instead.
    const auto colorText = [](const TColorButton* b) {
        const QColor c = b->Color();
        return c.isValid() ? c.name() : QString();
    };
    m_props.SetValue(editorini::Color, colorText(btnColor));
    m_props.SetValue(editorini::RightMarginColor, colorText(btnRightMarginColor));
    m_props.SetValue(editorini::GutterColor, colorText(btnGutterColor));
}
