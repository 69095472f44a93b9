/*
 * Keeps a small table in memory as rows of values in field order, with a cursor over them, and
 * moves it to and from a checksummed binary file. Values set through the editing methods pass
 * through one conversion step, so a stored cell is either an invalid QVariant or has its field's
 * type. Row edits also keep the cursor and the end flag in step with the row count. Saving builds
 * the payload first and then a header describing it; loading checks the header, then the payload,
 * and touches the table only after both have passed.
 */
#include "driver/VirtualTable.h"

#include "platform/SettingsFileRescue.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <array>
#include <cstring>

namespace {

const char kMagic[4] = {'T', 'S', 'V', 'T'};
constexpr int kHeaderSize = 16;

// Table-driven CRC-32 over the payload, used by both saving and loading. The register starts with
// all bits set and is inverted at the end, so empty data gives 0xFFFFFFFF ^ 0xFFFFFFFF = 0.
// Changing any constant here makes existing files fail their checksum.
quint32 crc32(const QByteArray& data)
{
    // Built once, on the first call: entry i is the effect of shifting byte i through the
    // register, so the loop below takes a whole byte per step.
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data)
        crc = table[(crc ^ uchar(ch)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Relies on the field types being numbered without gaps from 1 to 6. The reading switch has no
// default, so a type let through here by mistake would add no cell and leave the row short.
bool validType(quint8 t)
{
    return t >= TVirtualTable::ftString && t <= TVirtualTable::ftDateTime;
}

} // namespace

// The UTF-8 copy is held in the exception because what() returns a pointer into it, which must
// stay valid as long as the exception does.
EVirtualTableError::EVirtualTableError(const QString& message, const QString& setAsidePath)
    : m_message(message), m_setAside(setAsidePath), m_utf8(message.toUtf8())
{
}

void TVirtualTable::AddField(const QString& name, TFieldType type, int size)
{
    TFieldDef def;
    def.Name = name;
    def.DataType = type;
    def.Size = size;
    m_fields << def;
    // Rows already present get a NULL cell, which keeps every row as long as the field list; the
    // methods that index a row by field number depend on that.
    for (QVariantList& row : m_rows)
        row << QVariant();
}

int TVirtualTable::FieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TVirtualTable::Clear()
{
    m_rows.clear();
    m_current = -1;
    m_eof = true;
}

// Out-of-range rows are clamped rather than refused: with 3 rows, 7 selects row 2 and -5 selects
// row 0. In a table with rows this also clears the end flag.
void TVirtualTable::SetRecNo(int row)
{
    if (m_rows.isEmpty()) {
        m_current = -1;
        m_eof = true;
        return;
    }
    m_current = qBound(0, row, int(m_rows.size()) - 1);
    m_eof = false;
}

void TVirtualTable::Next()
{
    // At the last row only the flag changes. The current row stays where it is, so reading a field
    // after Eof still returns the last row's value.
    if (m_rows.isEmpty() || m_current + 1 >= m_rows.size()) {
        m_eof = true;
        return;
    }
    ++m_current;
}

// Brings a value to the type of its field. NULL in any form becomes an invalid QVariant, and text
// that is no number becomes 0 in a numeric field.
QVariant TVirtualTable::normalized(int field, const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    const TFieldDef& def = m_fields.at(field);
    switch (def.DataType) {
    case ftString:
    case ftMemo: {
        QString s = value.toString();
        // Size limits memo fields as well as strings and counts UTF-16 units: size 5 turns
        // "abcdefg" into "abcde".
        if (def.Size > 0 && s.size() > def.Size)
            s.truncate(def.Size);
        return s;
    }
    case ftInteger:
        return QVariant(value.toLongLong());
    case ftFloat:
        return QVariant(value.toDouble());
    case ftBoolean:
        return QVariant(value.toBool());
    case ftDateTime:
        return QVariant(value.toDateTime());
    }
    return value;
}

QVariant TVirtualTable::FieldValue(const QString& name) const
{
    const int f = FieldIndex(name);
    if (f < 0)
        throw EVirtualTableError(QStringLiteral("Field '%1' not found").arg(name));
    if (m_current < 0 || m_current >= m_rows.size())
        return QVariant();
    return m_rows.at(m_current).at(f);
}

void TVirtualTable::SetFieldValue(const QString& name, const QVariant& value)
{
    const int f = FieldIndex(name);
    if (f < 0)
        throw EVirtualTableError(QStringLiteral("Field '%1' not found").arg(name));
    if (m_current < 0 || m_current >= m_rows.size())
        throw EVirtualTableError(QStringLiteral("The table has no current row"));
    m_rows[m_current][f] = normalized(f, value);
}

void TVirtualTable::Append(const QVariantList& values)
{
    QVariantList row;
    row.reserve(m_fields.size());
    // Values beyond the last field are ignored.
    for (int f = 0; f < m_fields.size(); ++f)
        row << (f < values.size() ? normalized(f, values.at(f)) : QVariant());
    m_rows << row;
    m_current = int(m_rows.size()) - 1;
    m_eof = false;
}

void TVirtualTable::Delete()
{
    if (m_current < 0 || m_current >= m_rows.size())
        return;
    DeleteRow(m_current);
}

QVariant TVirtualTable::Value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fields.size())
        return QVariant();
    return m_rows.at(row).at(field);
}

