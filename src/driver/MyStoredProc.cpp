/*
 * Calls a stored routine by writing an ordinary statement for it and running that through the base
 * query. PrepareSQL looks the routine up in information_schema and fills m_info, which later steps
 * read for names and directions. ExecProc then keeps a fixed order: PrepareCall loads the INOUT
 * session variables, Execute sends the call, and ReadOutputs fetches the variables back. Session
 * variables belong to one connection, so a caller that runs the text itself must keep to the same
 * connection and the same order.
 */
#include "driver/MyStoredProc.h"

#include "driver/DriverErrors.h"
#include "driver/MyConnection.h"
#include "driver/MySQLText.h"

namespace {

// Undoes doubling only inside a pair of enclosing back quotes; a name quoted at one end only stays
// as it is, apart from the trimming.
QString unquote(QString part)
{
    part = part.trimmed();
    if (part.size() >= 2 && part.startsWith(u'`') && part.endsWith(u'`'))
        part = part.mid(1, part.size() - 2).replace(QLatin1String("``"), QLatin1String("`"));
    return part;
}

// The SET before the call, the call itself and the SELECT after it must name the same variable, so
// all three build the name here.
QString variableFor(const QString& name)
{
    return QStringLiteral("@") + MySQLText::QuoteIdentifier(QStringLiteral("_sp_") + name);
}

} // namespace

TMyStoredProc::TMyStoredProc(TMyConnection* connection) : TMyQuery(connection) {}

void TMyStoredProc::SetStoredProcName(const QString& name)
{
    m_name = name;
    m_prepared = false;
    m_info.clear();
    // Split "db.name" at the first point outside back quotes.
    bool quoted = false;
    // A doubled back quote flips the flag twice and so changes nothing. With a.b in back quotes
    // followed by .c, the first point is skipped and the split gives database a.b and routine c;
    // -1 means no database was named.
    int dot = -1;
    for (int i = 0; i < name.size(); ++i) {
        if (name[i] == u'`')
            quoted = !quoted;
        else if (name[i] == u'.' && !quoted) {
            dot = i;
            break;
        }
    }
    m_database = dot < 0 ? QString() : unquote(name.left(dot));
    m_routine = unquote(dot < 0 ? name : name.mid(dot + 1));
}

// Expects the bare type word: varchar(9), with its length, would give ftUnknown, as does a type
// that no test below matches.
TFieldType TMyStoredProc::FieldTypeOfSqlType(const QString& dataType)
{
    const QString t = dataType.trimmed().toLower();
    if (t == QLatin1String("int") || t == QLatin1String("integer") || t == QLatin1String("mediumint"))
        return ftInteger;
    if (t == QLatin1String("tinyint") || t == QLatin1String("smallint") || t == QLatin1String("year") ||
        t == QLatin1String("boolean") || t == QLatin1String("bool"))
        return ftSmallint;
    if (t == QLatin1String("bigint") || t == QLatin1String("bit"))
        return ftLargeint;
    if (t == QLatin1String("float") || t == QLatin1String("double") || t == QLatin1String("real"))
        return ftFloat;
    if (t == QLatin1String("decimal") || t == QLatin1String("numeric"))
        return ftFMTBcd;
    if (t == QLatin1String("date"))
        return ftDate;
    if (t == QLatin1String("datetime"))
        return ftDateTime;
    if (t == QLatin1String("timestamp"))
        return ftTimeStamp;
    if (t == QLatin1String("time"))
        return ftTime;
    if (t.endsWith(QLatin1String("text")) || t == QLatin1String("json"))
        return ftMemo;
    if (t.endsWith(QLatin1String("blob")) || t == QLatin1String("binary") ||
        t == QLatin1String("varbinary") || t == QLatin1String("geometry"))
        return ftBlob;
    if (t == QLatin1String("char") || t == QLatin1String("varchar") || t == QLatin1String("enum") ||
        t == QLatin1String("set"))
        return ftString;
    return ftUnknown;
}

