#pragma once
// Small text helpers shared by many windows: "&name" macros of SQL templates, prompts of
// template files, string tests and filters, server version numbers and the editor text
// settings (encoding, line-break format, charset). Positions count from 1.
#include <QString>
#include <QStringList>
#include <functional>

/// Fills the first "&" macro of `text` when it is `name`: the value goes in bare, or in single
/// quotes when `quoteFlag` upper-cased is "Y". The value is inserted as given, so callers pass
/// identifiers already back-quoted and values as escaped literals. When the first "&" is not
/// the macro (or there is none) the text comes back unchanged.
QString SubstituteMacro(const QString& text, const QString& name, const QString& value,
                        const QString& quoteFlag);

/// Asks for the value of one "&name" prompt; the argument is the name with its "&".
using AmpPromptAsker = std::function<QString(const QString& promptName)>;

/// Replaces every "&name" prompt ("&" and the letters, digits and underscores after it) with
/// a value asked once per distinct name (compared ignoring case); every other character,
/// "%" included, is kept. Without an asker the installed default is used.
QString PromptAmpParams(const QString& text, const AmpPromptAsker& ask = {});

/// Installs the asker PromptAmpParams uses when it is given none; returns the previous one.
AmpPromptAsker SetDefaultAmpPromptAsker(AmpPromptAsker ask);

/// The text repeated `count` times (empty for 0 or less).
QString RepeatText(int count, const QString& text);

/// True when an entry equals `text` exactly (case-sensitive).
bool StringListContains(const QStringList& list, const QString& text);
/// Index of the first entry equal to `text` (case-sensitive), -1 when none.
int StringListIndexOf(const QStringList& list, const QString& text);
/// Index of the first entry equal to `text` after lower-casing both, -1 when none.
int StringListIndexOfText(const QStringList& list, const QString& text);

/// True when the text contains "[".
bool HasBracket(const QString& text);
/// True when the text contains "-".
bool HasDash(const QString& text);
/// True when the text contains none of / * . " | and backslash.
bool IsPlainName(const QString& text);
/// True when the text is not empty and holds only blanks, "-", digits and ":".
bool IsDateTimeText(const QString& text);
/// True when the text upper-cased is "Y".
bool YesNoToBool(const QString& text);
/// The digits of the text, in order.
QString DigitsOnly(const QString& text);
/// The version number at the start of a server version text: from its first digit, the run
/// of digits and dots ("10.11.6-MariaDB-0+deb12u1" gives "10.11.6", "5.5.8-log" "5.5.8").
QString DigitsAndDots(const QString& text);
/// The version as a number that orders releases: major * 10 + minor for majors below 10
/// (5.0 gives 50, 5.1 gives 51, 8.0 gives 80), major * 100 + minor from 10 on (10.11 gives
/// 1011); a text without a minor part gives its major ("5" gives 5); no digits give 0.
/// Callers compare it with 50 to tell servers before 5.1 from later ones.
int VersionToNumber(const QString& text);
/// The part of the text before the first `c`, the whole text when `c` does not occur.
QString TextBefore(const QString& text, QChar c);
/// The text without any `c`.
QString RemoveChar(const QString& text, QChar c);
/// The text with the character at `position` (from 1) replaced by a blank.
QString BlankCharAt(const QString& text, int position);
/// The path with a final "/" added when missing; an empty path gives "/".
QString AddTrailingBackslash(const QString& path);

/// "ANSI" 0, "Unicode" 1, "Swapped Unicode" 2, "UTF-8" 3, anything else 0.
int EncodingIndex(const QString& name);
/// "Default" 0, "Windows (CR/NL)" 1, "Unix (CR)" 2, "Macintosh (NL)" 3, anything else 0.
int LineBreakIndex(const QString& name);
/// The font charset code of an editor charset name (compared upper-cased); unknown names 1.
int CharsetToFontCharset(const QString& name);
/// False for the codes 0, 1, 2, 77 and 255, True for every other code.
bool IsSpecialFontCharset(int code);
