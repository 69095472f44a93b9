#pragma once
// The rows the data export and import dialogs share: the file name with its browse button, the
// delimiter and the encoding.
#include <QString>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace DataTransferRows {
/// Adds "F&ile:" with the name box `edFileName` (holding `fileName`) and the button `btnBrowse`.
void AddFileRow(QWidget* parent, QFormLayout* form, const QString& fileName, QLineEdit*& edFileName,
                QPushButton*& btnBrowse);
/// Adds "&Delimiter:" with the choice `cbDelimiter` (comma, semicolon, tab, vertical bar).
QComboBox* AddDelimiterRow(QWidget* parent, QFormLayout* form);
/// Adds "&Encoding:" with the choice `cbEncoding` of the file encodings.
QComboBox* AddEncodingRow(QWidget* parent, QFormLayout* form);
} // namespace DataTransferRows
