/*
 * Lets the user edit colour, bold and italic of the SQL lexer's styles and see the result in a
 * sample editor. The constructor reads the styles from the sample's lexer into m_styles, whose
 * indexes match the rows of the list. Selecting a row runs showStyle(), which fills the controls;
 * changing a control runs fromControls(), which goes through SetStyle() to preview(). The caller's
 * settings are written in Save() alone.
 */
#include "editor/FormSyntHighlight.h"

#include "editor/EditorProps.h"
#include "editor/EditorSettingsDialogs.h"
#include "editor/FormEditorOptions.h"
#include "editor/FrameecSQL.h"
#include "platform/SettingsKeys.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

TformSyntHighlight::TformSyntHighlight(EditorProps& props, QWidget* parent)
    : QDialog(parent)
    , m_props(props)
{
    setObjectName(QStringLiteral("TformSyntHighlight"));
    setWindowTitle(QStringLiteral("Customize Syntax-Highlighting"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    lstStyles = new QListWidget(this);
    lstStyles->setObjectName(QStringLiteral("lstStyles"));
    top->addWidget(lstStyles, 1);
    auto* side = new QGridLayout;
    btnForeground = new TColorButton(QStringLiteral("btnForeground"), this);
    chkBold = new QCheckBox(QStringLiteral("&Bold"), this);
    chkBold->setObjectName(QStringLiteral("chkBold"));
    chkItalic = new QCheckBox(QStringLiteral("&Italic"), this);
    chkItalic->setObjectName(QStringLiteral("chkItalic"));
    side->addWidget(new QLabel(QStringLiteral("Colour"), this), 0, 0);
    side->addWidget(btnForeground, 0, 1);
    side->addWidget(chkBold, 1, 0, 1, 2);
    side->addWidget(chkItalic, 2, 0, 1, 2);
    side->setRowStretch(3, 1);
    top->addLayout(side);
    layout->addLayout(top, 1);

    fraSample = new TframeecSQL(this);
    fraSample->setObjectName(QStringLiteral("fraSample"));
    fraSample->SynecSQL->setText(QStringLiteral(
        "-- A sample\nSELECT c.name, COUNT(*) AS orders /* all of them */\n  FROM `customer` c\n"
        " WHERE c.city = 'Lisbon' AND c.id > 100\n GROUP BY c.name;\n"));
    fraSample->SynecSQL->setReadOnly(true);
    fraSample->setMinimumHeight(140);
    layout->addWidget(fraSample, 1);

    layout->addWidget(EditorSettingsDialogs::OkCancel(this, [this] { Save(); }));

    // Every style the SQL highlighter describes, as it shows now (the stored settings included).
    TSQLLexer* lexer = fraSample->SyntAnalyzer;
    // The keyword sets the highlighter fills by purpose; the Oracle-only kinds are left out.
    const QHash<int, QString> purposes{{QsciLexerSQL::KeywordSet5, QStringLiteral("Functions")},
                                       {QsciLexerSQL::KeywordSet6, QStringLiteral("Data types")},
                                       {QsciLexerSQL::KeywordSet7, QStringLiteral("Reserved words")},
                                       {QsciLexerSQL::KeywordSet8, QStringLiteral("Data dictionary names")}};
    // A style number without a description is one the lexer doesn't define, and it is skipped like
    // the Oracle and JavaDoc kinds. Both lists grow in the same pass, so row n shows m_styles[n];
    // the style number is stored in the entry because skipped numbers make the row differ from it.
    for (int style = 0; style < 128; ++style) {
        QString name = purposes.value(style, lexer->description(style));
        if (name.isEmpty() || name.contains(QLatin1String("SQL*Plus")) || name.contains(QLatin1String("JavaDoc")))
            continue;
        const QFont f = lexer->font(style);
        m_styles.append({style, lexer->color(style), f.bold(), f.italic()});
        lstStyles->addItem(name);
    }
    connect(lstStyles, &QListWidget::currentRowChanged, this, [this] { showStyle(); });
    connect(chkBold, &QCheckBox::toggled, this, [this] { fromControls(); });
    connect(chkItalic, &QCheckBox::toggled, this, [this] { fromControls(); });
    connect(btnForeground, &TColorButton::colorChanged, this, [this] { fromControls(); });
    // Must follow the connections: the change from no row to row 0 runs showStyle() and gives the
    // controls their first values.
    lstStyles->setCurrentRow(0);
    resize(620, 560);
}

void TformSyntHighlight::showStyle()
{
    const int row = lstStyles->currentRow();
    if (row < 0 || row >= m_styles.size())
        return;
    // Setting the controls emits their change signals. Without this flag fromControls() would run
    // after the first one and store a mix of the new colour and the previous row's bold and
    // italic.
    m_showing = true;
    btnForeground->SetColor(m_styles[row].color);
    chkBold->setChecked(m_styles[row].bold);
    chkItalic->setChecked(m_styles[row].italic);
    m_showing = false;
}

void TformSyntHighlight::fromControls()
{
    const int row = lstStyles->currentRow();
    if (m_showing || row < 0 || row >= m_styles.size())
        return;
    EditorPropsApply::StyleSetting s = m_styles[row];
    // An invalid colour, meaning none is set on the button, keeps the colour the style already
    // has.
    if (btnForeground->Color().isValid())
        s.color = btnForeground->Color();
    s.bold = chkBold->isChecked();
    s.italic = chkItalic->isChecked();
    SetStyle(row, s);
}

// The index is a row of the list, not a lexer style number; one out of range is ignored.
void TformSyntHighlight::SetStyle(int index, const EditorPropsApply::StyleSetting& style)
{
    if (index < 0 || index >= m_styles.size())
        return;
    m_styles[index] = style;
    preview();
}

void TformSyntHighlight::preview()
{
    // The edited styles go into a local settings object that is applied to the sample, so m_props
    // isn't written while the user tries things out.
    EditorProps sample = m_props;
    sample.SetValue(editorini::HighlightStyles, EditorPropsApply::FormatStyles(m_styles).join(QLatin1Char('\n')));
    fraSample->ApplyProps(sample);
}

void TformSyntHighlight::Save()
{
    m_props.SetValue(editorini::HighlightStyles, EditorPropsApply::FormatStyles(m_styles).join(QLatin1Char('\n')));
}
