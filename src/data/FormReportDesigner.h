#pragma once
// The report designer of a grid or list printout: title, columns (shown, order, widths),
// fonts, orientation, margins, page header and footer, fit to page width, with preview and
// print. The layout itself is a TReportLayout; the dialog only edits it.
#include "data/GridPrinter.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class TformReportDesigner : public QDialog {
    Q_OBJECT
public:
    explicit TformReportDesigner(QWidget* parent = nullptr);

    /// The rows the preview and print show.
    void setSource(const TReportSource& source) { m_source = source; }
    /// Shows a layout in the controls.
    void setLayout(const TReportLayout& layout);
    /// The layout the controls describe.
    TReportLayout layoutValue() const;

    QLineEdit* edTitle = nullptr;
    QFontComboBox* cbTitleFont = nullptr;
    QDoubleSpinBox* spTitleSize = nullptr;
    QCheckBox* chkTitleBold = nullptr;
    QFontComboBox* cbBodyFont = nullptr;
    QDoubleSpinBox* spBodySize = nullptr;
    QTreeWidget* lvColumns = nullptr;
    QPushButton* btnColumnUp = nullptr;
    QPushButton* btnColumnDown = nullptr;
    QDoubleSpinBox* spColumnWidth = nullptr;
    QComboBox* cbOrientation = nullptr;
    QDoubleSpinBox* spMarginLeft = nullptr;
    QDoubleSpinBox* spMarginTop = nullptr;
    QDoubleSpinBox* spMarginRight = nullptr;
    QDoubleSpinBox* spMarginBottom = nullptr;
    QLineEdit* edHeader = nullptr;
    QLineEdit* edFooter = nullptr;
    QCheckBox* chkFitToPageWidth = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnPrint = nullptr;

private:
    void moveColumn(int step);
    void showColumnWidth();

    TReportSource m_source;
    QList<TReportColumn> m_columns;  // captions and sources, in the order first shown
};
