/*
 * Keeps the editor's settings as text, keyed by their ini names, and converts them only when a
 * getter asks. The constructor fills in defaults, Load lays the values found in the ini file over
 * them, and Save writes back just what differs from the m_loaded snapshot. Getters therefore have
 * to cope with missing or unreadable text, which they do with fallbacks and, for most numbers,
 * limits. One instance can be published for the whole program through SetCurrent.
 */
#include "editor/EditorProps.h"

#include "platform/IniFile.h"
#include "platform/SettingsKeys.h"

#include <QFontDatabase>

namespace {

// Load reads these keys and no others, so a new setting must be added here or its stored value is
// ignored.
const QStringList& keys()
{
    static const QStringList all{
        editorini::Color, editorini::ReplaceMode, editorini::UndoLimit, editorini::TabMode,
        editorini::ShowRightMargin, editorini::RightMarginColor, editorini::RightMargin,
        editorini::BlockIndent, editorini::CollapseLevel, editorini::Options, editorini::GutterColor,
        editorini::GutterVisible, editorini::GutterWidth, editorini::TabListAsString,
        editorini::LineNumbersVisible, editorini::LineNumbersFontFont, editorini::Font,
        editorini::AutoReplaceItems, editorini::AutoReplaceEnabled, editorini::AutoReplaceIgnoreCase,
        editorini::AutoReplaceMaintainCase, editorini::AutoReplaceCaseConsistancy,
        editorini::AutoReplaceActivateExpression, editorini::AutoReplaceSmartReplace,
        editorini::KeyMappingItems, editorini::HighlightStyles};
    return all;
}

} // namespace

EditorProps::EditorProps()
{
    m_values[editorini::UndoLimit] = QStringLiteral("100");
    m_values[editorini::ReplaceMode] = QStringLiteral("0");
    m_values[editorini::ShowRightMargin] = QStringLiteral("1");
    m_values[editorini::RightMargin] = QStringLiteral("80");
    m_values[editorini::BlockIndent] = QStringLiteral("2");
    m_values[editorini::GutterVisible] = QStringLiteral("1");
    m_values[editorini::GutterWidth] = QStringLiteral("18");
    m_values[editorini::TabListAsString] = QStringLiteral("4");
    m_values[editorini::LineNumbersVisible] = QStringLiteral("1");
    m_values[editorini::CollapseLevel] = QStringLiteral("0");
    m_values[editorini::Options] = QString::number(DefaultOptions);
    // The defaults count as already loaded, so Save does not write them to the file unless they
    // are changed.
    m_loaded = m_values;
}

void EditorProps::Load(const IniFile& ini)
{
    // A key absent from the file keeps the value it has now, be it a default or the result of an
    // earlier Load.
    for (const QString& key : keys())
        if (ini.ValueExists(editorini::Section, key))
            m_values[key] = ini.ReadString(editorini::Section, key);
    // The snapshot is taken after the merge, so a change made before Load and not overwritten by
    // it no longer counts as a change for Save.
    m_loaded = m_values;
}

void EditorProps::Save(IniFile& ini) const
{
    // If the right margin goes from "80" to "100", only that key is written. The contains test
    // catches a new key with an empty value, since value() returns an empty string for a missing
    // key and the two would compare equal. The snapshot is not renewed here, so a second Save
    // writes the same keys again.
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        if (m_loaded.value(it.key()) != it.value() || !m_loaded.contains(it.key()))
            ini.WriteString(editorini::Section, it.key(), it.value());
}

// A missing key reads as empty text, which fails to convert and gives def, as do "abc" and a
// number too large for int. Limits are left to the getters.
int EditorProps::intValue(const QString& key, int def) const
{
    bool ok = false;
    const int v = m_values.value(key).trimmed().toInt(&ok);
    return ok ? v : def;
}

// Any number but 0 is true, "-1" included. Words such as "true" are not numbers and give def.
bool EditorProps::boolValue(const QString& key, bool def) const
{
    bool ok = false;
    const int v = m_values.value(key).trimmed().toInt(&ok);
    return ok ? v != 0 : def;
}

QFont EditorProps::Font() const
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    const QString stored = m_values.value(editorini::Font);
    if (!stored.isEmpty()) {
        // The text is parsed into a separate font, so a failed parse leaves the 10 point system
        // fixed font untouched.
        QFont read;
        if (read.fromString(stored))
            font = read;
    }
    return font;
}

// Only the first entry of the list counts: "4 8 12" gives 4. "0" is raised to 1, "100" is cut to
// 64, and text that is no number gives 4.
int EditorProps::TabWidth() const
{
    const QString first = m_values.value(editorini::TabListAsString).trimmed().section(QLatin1Char(' '), 0, 0);
    bool ok = false;
    const int v = first.toInt(&ok);
    return ok ? qBound(1, v, 64) : 4;
}

// The limits apply after the fallback: "0" gives 1, "5000" gives 1000, and "abc" gives 80.
int EditorProps::RightMargin() const { return qBound(1, intValue(editorini::RightMargin, 80), 1000); }
bool EditorProps::ShowRightMargin() const { return boolValue(editorini::ShowRightMargin, true); }
bool EditorProps::GutterVisible() const { return boolValue(editorini::GutterVisible, true); }
bool EditorProps::LineNumbersVisible() const { return boolValue(editorini::LineNumbersVisible, true); }
int EditorProps::UndoLimit() const { return qBound(0, intValue(editorini::UndoLimit, 100), 100000); }
int EditorProps::CollapseLevel() const { return qBound(0, intValue(editorini::CollapseLevel, 0), 100); }
int EditorProps::Options() const { return qMax(0, intValue(editorini::Options, DefaultOptions)); }

int EditorProps::BlockIndent() const { return qBound(1, intValue(editorini::BlockIndent, 2), 16); }
bool EditorProps::TabsAsSpaces() const { return boolValue(editorini::TabMode, false); }
bool EditorProps::Overwrite() const { return boolValue(editorini::ReplaceMode, false); }

namespace {
// A missing key or unreadable text gives an invalid QColor, so callers must check isValid() before
// using the result.
QColor colorOf(const QString& text)
{
    const QColor c = QColor::fromString(text.trimmed());
    return c.isValid() ? c : QColor();
}
// This pointer does not own its object and is null until SetCurrent is called. Whoever sets it
// must keep the object alive, or set another pointer or null before destroying it.
const EditorProps* gCurrent = nullptr;
} // namespace

QColor EditorProps::Color() const { return colorOf(m_values.value(editorini::Color)); }
QColor EditorProps::RightMarginColor() const { return colorOf(m_values.value(editorini::RightMarginColor)); }
QColor EditorProps::GutterColor() const { return colorOf(m_values.value(editorini::GutterColor)); }
int EditorProps::GutterWidth() const { return qBound(0, intValue(editorini::GutterWidth, 18), 200); }

QFont EditorProps::LineNumbersFont() const
{
    const QString stored = m_values.value(editorini::LineNumbersFontFont);
    QFont read;
    if (!stored.isEmpty() && read.fromString(stored))
        return read;
    // Without a readable font of their own, the line numbers follow the editor font, including its
    // fallback.
    return Font();
}

QStringList EditorProps::KeyMapping() const
{
    // Entries are separated by line feeds and empty ones are dropped, so an entry's index need not
    // match its line in the stored text.
    return m_values.value(editorini::KeyMappingItems).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList EditorProps::HighlightStyles() const
{
    return m_values.value(editorini::HighlightStyles).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

const EditorProps* EditorProps::Current() { return gCurrent; }
void EditorProps::SetCurrent(const EditorProps* props) { gCurrent = props; }
