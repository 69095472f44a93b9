#pragma once
// "Customize Syntax-Highlighting": colour, bold and italic of each kind of SQL text, with a
// sample that shows them.
#include "editor/EditorPropsApply.h"

#include <QDialog>

class EditorProps;
class QCheckBox;
class QListWidget;
class TColorButton;
class TframeecSQL;

class TformSyntHighlight : public QDialog {
    Q_OBJECT
public:
    explicit TformSyntHighlight(EditorProps& props, QWidget* parent = nullptr);
    /// Writes every style into the settings.
    void Save();
    /// The styles as shown now.
    QList<EditorPropsApply::StyleSetting> Styles() const { return m_styles; }
    /// Changes a style (the sample follows).
    void SetStyle(int index, const EditorPropsApply::StyleSetting& style);

    QListWidget* lstStyles = nullptr;
    TColorButton* btnForeground = nullptr;
    QCheckBox *chkBold = nullptr, *chkItalic = nullptr;
    TframeecSQL* fraSample = nullptr;

private:
    void showStyle();
    void fromControls();
    void preview();
    EditorProps& m_props;
    QList<EditorPropsApply::StyleSetting> m_styles;
    bool m_showing = false;
};