void TMyStoredProc::PrepareSQL()
{
    TMyConnection* c = Connection();
    if (!c)
        throw EDatabaseError(QStringLiteral("Connection is not defined"));
    if (!c->Connected())
        c->Open();
    // The connection's database serves only for the look-up; the call text below stays unqualified
    // when the name had no database.
    const QString db = m_database.isEmpty() ? c->Database() : m_database;

    TMyQuery kind(c);
    kind.SetErrorEvent(ErrorEvent());
    kind.SetSQL(QStringLiteral("SELECT ROUTINE_TYPE FROM information_schema.ROUTINES "
                               "WHERE ROUTINE_SCHEMA = :db AND ROUTINE_NAME = :name"));
    kind.ParamByName(QStringLiteral("db")).SetAsString(db);
    kind.ParamByName(QStringLiteral("name")).SetAsString(m_routine);
    kind.Open();
    if (kind.RecordCount() == 0)
        throw EDatabaseError(QStringLiteral("Stored procedure '%1' not found").arg(m_name));
    m_function = kind.Fields()[0].AsString().compare(QLatin1String("FUNCTION"), Qt::CaseInsensitive) == 0;

    TMyQuery params(c);
    params.SetErrorEvent(ErrorEvent());
    params.SetSQL(QStringLiteral(
        "SELECT ORDINAL_POSITION, PARAMETER_MODE, PARAMETER_NAME, DATA_TYPE, DTD_IDENTIFIER, "
        "COALESCE(CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, 0) "
        "FROM information_schema.PARAMETERS WHERE SPECIFIC_SCHEMA = :db AND SPECIFIC_NAME = :name "
        "ORDER BY ORDINAL_POSITION"));
    params.ParamByName(QStringLiteral("db")).SetAsString(db);
    params.ParamByName(QStringLiteral("name")).SetAsString(m_routine);
    params.Open();

    m_info.clear();
    std::vector<TFieldType> types;
    QStringList args;
    for (params.First(); !params.Eof(); params.Next()) {
        ParamInfo info;
        const QString mode = params.Fields()[1].AsString().toUpper();
        // The catalogue lists a function's return value at position 0, without a name or mode, so
        // it is named here and takes no place in the arguments.
        if (params.Fields()[0].AsInteger() == 0) {
            info.name = QStringLiteral("Result");
            info.direction = pdResult;
        } else {
            info.name = params.Fields()[2].AsString();
            info.direction = mode == QLatin1String("OUT")     ? pdOutput
                             : mode == QLatin1String("INOUT") ? pdInputOutput
                                                              : pdInput;
            // An IN argument is a :name parameter, the others are session variables: IN a and OUT
            // b give CALL p(:a, @_sp_b), leaving out the quoting.
            args << (info.direction == pdInput ? QStringLiteral(":") + info.name : variableFor(info.name));
        }
        info.typeName = params.Fields()[4].AsString();
        // A longtext reports a length of 4294967295, which does not fit an int, so the size stops
        // at 2147483647.
        info.size = int(qMin<qint64>(params.Fields()[5].AsLargeInt(), 0x7fffffff));
        types.push_back(FieldTypeOfSqlType(params.Fields()[3].AsString()));
        m_info.push_back(info);
    }

    const QString target = (m_database.isEmpty() ? QString()
                                                 : MySQLText::QuoteIdentifier(m_database) + u'.') +
                           MySQLText::QuoteIdentifier(m_routine);
    const QString call = m_function
                             ? QStringLiteral("SELECT %1(%2) AS `Result`").arg(target, args.join(QStringLiteral(", ")))
                             : QStringLiteral("CALL %1(%2)").arg(target, args.join(QStringLiteral(", ")));
    SetParamCheck(true);
    SetSQL(call);
    QStringList names;
    for (const ParamInfo& info : m_info)
        names << info.name;
    // The call text mentions only IN parameters as :name, so the list is rebuilt from m_info to
    // add the OUT, INOUT and Result entries. Values set earlier survive by name, and the order is
    // that of types, which the loop below applies by index.
    Params().Rebuild(names);
    for (size_t i = 0; i < m_info.size(); ++i)
        Params()[int(i)].SetDataType(types[i]);
    m_prepared = true;
}

// Searches m_info, which is empty until PrepareSQL has filled it, so before that every name counts
// as pdInput.
TParamDirection TMyStoredProc::ParamDirection(const QString& name) const
{
    for (const ParamInfo& info : m_info)
        if (info.name.compare(name, Qt::CaseInsensitive) == 0)
            return info.direction;
    return pdInput;
}

QString TMyStoredProc::ParamTypeName(const QString& name) const
{
    for (const ParamInfo& info : m_info)
        if (info.name.compare(name, Qt::CaseInsensitive) == 0)
            return info.typeName;
    return QString();
}

int TMyStoredProc::ParamSize(const QString& name) const
{
    for (const ParamInfo& info : m_info)
        if (info.name.compare(name, Qt::CaseInsensitive) == 0)
            return info.size;
    return 0;
}

QString TMyStoredProc::PrepareCall()
{
    if (!m_prepared)
        PrepareSQL();
    for (const ParamInfo& info : m_info) {
        // An INOUT variable must hold its input before the call; an OUT one needs no value, since
        // the server starts an OUT parameter as NULL.
        if (info.direction != pdInputOutput)
            continue;
        TMyQuery set(Connection());
        set.SetErrorEvent(ErrorEvent());
        set.SetSQL(QStringLiteral("SET %1 = :v").arg(variableFor(info.name)));
        set.ParamByName(QStringLiteral("v")).SetValue(ParamByName(info.name).Value());
        set.Execute();
    }
    return FinalSQL();
}

// Does nothing for a procedure, which gets no Result entry from PrepareSQL for ParamByName to
// find.
void TMyStoredProc::SetResultValue(const QVariant& value)
{
    if (m_function)
        ParamByName(QStringLiteral("Result")).SetValue(value);
}

void TMyStoredProc::ReadOutputs()
{
    QStringList outputs;
    for (const ParamInfo& info : m_info)
        if (info.direction == pdOutput || info.direction == pdInputOutput)
            outputs << info.name;
    if (outputs.isEmpty())
        return;
    QStringList vars;
    for (const QString& name : outputs)
        vars << variableFor(name);
    // A separate query is used so that this one keeps its own result set. A SELECT without FROM
    // gives exactly one row, so no row count is checked, and its columns follow outputs, so index
    // i fits both.
    TMyQuery read(Connection());
    read.SetErrorEvent(ErrorEvent());
    read.SetParamCheck(false);
    read.SetSQL(QStringLiteral("SELECT ") + vars.join(QStringLiteral(", ")));
    read.Open();
    for (int i = 0; i < outputs.size(); ++i)
        ParamByName(outputs[i]).SetValue(read.Fields()[i].Value());
}

void TMyStoredProc::ExecProc()
{
    // The returned text is not used here; the call matters for preparing and for the INOUT
    // variables it sets.
    PrepareCall();
    Execute();
    if (m_function && Active() && RecordCount() > 0)
        SetResultValue(Fields()[0].Value());
    ReadOutputs();
}
