/*
 * Turns the parameters of a prepared routine into display rows, checks and applies the values
 * typed into those rows, and copies the results back after the call. Rows and parameters are
 * matched by name, not by position. ApplyParameterValues works in two passes, first converting
 * every row and then setting the parameters, so a bad value leaves the routine as it was.
 * ParameterRows has to come first, since the other two work on the rows it builds.
 */
#include "editor/RoutineRunner.h"

#include "driver/FieldTypes.h"
#include "driver/MyStoredProc.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

namespace RoutineRunner {

namespace {

// A function's result counts as OUT, and a direction outside the four cases gives an empty text.
QString directionText(TParamDirection direction)
{
    switch (direction) {
    case pdInput:
        return QStringLiteral("IN");
    case pdOutput:
    case pdResult:
        return QStringLiteral("OUT");
    case pdInputOutput:
        return QStringLiteral("IN/OUT");
    }
    return QString();
}

// The data-set type of a declared type such as "int(11) unsigned" or "decimal(10,2)".
TFieldType declaredType(const TMyStoredProc& proc, const QString& name)
{
    // Cuts at the first blank or bracket: "int(11) unsigned" becomes "int". The sign is lost here,
    // which is why the integer case below tries both the signed and the unsigned range.
    QString t = proc.ParamTypeName(name).trimmed();
    const qsizetype cut = t.indexOf(QRegularExpression(QStringLiteral("[\\s(]")));
    if (cut >= 0)
        t = t.left(cut);
    return TMyStoredProc::FieldTypeOfSqlType(t);
}

QDateTime parseDateTime(const QString& text)
{
    // Each format must fit the whole text: "2024-05-01 10:30" fails the first two and is read by
    // the third, and a date alone means midnight. The ISO form with a "T" is left to the last
    // line.
    for (const char* format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime value = QDateTime::fromString(text, QLatin1String(format));
        if (value.isValid())
            return value;
    }
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

} // namespace

QList<TRoutineParamRow> ParameterRows(const TMyStoredProc& proc)
{
    QList<TRoutineParamRow> rows;
    // Params() is called through a non-const reference; the loop itself only reads.
    TMyStoredProc& p = const_cast<TMyStoredProc&>(proc);
    for (int i = 0; i < p.Params().Count(); ++i) {
        const TParam& param = p.Params()[i];
        TRoutineParamRow row;
        row.Name = param.Name();
        row.DataType = FieldTypeName(param.DataType());
        row.Type = directionText(proc.ParamDirection(row.Name));
        row.Size = QString::number(proc.ParamSize(row.Name));
        rows << row;
    }
    return rows;
}

QString ApplyParameterValues(TMyStoredProc& proc, const QList<TRoutineParamRow>& rows)
{
    // A checked value waiting to be set. An invalid QVariant stands for NULL.
    struct Pending {
        TParam* param;
        QVariant value;
        TFieldType type;
    };
    QList<Pending> pending;
    for (const TRoutineParamRow& row : rows) {
        // Skipped only for a function, so a procedure may have a real parameter called Result.
        if (row.Name.compare(QLatin1String("Result"), Qt::CaseInsensitive) == 0 && proc.IsFunction())
            continue;
        TParam* param = proc.FindParam(row.Name);
        if (!param)
            return QStringLiteral("The routine has no parameter %1.").arg(row.Name);
        const TParamDirection direction = proc.ParamDirection(row.Name);
        if (direction == pdOutput || direction == pdResult)
            continue;
        const TFieldType type = declaredType(proc, row.Name);
        // A ticked Null wins over the Value text, which is then not checked at all.
        if (row.Null) {
            pending << Pending{param, QVariant(), type};
            continue;
        }
        // The trimmed copy serves the typed checks; the default case takes row.Value itself, so
        // blanks around a string are kept.
        const QString text = row.Value.trimmed();
        const auto bad = [&row, &proc] {
            return QStringLiteral("'%1' is not a valid value for the parameter %2 (%3).")
                .arg(row.Value, row.Name, proc.ParamTypeName(row.Name));
        };
        QVariant value;
        switch (type) {
        case ftInteger:
        case ftSmallint:
        case ftLargeint: {
            bool ok = false;
            const qint64 n = text.toLongLong(&ok);
            if (!ok) {
                // Values above the signed range get a second chance: 18446744073709551615 fails
                // toLongLong but fits here. Empty text fails both and is reported.
                const quint64 u = text.toULongLong(&ok);
                if (!ok)
                    return bad();
                value = QVariant(u);
            } else {
                value = QVariant(n);
            }
            break;
        }
        case ftFloat:
        case ftFMTBcd: {
            // Accepts "1.", ".5" and "-2e3"; rejects "1,5" and empty text.
            static const QRegularExpression number(
                QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
            if (!number.match(text).hasMatch())
                return bad();
            // Kept as text so that no digit of a DECIMAL is lost on the way.
            value = QVariant(text);
            break;
        }
        case ftDate: {
            const QDate d = QDate::fromString(text, Qt::ISODate);
            if (!d.isValid())
                return bad();
            value = QVariant(d);
            break;
        }
        case ftDateTime:
        case ftTimeStamp: {
            const QDateTime d = parseDateTime(text);
            if (!d.isValid())
                return bad();
            // Brings every accepted form to one layout: "2024-05-01 10:30" is passed on as
            // "2024-05-01 10:30:00.000".
            value = QVariant(d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
            break;
        }
        case ftTime: {
            // A MySQL TIME can be negative or longer than a day, such as "-120:30:00", which QTime
            // cannot hold, so the text is matched and passed on as it is.
            static const QRegularExpression time(QStringLiteral("^-?\\d{1,3}:\\d{2}(:\\d{2}(\\.\\d{1,6})?)?$"));
            if (!time.match(text).hasMatch())
                return bad();
            value = QVariant(text);
            break;
        }
        default:
            value = QVariant(row.Value);
            break;
        }
        pending << Pending{param, value, type};
    }
    // Reached only when every row passed. The type stored in the QVariant picks the setter, and
    // NULL must be tested first because an invalid value has no type to go by.
    for (const Pending& p : pending) {
        if (!p.value.isValid())
            p.param->Clear();
        else if (p.value.typeId() == QMetaType::QDate)
            p.param->SetAsDate(p.value.toDate());
        else if (p.value.typeId() == QMetaType::LongLong)
            p.param->SetAsInteger(p.value.toLongLong());
        else if (p.value.typeId() == QMetaType::ULongLong)
            p.param->SetValue(p.value);
        else
            p.param->SetAsString(p.value.toString());
    }
    return QString();
}

void ReadBackParameters(const TMyStoredProc& proc, QList<TRoutineParamRow>& rows)
{
    TMyStoredProc& p = const_cast<TMyStoredProc&>(proc);
    for (TRoutineParamRow& row : rows) {
        const TParam* param = p.FindParam(row.Name);
        // A row without a parameter of its name keeps its old contents.
        if (!param)
            continue;
        row.Null = param->IsNull();
        row.Value = param->IsNull() ? QString() : param->AsString();
    }
}

} // namespace RoutineRunner
