#pragma once
// What the Parameter Manager decides, without its window: how a value is written into the SQL
// for its data type, which saved row fills the value box, and what "&Ok" does.
#include <QString>
#include <QStringList>
#include <functional>

class TVirtualTable;

class TParamsManagerLogic {
public:
    /// The data types offered, in order.
    static const QStringList& DataTypes();
    /// The message for "Use Old Param" with a name that has no saved value.
    static inline const QString NotFoundMessage = QStringLiteral("Variable not found in  the old values.");

    /// Escapes a text for use inside single quotes (the connection's EscapeString).
    using TEscaper = std::function<QString(const QString&)>;

    /// A formatted value, or why the value was refused.
    struct TFormatted {
        bool Ok = true;
        QString Value;
        QString Error;
    };

    /// The value as the SQL gets it: "String", "Char", "Date", "DateTime" and "Time" as a quoted
    /// literal escaped by `escape` (backslash escaping when none is given); "Integer" as typed,
    /// which must be a whole number; "Float" a number with "." or "," as decimal separator,
    /// written with "." as a quoted literal. Type names are compared ignoring case; an unknown
    /// or missing type is refused.
    static TFormatted FormatMacroValue(const QString& value, const QString& dataType, const TEscaper& escape = {});
    /// Escaping as mysql_real_escape_string does for a session without NO_BACKSLASH_ESCAPES.
    static QString EscapeWithBackslashes(const QString& value);

    /// The saved row for `name`: the row with exactly that name, else the first whose name
    /// matches ignoring letter case; -1 when none.
    static int FindSavedRow(const TVirtualTable& table, const QString& name);

    /// The dialog's inputs when "&Ok" is pressed.
    struct TOkInput {
        QString Name;
        QString Value;
        QString DataType;
        bool UseOldParam = false;
        bool SaveValue = true;
        bool FormatTypes = true;
    };
    /// What "&Ok" does: close with VarValue (and save the typed value when Save), or stay open
    /// and show Message.
    struct TOkResult {
        bool Close = false;
        QString VarValue;
        QString Message;
        bool Save = false;
    };
    static TOkResult Ok(const TOkInput& input, const TVirtualTable& saved, const TEscaper& escape = {});
};
