/*
 * Translates between the grid font value kept in the options and a font family name. Normalized()
 * settles the stored form first, FamilyOf() reads that as a list position or a name, and
 * StoredFor() goes the other way.
 */
#include "platform/GridFont.h"

namespace GridFont {

const QStringList& LegacyFamilies()
{
    // The order is part of the stored format: moving an entry changes the font that saved
    // positions select.
    static const QStringList families = {
        QStringLiteral("MS Sans Serif"),   QStringLiteral("MS Serif"),      QStringLiteral("Arial"),
        QStringLiteral("Courier"),         QStringLiteral("Courier New"),   QStringLiteral("Times New Roman"),
        QStringLiteral("Verdana"),         QStringLiteral("MVSans"),        QStringLiteral("NSimSun"),
        QStringLiteral("Palatino Linotype"), QStringLiteral("Papyrus"),     QStringLiteral("Perpetua"),
        QStringLiteral("Quest Font"),      QStringLiteral("Tahoma"),        QStringLiteral("Terminal"),
        QStringLiteral("Eurostile"),       QStringLiteral("Franklin Gothic Book")};
    return families;
}

// " 07 " becomes "7" and blanks become "0", while a name is returned untrimmed.
QString Normalized(const QString& stored)
{
    const QString trimmed = stored.trimmed();
    bool ok = false;
    const int position = trimmed.toInt(&ok);
    if (ok)
        return QString::number(position);
    return trimmed.isEmpty() ? QStringLiteral("0") : stored;
}

QString FamilyOf(const QString& stored)
{
    const QString value = Normalized(stored);
    bool ok = false;
    const int position = value.toInt(&ok);
    if (!ok)
        return value;
    // Position 0 was the system's dialog font: here, the desktop's own.
    if (position <= 0 || position >= LegacyFamilies().size())
        return QString();
    return LegacyFamilies().at(position);
}

QString StoredFor(const QString& family)
{
    if (family.isEmpty())
        return QStringLiteral("0");
    const QStringList& legacy = LegacyFamilies();
    // Starts at 1 because position 0 reads back as the desktop font. "tahoma" is stored as "13",
    // but "MS Sans Serif" by name.
    for (int position = 1; position < legacy.size(); ++position) {
        if (legacy.at(position).compare(family, Qt::CaseInsensitive) == 0)
            return QString::number(position);
    }
    return family;
}

}  // namespace GridFont
