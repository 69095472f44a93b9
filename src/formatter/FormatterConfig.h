#pragma once
// The formatter's configuration file as the options dialog edits it.

#include <QString>

/// The formatter's configuration file ("formatter/conf-formatter.xml") as the options dialog
/// edits it: one field per control. Reads a file into the fields, writes the fields as the
/// file (element order and values as the formatter reads them), and saves atomically.
///
/// Radio groups hold the value of their checked button, or -1 when none is checked (a file
/// with an unknown value leaves the group unchecked); lists hold their selected position.
class FormatterConfig {
public:
    /// Ranges the options dialog allows; values read from a file are brought into them.
    static constexpr int MinTabSize = 1, MaxTabSize = 99;
    static constexpr int MinIndentSize = 1, MaxIndentSize = 99;
    static constexpr int MinMargin = 16, MaxMargin = 9999;

    // General page.
    int tabSize = 3;             ///< "Tab size"
    bool useSpaces = true;       ///< "Insert Spaces" (else "Insert Tabs")
    int rightMargin = 78;        ///< "Right Margin"
    int commentMargin = 78;      ///< "Comment Margin"
    int indentSize = 3;          ///< "Indent Size"
    bool thenSameLine = false;   ///< "Position the THEN on the same line"
    bool loopSameLine = false;   ///< "Position the LOOP on the same line"
    bool isAsSameLine = false;   ///< "Position the IS or AS on the same line"
    int caseKeywords = 0;        ///< 0 Upper, 1 Lower, 2 Caps, 3 Same, -1 none checked
    int caseBuiltins = 0;        ///< as above
    int casePackages = 3;        ///< as above
    int caseOthers = 3;          ///< as above
    int caseExceptions = 3;      ///< as above
    // Operators page.
    int varsPlace = 0;           ///< 0 "Alignment Compact", 1 "Alignment Fixed", -1 none
    int argsPlace = 0;           ///< as above
    int argsStyle = 0;           ///< 0 "Wrapped", 1 "Stacked"
    int paramsPlace = 0;         ///< as above
    int paramsStyle = 0;         ///< 0 "Wrapped", 1 "Stacked"
    int funParamsStyle = 0;      ///< 0 "Wrapped", 1 "Stacked"
    bool spaceInside = false;    ///< "Space Inside"
    bool spaceBefore = false;    ///< "Space Before"
    int comma = 0;               ///< 0 "Trailing", 1 "Leading", 2 "Leading CDM Style", -1 none
    int boolStyle = 0;           ///< 0 "Wrapped", 1 "Stacked"
    int boolAlign = 0;           ///< 0 "Left", 1 "Rigt"
    // Statements page.
    int assignPlace = 0;         ///< 0 Compact, 1 Fixed, -1 none
    int selectStyle = 0;         ///< 0 "Wrapped", 1 "Stacked"
    int selectAlign = 0;         ///< 0 "Left", 1 "Rigt"
    int orderStyle = 0;          ///< "TABLE/ORDER BY / RETURNING": 0 "Wrapped", 1 "Stacked"
    int insertStyle = 0;         ///< 0 "Wrapped", 1 "Stacked"
    int insertAlign = 0;         ///< 0 "Left", 1 "Rigt"
    int intoStyle = 0;           ///< "RETURNING and INTO": 0 "Wrapped", 1 "Stacked"
    int updateStyle = 0;         ///< 0 "Wrapped", 1 "Stacked"
    int updateAlign = 0;         ///< 0 "Left", 1 "Rigt"
    int deleteStyle = 0;         ///< 0 "Wrapped", 1 "Stacked"
    int deleteAlign = 0;         ///< 0 "Left", 1 "Rigt"

    /// Reads the file at the path into the fields. A missing, unreadable or malformed file
    /// leaves every field as it is (false); otherwise each field is set from its element.
    bool load(const QString& path);
    /// Sets the fields from the XML text, as load() does for a file.
    bool fromXml(const QString& xml);
    /// The file's text: the XML declaration and the elements in their fixed order.
    QString toXml() const;
    /// Writes toXml() to the path atomically (the folder is created when missing). False
    /// with a message in *error when the file cannot be written; an older file then stays.
    bool save(const QString& path, QString* error = nullptr) const;

    bool operator==(const FormatterConfig&) const = default;
};
