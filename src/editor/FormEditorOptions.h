#pragma once
// "Editor Options": the shared editor settings (font, tabs, margins, gutter, colours).
#include <QColor>
#include <QDialog>
#include <QPushButton>

class EditorProps;
class QCheckBox;
class QFontComboBox;
class QSpinBox;

/// A button that shows and picks a colour; "Default" (no colour) follows the desktop.
class TColorButton : public QPushButton {
    Q_OBJECT
public:
    explicit TColorButton(const QString& name, QWidget* parent = nullptr);
    QColor Color() const { return m_color; }
    void SetColor(const QColor& color);

signals:
    void colorChanged();

private:
    QColor m_color;
};

class TformEditorOptions : public QDialog {
    Q_OBJECT
public:
    /// Shows `props`; Save() writes the controls back into it.
    explicit TformEditorOptions(EditorProps& props, QWidget* parent = nullptr);
    void Save();

    QFontComboBox* cbFont = nullptr;
    QSpinBox *seFontSize = nullptr, *seTabWidth = nullptr, *seBlockIndent = nullptr, *seRightMargin = nullptr,
             *seGutterWidth = nullptr, *seUndoLimit = nullptr, *seCollapseLevel = nullptr;
    QCheckBox *chkTabsAsSpaces = nullptr, *chkOverwrite = nullptr, *chkShowRightMargin = nullptr,
              *chkGutterVisible = nullptr, *chkLineNumbers = nullptr;
    /// The editing options ("Options"): auto indent, brace matching, indentation guides,
    /// highlighted caret line, scrolling past the end of a line.
    QCheckBox *chkAutoIndent = nullptr, *chkBraceMatching = nullptr, *chkIndentGuides = nullptr,
              *chkCaretLine = nullptr, *chkScrollPastEol = nullptr;
    TColorButton *btnColor = nullptr, *btnRightMarginColor = nullptr, *btnGutterColor = nullptr;

private:
    EditorProps& m_props;
};

