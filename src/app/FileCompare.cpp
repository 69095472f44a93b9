/*
 * Turns two texts into the rows of a side-by-side view. ReadLines decodes a file and passes the
 * text to SplitLines; Compare strips the equal head and tail, has editScript describe the middle
 * as keep, delete and insert operations, and pairs the deletions and insertions that lie between
 * two kept lines. DifferenceCount works on those finished rows. No state is kept between calls.
 */
#include "app/FileCompare.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <vector>

QStringList TFileCompare::SplitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\n' && text[i] != u'\r')
            continue;
        lines << text.mid(start, i - start);
        // CR LF is skipped as one break, or it would add an empty line: "a\r\n\nb" gives "a", ""
        // and "b".
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

// `lines` must not be null and stays untouched on failure; `error` may be null.
bool TFileCompare::ReadLines(const QString& path, QStringList* lines, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    // The decoder drops a leading UTF-8 byte order mark, so it cannot make the first lines of two
    // files differ.
    QStringDecoder decode(QStringDecoder::Utf8);
    *lines = SplitLines(decode(f.readAll()));
    return true;
}

namespace {

// Beyond this many differing lines the middle part is shown as one replaced block: the search
// would need memory growing with the square of the difference.
constexpr int MaxEditDistance = 2000;

// The edit script as a list of operations on the two inputs: 0 keep, 1 delete from the left,
// 2 insert from the right, in order. Myers' greedy algorithm; step d keeps the 2d+1 diagonals
// it reached for the way back.
std::vector<char> editScript(const QStringList& a, const QStringList& b, int lo, int aEnd, int bEnd)
{
    const int n = aEnd - lo, m = bEnd - lo;
    const int max = std::min(n + m, MaxEditDistance);
    const int offset = max + 1;
    // Indexed by diagonal k = x - y plus offset. The spare cells at both ends let k - 1 and k + 1
    // be read on the outermost diagonals, and the zero at k = 1 starts step 0 at x = 0.
    std::vector<int> v(2 * max + 3, 0);
    std::vector<std::vector<int>> trace; // trace[d][k + d]: x reached on diagonal k before step d
    int found = -1;
    for (int d = 0; d <= max && found < 0; ++d) {
        trace.emplace_back(v.begin() + offset - d, v.begin() + offset + d + 1);
        // Step d writes diagonals of its own parity and reads those of the other, left by step d -
        // 1, so v can be updated in place.
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1])) ? v[offset + k + 1]
                                                                                   : v[offset + k - 1] + 1;
            int y = x - k;
            while (x < n && y < m && a[lo + x] == b[lo + y]) {
                ++x;
                ++y;
            }
            v[offset + k] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    std::vector<char> ops;
    // Reached only when the distance exceeds MaxEditDistance, since n + m steps otherwise suffice.
    // With n = 3000 and m = 2500, Compare makes 2500 Changed and 500 Deleted rows of it.
    if (found < 0) {
        ops.assign(size_t(n), 1);
        ops.insert(ops.end(), size_t(m), 2);
        return ops;
    }
    // Walks back from the end, repeating each step's choice on the values saved before it, so the
    // operations come out reversed. For A, B against B, C it collects 2, 0, 1, returned as delete
    // A, keep B, insert C.
    int x = n, y = m;
    for (int d = found; d > 0; --d) {
        const std::vector<int>& pv = trace[size_t(d)];
        const auto at = [&](int k) { return pv[size_t(k + d)]; };
        const int k = x - y;
        const bool down = k == -d || (k != d && at(k - 1) < at(k + 1));
        const int prevK = down ? k + 1 : k - 1;
        const int prevX = at(prevK);
        const int prevY = prevX - prevK;
        while (x > prevX && y > prevY) {
            ops.push_back(0);
            --x;
            --y;
        }
        ops.push_back(down ? 2 : 1);
        x = prevX;
        y = prevY;
    }
    // The equal run of step 0 has no edit before it, so the loop above leaves it.
    while (x > 0 && y > 0) {
        ops.push_back(0);
        --x;
        --y;
    }
    return {ops.rbegin(), ops.rend()};
}

} // namespace

QList<TCompareRow> TFileCompare::Compare(const QStringList& left, const QStringList& right)
{
    // Common head and tail are cut off first: most compared files differ in a few places.
    int head = 0;
    while (head < left.size() && head < right.size() && left[head] == right[head])
        ++head;
    int tail = 0;
    // Lines already in the head are excluded: for "a", "a" against "a" the head takes one line,
    // the tail none, and the second "a" is Deleted.
    while (tail < left.size() - head && tail < right.size() - head
           && left[left.size() - 1 - tail] == right[right.size() - 1 - tail])
        ++tail;
    const int aEnd = int(left.size()) - tail, bEnd = int(right.size()) - tail;

    QList<TCompareRow> rows;
    for (int i = 0; i < head; ++i)
        rows.append({TCompareRow::Same, i, i});
    int x = head, y = head;
    QList<int> deleted, inserted;
    // Pairs the collected lines by position: 3 deleted and 2 inserted give 2 Changed rows and 1
    // Deleted.
    const auto flush = [&] {
        const qsizetype paired = std::min(deleted.size(), inserted.size());
        for (qsizetype i = 0; i < paired; ++i)
            rows.append({TCompareRow::Changed, deleted[i], inserted[i]});
        for (qsizetype i = paired; i < deleted.size(); ++i)
            rows.append({TCompareRow::Deleted, deleted[i], -1});
        for (qsizetype i = paired; i < inserted.size(); ++i)
            rows.append({TCompareRow::Inserted, -1, inserted[i]});
        deleted.clear();
        inserted.clear();
    };
    for (const char op : editScript(left, right, head, aEnd, bEnd)) {
        if (op == 0) {
            flush();
            rows.append({TCompareRow::Same, x++, y++});
        } else if (op == 1) {
            deleted << x++;
        } else {
            inserted << y++;
        }
    }
    // The script may end in a difference, with no kept line after it to flush the lists.
    flush();
    for (int i = 0; i < tail; ++i)
        rows.append({TCompareRow::Same, aEnd + i, bEnd + i});
    return rows;
}

int TFileCompare::DifferenceCount(const QList<TCompareRow>& rows)
{
    int count = 0;
    bool inBlock = false;
    for (const TCompareRow& r : rows) {
        if (r.kind != TCompareRow::Same && !inBlock)
            ++count;
        inBlock = r.kind != TCompareRow::Same;
    }
    return count;
}
