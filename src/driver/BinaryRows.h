#pragma once
// Rows of a prepared statement read through the binary protocol and stored as the text the
// text protocol would have sent (driver internal).
#include <memory>

struct st_mysql_stmt;
struct st_mysql_res;
class RowStore;

class TBinaryRows {
public:
    TBinaryRows();
    ~TBinaryRows();
    TBinaryRows(const TBinaryRows&) = delete;
    TBinaryRows& operator=(const TBinaryRows&) = delete;

    /// True when every column of the result is of a type whose text is rebuilt here exactly.
    static bool CanRead(st_mysql_res* metadata);
    /// Binds the result buffers of an executed statement; false when the library refuses.
    bool Bind(st_mysql_stmt* stmt, st_mysql_res* metadata);
    /// Reads up to `count` rows (count <= 0: all) into `rows`; *read counts them and *ended
    /// tells that the last row was read. False on an error left in the statement.
    bool Read(RowStore& rows, int count, int* read, bool* ended);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
