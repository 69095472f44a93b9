#pragma once
// The results grid's font family as the options store it: "0" for the desktop's own font, the
// position of a font in the list older versions offered, or the name of any installed family.
#include <QString>
#include <QStringList>

namespace GridFont {

/// The families older versions offered, by the position they stored.
const QStringList& LegacyFamilies();

/// The family a stored value names; empty for the desktop's own font (also for a position
/// outside the old list, which older versions ignored too).
QString FamilyOf(const QString& stored);

/// What to store for a family chosen now: "0" for the desktop's own font (an empty family), the
/// old position of a family the old list holds (older versions keep reading it), else the name.
QString StoredFor(const QString& family);

/// A stored value as it is written back: a position without blanks, a name as it stands.
QString Normalized(const QString& stored);

}  // namespace GridFont
