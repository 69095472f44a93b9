/*
 * Works out the text a parameter puts into an SQL statement, and whether the dialog may close with
 * it. Ok() takes the value from a saved row or from the input, sends it through FormatMacroValue()
 * when types are to be formatted, and on each refusal returns early with a message and Close still
 * false. The saved table is only read here; storing a value is left to the caller, told by the
 * Save flag.
 */
#include "editor/ParamsManagerLogic.h"

#include "driver/VirtualTable.h"

#include <QRegularExpression>

const QStringList& TParamsManagerLogic::DataTypes()
{
    static const QStringList types = {QStringLiteral("Integer"), QStringLiteral("Float"),    QStringLiteral("String"),
                                      QStringLiteral("Date"),    QStringLiteral("DateTime"), QStringLiteral("Time"),
                                      QStringLiteral("Char")};
    return types;
}

QString TParamsManagerLogic::EscapeWithBackslashes(const QString& value)
{
    QString out;
    // The extra 8 leave room for a few escapes without a new allocation; the string still grows if
    // there are more.
    out.reserve(value.size() + 8);
    for (const QChar c : value) {
        switch (c.unicode()) {
        case 0: out += QStringLiteral("\\0"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case 0x1A: out += QStringLiteral("\\Z"); break;
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\'': out += QStringLiteral("\\'"); break;
        case '"': out += QStringLiteral("\\\""); break;
        default: out += c;
        }
    }
    return out;
}

TParamsManagerLogic::TFormatted TParamsManagerLogic::FormatMacroValue(const QString& value, const QString& dataType,
                                                                      const TEscaper& escape)
{
    TFormatted result;
    // An empty `escape` tests false, which selects the backslash escaping.
    const auto quoted = [&](const QString& text) {
        return QLatin1Char('\'') + (escape ? escape(text) : EscapeWithBackslashes(text)) + QLatin1Char('\'');
    };
    const QString type = dataType.trimmed();
    if (type.compare(QLatin1String("Integer"), Qt::CaseInsensitive) == 0) {
        // The value goes into the SQL without quotes, so this anchored pattern is what keeps other
        // text out. -7 and 007 pass; 1.5 and an empty value do not. The digits stay text, so their
        // number is not limited.
        static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
        const QString v = value.trimmed();
        if (!integer.match(v).hasMatch()) {
            result.Ok = false;
            result.Error = QStringLiteral("\"%1\" is not an Integer value.").arg(value);
            return result;
        }
        result.Value = v;
        return result;
    }
    if (type.compare(QLatin1String("Float"), Qt::CaseInsensitive) == 0) {
        // At least one digit must stand beside the separator, and only one separator may occur: 5,
        // 5. and ,5 and 1,5e-3 pass, while a lone dot and 1,234.5 are refused.
        static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+([.,][0-9]*)?|[.,][0-9]+)([eE][+-]?[0-9]+)?$"));
        const QString v = value.trimmed();
        if (!number.match(v).hasMatch()) {
            result.Ok = false;
            result.Error = QStringLiteral("\"%1\" is not a Float value.").arg(value);
            return result;
        }
        // 1,5 comes out as '1.5', quotes included.
        result.Value = quoted(QString(v).replace(QLatin1Char(','), QLatin1Char('.')));
        return result;
    }
    // The content is not checked or trimmed for these types; a date is quoted just as it was
    // given.
    for (const char* text : {"String", "Char", "Date", "DateTime", "Time"}) {
        if (type.compare(QLatin1String(text), Qt::CaseInsensitive) == 0) {
            result.Value = quoted(value);
            return result;
        }
    }
    result.Ok = false;
    result.Error = QStringLiteral("Select a data type.");
    return result;
}

int TParamsManagerLogic::FindSavedRow(const TVirtualTable& table, const QString& name)
{
    const int field = table.FieldIndex(QStringLiteral("VarName"));
    if (field < 0 || name.isEmpty())
        return -1;
    // The exact pass must finish before the loose one starts: with rows ID and id, the name id
    // finds row 1, where a single pass ignoring case would stop at row 0.
    for (int row = 0; row < table.RecordCount(); ++row)
        if (table.Value(row, field).toString() == name)
            return row;
    for (int row = 0; row < table.RecordCount(); ++row)
        if (table.Value(row, field).toString().compare(name, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

TParamsManagerLogic::TOkResult TParamsManagerLogic::Ok(const TOkInput& input, const TVirtualTable& saved,
                                                       const TEscaper& escape)
{
    TOkResult result;
    if (input.UseOldParam) {
        const int nameField = saved.FieldIndex(QStringLiteral("VarName"));
        int found = -1;
        // Without a VarName field the loop body never runs and `found` stays -1, which leads to
        // the not-found message.
        for (int row = 0; nameField >= 0 && row < saved.RecordCount() && found < 0; ++row)
            if (saved.Value(row, nameField).toString().toUpper() == input.Name.toUpper())
                found = row;
        if (found < 0) {
            result.Message = NotFoundMessage;
            return result;
        }
        const QString value = saved.Value(found, saved.FieldIndex(QStringLiteral("VarValue"))).toString();
        const QString type = saved.Value(found, saved.FieldIndex(QStringLiteral("VarType"))).toString();
        if (input.FormatTypes) {
            const TFormatted f = FormatMacroValue(value, type, escape);
            if (!f.Ok) {
                result.Message = f.Error;
                return result;
            }
            result.VarValue = f.Value;
        } else {
            result.VarValue = value;
        }
        // Only an empty result is refused here. With FormatTypes on, an empty saved String has
        // already become a pair of quotes and is accepted; with it off, the same value counts as
        // not found.
        if (result.VarValue.isEmpty()) {
            result.Message = NotFoundMessage;
            return result;
        }
    } else if (input.FormatTypes) {
        const TFormatted f = FormatMacroValue(input.Value, input.DataType, escape);
        if (!f.Ok) {
            result.Message = f.Error;
            return result;
        }
        result.VarValue = f.Value;
    } else {
        result.VarValue = input.Value;
    }
    // A reused value came from the saved table, so only a typed one is marked for saving.
    result.Save = input.SaveValue && !input.UseOldParam;
    result.Close = true;
    return result;
}
