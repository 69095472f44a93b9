#!/usr/bin/env bash
# Formats the same 5 MB script of MySQL statements with our formatter and with the
# "sql-formatter" package of the npm registry (language mysql), twice: as one script in one
# call, and statement by statement (one call per statement). Each side is a whole process,
# the two taken in turns PAIRS times (default 3, at least 3); prints every pair, the median
# ratio ours / sql-formatter with its spread (aim: at most 0.20 in both, i.e. 5x faster) and
# the peak resident memory of each side (aim: ours lower). Node runs with its default heap: a
# case it cannot format so is reported as failed, with no ratio. The package goes into a
# temporary folder that is removed at the end; it is never a dependency of the program. Times
# cover the formatting calls alone (no start-up, no file I/O), the same way on both sides; the
# peak memory is the whole process's, from its own resource usage.
#
#   bench/formatter_compare.sh [BUILD_DIR]     (default: build/ of the source tree)
#
# Environment: PAIRS (default 3) sets the number of alternated pairs; MB (default 5) sets
# the script size; SQL_FORMATTER_VERSION (default: latest) picks the package version.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-$here/../build}
prog=$build/bench/formatter_compare
if [[ ! -x $prog ]]; then
    echo "formatter_compare not built; run: cmake --build $build --target formatter_compare" >&2
    exit 2
fi
for tool in node npm; do
    command -v "$tool" >/dev/null || { echo "$tool is needed for the comparison" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

echo "installing sql-formatter@${SQL_FORMATTER_VERSION:-latest} into a temporary folder ..."
npm install --prefix "$work" --no-audit --no-fund --silent --cache "$work/.npm-cache" \
    "sql-formatter@${SQL_FORMATTER_VERSION:-latest}" >/dev/null
version=$(node -p "require('$work/node_modules/sql-formatter/package.json').version")

script=$work/statements.sql
"$prog" --write "$script" "${MB:-5}"
bytes=$(stat -c %s "$script")

cat >"$work/format.cjs" <<'JS'
// Formats the file named on the command line once, as one text ("whole") or one call per
// statement ("each"), and prints the time in ms and the peak resident memory in KB.
const fs = require('fs');
const { format } = require('sql-formatter');
const text = fs.readFileSync(process.argv[2], 'utf8');
const each = process.argv[3] === 'each';
const statements = each
  ? text.split(';\n').filter((s) => s.length > 0).map((s) => s + ';')
  : [text];
const start = process.hrtime.bigint();
let chars = 0;
for (const s of statements) chars += format(s, { language: 'mysql' }).length;
const ms = Number(process.hrtime.bigint() - start) / 1e6;
if (!chars) { console.error('sql-formatter returned nothing'); process.exit(1); }
console.log(`output_chars ${chars}`);
console.log(`node_ms ${Math.round(ms)}`);
console.log(`peak_kb ${process.resourceUsage().maxRSS}`);
JS

echo "script: $bytes bytes"
echo "sql-formatter $version (node $(node --version), language mysql)"
field() { awk -v k="$1" '$1 == k { print $2 }' <<<"$2"; }
pairs=${PAIRS:-3}
(( pairs < 3 )) && pairs=3
for mode in whole each; do
    flag=()
    [[ $mode == each ]] && flag=(--each)
    echo
    if [[ $mode == whole ]]; then echo "one script, one call:"; else echo "statement by statement:"; fi
    ratios=() node_peak=0 ours_peak=0 failed=
    for ((i = 1; i <= pairs; i++)); do
        if ! node_out=$(cd "$work" && RUNS=1 node format.cjs "$script" "$mode" 2>"$work/node.err"); then
            echo "  pair $i: sql-formatter failed: $(tail -n 3 "$work/node.err" | tr '\n' ' ')"
            failed=1
            break
        fi
        if ! ours_out=$(RUNS=1 "$prog" "${flag[@]}" "$script"); then
            echo "  pair $i: Tessaly formatter failed"
            failed=1
            break
        fi
        node_ms=$(field node_ms "$node_out"); node_kb=$(field peak_kb "$node_out")
        ours_ms=$(field tessaly_ms "$ours_out"); ours_kb=$(field peak_kb "$ours_out")
        (( node_kb > node_peak )) && node_peak=$node_kb
        (( ours_kb > ours_peak )) && ours_peak=$ours_kb
        (( node_ms < 1 )) && node_ms=1
        ratio=$(awk -v t="$ours_ms" -v n="$node_ms" 'BEGIN { printf "%.4f", t / n }')
        ratios+=("$ratio")
        printf '  pair %d: Tessaly %8d ms, sql-formatter %8d ms, ratio %.3f\n' "$i" "$ours_ms" "$node_ms" "$ratio"
    done
    [[ -n $failed ]] && { echo "  no ratio"; continue; }
    printf '%s\n' "${ratios[@]}" | sort -g | awk -v n="$pairs" -v tk="$ours_peak" -v nk="$node_peak" '
        { r[NR] = $1 }
        END {
            m = (n % 2) ? r[(n + 1) / 2] : (r[n / 2] + r[n / 2 + 1]) / 2
            printf "  Tessaly / sql-formatter: median ratio %.2f (spread %.2f-%.2f over %d alternated pairs; aim <= 0.20, %s)\n", m, r[1], r[n], n, (m <= 0.2 ? "met" : "not met")
            printf "  peak memory: Tessaly %d KB, sql-formatter %d KB (aim: ours lower, %s)\n", tk, nk, (tk < nk ? "met" : "not met")
        }'
done
