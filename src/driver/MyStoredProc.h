#pragma once
// A stored procedure or function called through a query.
#include "driver/MyQuery.h"

#include <QString>
#include <vector>

/// Direction of a routine parameter.
enum TParamDirection {
    pdInput,        ///< IN
    pdOutput,       ///< OUT
    pdInputOutput,  ///< INOUT
    pdResult        ///< a function's return value (named "Result")
};

/// A stored routine of the server. PrepareSQL reads its parameters (names, directions, types)
/// from the server's catalogue and builds the call text; ExecProc runs it. IN values travel as
/// escaped literals, OUT and INOUT values through session variables that are read back into
/// Params after the call. A procedure's first result set stays open as after Execute.
class TMyStoredProc : public TMyQuery {
public:
    explicit TMyStoredProc(TMyConnection* connection = nullptr);

    QString StoredProcName() const { return m_name; }
    /// The routine's name, optionally as "database.name" (back quotes allowed). Clears the
    /// prepared call.
    void SetStoredProcName(const QString& name);
    /// Reads the parameters and builds the call text. Raises EDatabaseError
    /// "Stored procedure 'name' not found" when the routine does not exist.
    void PrepareSQL();
    /// True once PrepareSQL succeeded for the current name.
    bool IsPrepared() const { return m_prepared; }
    /// True for a stored function (its value lands in the parameter "Result").
    bool IsFunction() const { return m_function; }
    /// Direction of a parameter (pdInput for an unknown name).
    TParamDirection ParamDirection(const QString& name) const;
    /// The declared SQL type of a parameter ("varchar(9)", "int(11)"), empty for an unknown name.
    QString ParamTypeName(const QString& name) const;
    /// The declared size of a parameter: its length in characters, else its numeric
    /// precision; 0 for other types and unknown names.
    int ParamSize(const QString& name) const;
    /// Runs the routine (PrepareSQL first when needed).
    void ExecProc();

    // --- running the call elsewhere (a results grid runs the call text itself) ------------------
    /// Prepares when needed, gives the INOUT session variables their values and returns the
    /// call text with every IN value as an escaped literal.
    QString PrepareCall();
    /// After the call ran: a function's value goes to "Result".
    void SetResultValue(const QVariant& value);
    /// After the call ran: reads the OUT and INOUT values back into Params.
    void ReadOutputs();

    /// The data-set type for a catalogue DATA_TYPE text ("int" ftInteger, "varchar" ftString,
    /// "text" ftMemo, "blob" ftBlob, "decimal" ftFMTBcd, ...).
    static TFieldType FieldTypeOfSqlType(const QString& dataType);

private:
    struct ParamInfo {
        QString name;
        TParamDirection direction;
        QString typeName;
        int size = 0;
    };
    QString m_name;
    QString m_database;
    QString m_routine;
    bool m_prepared = false;
    bool m_function = false;
    std::vector<ParamInfo> m_info;
};
