#pragma once
// The column changes of a script that lose part of the values already stored: the server
// rounds or cuts them (or refuses the statement in strict mode) without any DROP in sight.
#include <QList>
#include <QString>

class TCustomObjs;
class TCustomSQLExec;
class TFldData;
class TTblData;

/// One column change that narrows its type.
struct TSchemaNarrowing {
    QString Table, Column;
    QString From, To; ///< the column's type before and after
    QString Why;      ///< "scale 2 to 1", "DOUBLE to FLOAT", ...
    /// "`t`.`c` DECIMAL(8,2) to DECIMAL(8,1): scale 2 to 1"
    QString Text() const;
};

namespace schemanarrowing {

/// Why changing a column from `from` (in table `fromTable`) to `to` (in `toTable`) can lose
/// values; empty when it cannot. The tables give a column's character set where the column
/// states none.
QString Why(const TFldData* from, const TTblData* fromTable, const TFldData* to, const TTblData* toTable);

/// The narrowing column changes among the enabled column statements of `list`, one per column,
/// in script order. `master` holds the columns as they will be; each master table's counterpart
/// (its reference) the columns as they are.
QList<TSchemaNarrowing> Find(const TCustomSQLExec& list, const TCustomObjs* master);

} // namespace schemanarrowing