void TVirtualTable::SetValue(int row, int field, const QVariant& value)
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fields.size())
        return;
    m_rows[row][field] = normalized(field, value);
}

void TVirtualTable::DeleteRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows.removeAt(row);
    if (m_rows.isEmpty()) {
        m_current = -1;
        m_eof = true;
    } else {
        // The cursor moves to the deleted position even if another row was current. With 4 rows,
        // deleting row 1 leaves 1 current, and deleting row 3 leaves 2.
        m_current = qMin(row, int(m_rows.size()) - 1);
        m_eof = false;
    }
}

void TVirtualTable::SaveToFile(const QString& path) const
{
    QByteArray payload;
    {
        QDataStream out(&payload, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_0);
        out << quint32(m_fields.size());
        for (const TFieldDef& def : m_fields)
            out << def.Name << quint8(def.DataType) << qint32(def.Size);
        out << quint32(m_rows.size());
        for (const QVariantList& row : m_rows) {
            for (int f = 0; f < m_fields.size(); ++f) {
                const QVariant& v = row.at(f);
                const bool isNull = !v.isValid() || v.isNull();
                // A NULL cell is this one byte alone; an integer cell takes 9, the flag and 8 for
                // the value.
                out << quint8(isNull ? 1 : 0);
                if (isNull)
                    continue;
                switch (m_fields.at(f).DataType) {
                case ftString:
                case ftMemo: out << v.toString(); break;
                case ftInteger: out << qint64(v.toLongLong()); break;
                case ftFloat: out << v.toDouble(); break;
                case ftBoolean: out << v.toBool(); break;
                // Only the instant is kept, not the time zone; loading gives the same moment
                // expressed in UTC.
                case ftDateTime: out << qint64(v.toDateTime().toMSecsSinceEpoch()); break;
                }
            }
        }
    }
    QByteArray header;
    {
        QDataStream out(&header, QIODevice::WriteOnly);
        // Raw bytes, without the length prefix a QByteArray would get, so the header is exactly 4
        // + 3 * 4 = 16 bytes, matching kHeaderSize.
        out.writeRawData(kMagic, 4);
        out << FormatVersion << quint32(payload.size()) << crc32(payload);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EVirtualTableError(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
    // Access is narrowed to the owner before the first byte is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The commit is reached only when both writes were complete; otherwise the temporary file is
    // dropped and the previous file at the path remains.
    if (file.write(header) != header.size() || file.write(payload) != payload.size() || !file.commit())
        throw EVirtualTableError(QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
}

void TVirtualTable::LoadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EVirtualTableError(QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
    const QByteArray data = file.readAll();
    // Closed before the possible rename below, since Windows refuses to rename a file that is
    // open.
    file.close();

    QString problem;
    QList<TFieldDef> fields;
    QList<QVariantList> rows;
    // A lambda, so that each failed check can return at once and still reach the shared handling
    // of damaged files.
    [&] {
        if (data.size() < kHeaderSize || memcmp(data.constData(), kMagic, 4) != 0) {
            problem = QStringLiteral("it is not a table file");
            return;
        }
        QDataStream head(data.mid(4, 12));
        quint32 version = 0, length = 0, crc = 0;
        head >> version >> length >> crc;
        if (version == 0 || version > FormatVersion) {
            problem = QStringLiteral("its format version %1 is not supported").arg(version);
            return;
        }
        // A 116-byte file must declare a payload of 100. Compared in 64 bits, so a large declared
        // length cannot wrap.
        if (qint64(length) != data.size() - kHeaderSize) {
            problem = QStringLiteral("it is truncated or has extra bytes");
            return;
        }
        const QByteArray payload = data.mid(kHeaderSize);
        if (crc32(payload) != crc) {
            problem = QStringLiteral("its checksum does not match");
            return;
        }
        QDataStream in(payload);
        in.setVersion(QDataStream::Qt_6_0);
        quint32 fieldCount = 0;
        in >> fieldCount;
        if (fieldCount > 10000) {
            problem = QStringLiteral("its field list is damaged");
            return;
        }
        for (quint32 i = 0; i < fieldCount && in.status() == QDataStream::Ok; ++i) {
            TFieldDef def;
            quint8 type = 0;
            qint32 size = 0;
            in >> def.Name >> type >> size;
            if (!validType(type)) {
                problem = QStringLiteral("its field list is damaged");
                return;
            }
            def.DataType = TFieldType(type);
            def.Size = size;
            fields << def;
        }
        quint32 rowCount = 0;
        in >> rowCount;
        // Every field of a row takes at least its null flag: a count the bytes cannot hold
        // is damage, found before anything is allocated.
        const qint64 remaining = payload.size() - in.device()->pos();
        // The product is taken in 64 bits: 2,000,000,000 rows of 3 fields would overflow 32 bits
        // and could pass as a small number.
        if (in.status() != QDataStream::Ok
            || (rowCount > 0 && (fields.isEmpty() || qint64(rowCount) * fields.size() > remaining))) {
            problem = QStringLiteral("its rows are damaged");
            return;
        }
        rows.reserve(qsizetype(rowCount));
        for (quint32 r = 0; r < rowCount && in.status() == QDataStream::Ok; ++r) {
            QVariantList row;
            for (const TFieldDef& def : fields) {
                quint8 isNull = 0;
                in >> isNull;
                if (isNull) {
                    row << QVariant();
                    continue;
                }
                switch (def.DataType) {
                case ftString:
                case ftMemo: { QString s; in >> s; row << s; break; }
                case ftInteger: { qint64 n = 0; in >> n; row << QVariant(n); break; }
                case ftFloat: { double d = 0; in >> d; row << QVariant(d); break; }
                case ftBoolean: { bool b = false; in >> b; row << QVariant(b); break; }
                case ftDateTime: { qint64 ms = 0; in >> ms; row << QVariant(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)); break; }
                }
            }
            rows << row;
        }
        // Bytes left over after the last row count as damage too, even though the checksum
        // matched.
        if (in.status() != QDataStream::Ok || !in.atEnd())
            problem = QStringLiteral("its rows are damaged");
    }();

    if (!problem.isEmpty()) {
        const QString aside = path + QStringLiteral(".damaged-")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
        QString message = QStringLiteral("The file \"%1\" cannot be read: %2.").arg(path, problem);
        // QFile::rename does not overwrite an existing file. When it fails, the exception carries
        // an empty set-aside path.
        const bool renamed = QFile::rename(path, aside);
        if (renamed)
            message += QStringLiteral(" It was set aside as \"%1\".").arg(aside);
        SettingsFileRescue::Report(message);
        if (!renamed)
            throw EVirtualTableError(message);
        throw EVirtualTableError(message, aside);
    }

    // Reached only with a fully checked file, so a failed load leaves fields, rows and cursor as
    // they were. A table without fields takes over the file's definitions and cells unchanged.
    if (m_fields.isEmpty()) {
        m_fields = fields;
        m_rows = rows;
    } else {
        // For each table field, the index of the file field with the same name, or -1. Table
        // fields (A, B, C) against file fields (c, a) give 1, -1, 0, so B is filled with NULL;
        // file fields the table lacks are dropped.
        QList<int> map;
        for (const TFieldDef& def : m_fields) {
            int found = -1;
            for (int i = 0; i < fields.size(); ++i)
                if (fields.at(i).Name.compare(def.Name, Qt::CaseInsensitive) == 0)
                    found = i;
            map << found;
        }
        m_rows.clear();
        for (const QVariantList& src : rows) {
            QVariantList row;
            // Cells are converted to the table's own types and sizes, which may differ from those
            // in the file.
            for (int f = 0; f < m_fields.size(); ++f)
                row << (map.at(f) >= 0 ? normalized(f, src.at(map.at(f))) : QVariant());
            m_rows << row;
        }
    }
    SetRecNo(0);
}
