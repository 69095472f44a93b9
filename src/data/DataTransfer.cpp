/*
 * Gives the export and import code its shared answers: how a column's values are treated, what
 * each file format is called, and where a data file or the error log goes by default. The
 * functions keep no state, and each result follows from the arguments, apart from the paths, which
 * also depend on the settings and the disk. A proposed path is built in steps: DefaultDataFile
 * reads the stored folder, BackupFolder replaces it when it can't be used, and DefaultFileIn adds
 * a cleaned file name.
 */
#include "data/DataTransfer.h"

#include "driver/FieldTypes.h"
#include "platform/AppPaths.h"
#include "platform/RegistryHelpers.h"
#include "platform/SettingsKeys.h"

#include <QDir>
#include <QFileInfo>

namespace DataTransfer {

// Picks the kind from the server type first; binary or text is asked just for the types the switch
// leaves over, such as strings and blobs. A Bit column is therefore Bit whatever IsBinary says of
// it.
TValueKind ValueKindOf(const TFieldDesc& d)
{
    switch (d.MySQLType) {
    case TMySQLType::Bit: return TValueKind::Bit;
    case TMySQLType::Tiny: case TMySQLType::Short: case TMySQLType::Long: case TMySQLType::LongLong:
    case TMySQLType::Int24:
        // The integer types share one case, so a column of any of them counts as Bool once its
        // DataType is ftBoolean.
        return d.DataType == ftBoolean ? TValueKind::Bool : TValueKind::Integer;
    case TMySQLType::Year: return TValueKind::Year;
    case TMySQLType::Decimal: case TMySQLType::NewDecimal: return TValueKind::Decimal;
    case TMySQLType::Float: case TMySQLType::Double: return TValueKind::Float;
    case TMySQLType::Date: case TMySQLType::NewDate: return TValueKind::Date;
    case TMySQLType::DateTime: case TMySQLType::Timestamp: return TValueKind::DateTime;
    case TMySQLType::Time: return TValueKind::Time;
    default: break;
    }
    return d.IsBinary() ? TValueKind::Binary : TValueKind::Text;
}

QString FormatCaption(TDataFormat format)
{
    // Without a default label, a compiler that checks enum switches can report a format added
    // later and not handled here. The empty string after the switch is reached just by a value
    // outside the enum.
    switch (format) {
    case TDataFormat::Csv: return QStringLiteral("CSV");
    case TDataFormat::Text: return QStringLiteral("Text (tab-separated)");
    case TDataFormat::Xlsx: return QStringLiteral("Excel workbook");
    case TDataFormat::Html: return QStringLiteral("HTML");
    case TDataFormat::Xml: return QStringLiteral("XML");
    case TDataFormat::Sql: return QStringLiteral("SQL INSERT statements");
    case TDataFormat::Json: return QStringLiteral("JSON");
    }
    return QString();
}

QString FormatExtension(TDataFormat format)
{
    switch (format) {
    case TDataFormat::Csv: return QStringLiteral("csv");
    case TDataFormat::Text: return QStringLiteral("txt");
    case TDataFormat::Xlsx: return QStringLiteral("xlsx");
    case TDataFormat::Html: return QStringLiteral("html");
    case TDataFormat::Xml: return QStringLiteral("xml");
    case TDataFormat::Sql: return QStringLiteral("sql");
    case TDataFormat::Json: return QStringLiteral("json");
    }
    return QString();
}

QString FormatFilter(TDataFormat format)
{
    switch (format) {
    case TDataFormat::Csv: return QStringLiteral("CSV files (*.csv)");
    case TDataFormat::Text: return QStringLiteral("Text File (*.txt)");
    case TDataFormat::Xlsx: return QStringLiteral("Excel Workbook (*.xlsx)");
    case TDataFormat::Html: return QStringLiteral("HTML File (*.html *.htm)");
    case TDataFormat::Xml: return QStringLiteral("XML File (*.xml)");
    case TDataFormat::Sql: return QStringLiteral("SQL File (*.sql)");
    case TDataFormat::Json: return QStringLiteral("JSON File (*.json)");
    }
    return QString();
}

QList<TDataFormat> ExportFormats()
{
    return {TDataFormat::Csv, TDataFormat::Text, TDataFormat::Xlsx, TDataFormat::Html,
            TDataFormat::Xml, TDataFormat::Sql,  TDataFormat::Json};
}

QList<TDataFormat> ImportFormats()
{
    return {TDataFormat::Csv, TDataFormat::Text};
}

QStringList Encodings()
{
    return {QStringLiteral("UTF-8"),        QStringLiteral("ISO-8859-1"),  QStringLiteral("windows-1252"),
            QStringLiteral("windows-1250"), QStringLiteral("windows-1251"), QStringLiteral("KOI8-R"),
            QStringLiteral("ISO-8859-2"),   QStringLiteral("Shift_JIS"),   QStringLiteral("GB18030"),
            QStringLiteral("Big5"),         QStringLiteral("EUC-KR")};
}

QString BackupFolder(const QString& stored, const QString& defaultFolder)
{
    QString folder = stored.trimmed().isEmpty() ? defaultFolder : stored;
    // Catches a stored folder that was deleted or is a file. The default itself is not tested, so
    // it may come back without existing.
    if (!QFileInfo(folder).isDir())
        folder = defaultFolder;
    // DefaultFileIn adds its own slash, so trailing ones go: "/data/out//" becomes "/data/out".
    // The size test keeps a lone "/" from turning into an empty path.
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

QString DefaultFileIn(const QString& folder, const QString& name, const QString& fallback)
{
    QString file = name.isEmpty() ? fallback : name;
    // A table name may hold characters a file name cannot: keep the file inside its folder.
    file.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    file.replace(QChar(0), QLatin1Char('_'));
    // These two names have no separator to replace, yet they mean the folder itself and its
    // parent, so the fallback takes their place. For others, "a/b.csv" in "/data" gives
    // "/data/a_b.csv".
    if (file == QLatin1String(".") || file == QLatin1String(".."))
        file = fallback;
    return folder + QLatin1Char('/') + file;
}

QString DefaultDataFile(const QString& name, const QString& fallback)
{
    // Used twice: as the value when no setting is stored, and as the folder when the stored one is
    // blank or missing.
    const QString def = AppPaths::backupsDir();
    return DefaultFileIn(BackupFolder(ReadUserString(opt::BackupDirectory, def, OptionsKey), def), name, fallback);
}

QString ErrorLogPath()
{
    return AppPaths::logsDir() + QLatin1Char('/') + ErrorLogName;
}

bool OffersRowImports(bool tableView, bool readOnly)
{
    return tableView && !readOnly;
}

} // namespace DataTransfer
