#pragma once
// The number and date formats a user may choose for the values a data script writes. A format
// is used only where the server reads its text back as the very same value; otherwise the
// value keeps its exact default literal, so a chosen format never changes the data written.
#include "sync/data/DataValues.h"

#include <QString>

class TScriptOptions;

struct TValueFormats {
    QString FloatFormat;    ///< number pattern: 0 # . , E+ E- (e.g. "0.00")
    QString DateFormat;     ///< date pattern: yyyy yy mm m dd d and separators (e.g. "yyyy/mm/dd")
    QString TimeFormat;     ///< time pattern: hh h nn n ss s (mm right after an hour: minutes)
    QString DateTimeFormat; ///< both
    bool LocalSQL = false;  ///< FLOAT and DOUBLE in plain decimal notation (up to 11 decimals)

    static TValueFormats From(const TScriptOptions& options);
    bool IsDefault() const;
};

/// The number formatted with a pattern of 0 (digit), # (optional digit), '.' (decimal point,
/// always '.'), ',' (thousands, written as ',') and E+/E-/e+/e- (exponent). Null for a pattern
/// with other characters or sections.
QString FormatFloatText(double value, const QString& pattern);
/// A date and time formatted with a pattern ('/' and ':' are written as they stand; quoted text
/// is copied). Null for an invalid date.
QString FormatDateTimeText(int year, int month, int day, int hour, int minute, int second,
                           const QString& pattern);

/// The literal of a value under the chosen formats, or a null string where the default literal
/// stands (no format for it, or the formatted text would not read back as the same value).
/// dataType: the column's type on both sides (information_schema's DATA_TYPE, lower case).
QString FormattedLiteral(TValueKind kind, const QString& dataType, const TDataValue& value,
                         const TValueFormats& formats);
