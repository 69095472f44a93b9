#pragma once
// One text formatted: scan, parse, print and the safety check, with what it gave.

#include <QString>
#include <functional>

class YPrinter;

/// What formatting one text gave.
struct YFormatResult {
    QString text;            ///< the formatted text, or the source unchanged on failure
    qint32 errorLine = -1;   ///< -1 on success, else the source line of the failure
    QString error;           ///< why it failed (empty on success)
    bool ok() const { return errorLine == -1; }
};

/// Formats SQL text end to end: text → tokens → tree → printed text, then the safety
/// check. On any failure the source comes back unchanged with the line of the failure.
class YFormatRun {
public:
    /// Sets a printer's options before it prints.
    using Configure = std::function<void(YPrinter&)>;

    /// Formats the source. Without a configure function the printer keeps its own option
    /// defaults, except that names keep the letter case they were written in.
    static YFormatResult format(const QString& source, const Configure& configure = {});

    /// Prints with a parsed printer and checks the result against the source.
    static YFormatResult print(const QString& source, YPrinter& printer);
};
