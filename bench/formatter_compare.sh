#!/usr/bin/env bash
# Formats the same 5 MB script of MySQL statements with our formatter and with the
# "sql-formatter" package of the npm registry (language mysql), twice: as one script in one
# call, and statement by statement (one call per statement). Prints the times, their ratios
# (aim: ours at least 5x faster in both) and the peak resident memory of each side (aim: ours
# lower). The package goes into a temporary folder that is removed at the end; it is never a
# dependency of the program. Times cover the formatting calls alone (no start-up, no file
# I/O); the peak memory is the whole process's.
#
#   bench/formatter_compare.sh [BUILD_DIR]     (default: build/ of the source tree)
#
# Environment: RUNS (default 1) repeats each side and keeps the best time; MB (default 5) sets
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
// Formats the file named on the command line RUNS times, as one text ("whole") or one call per
// statement ("each"), and prints the best time in ms and the peak resident memory in KB.
const fs = require('fs');
const { format } = require('sql-formatter');
const text = fs.readFileSync(process.argv[2], 'utf8');
const each = process.argv[3] === 'each';
const statements = each
  ? text.split(';\n').filter((s) => s.length > 0).map((s) => s + ';')
  : [text];
const runs = Math.max(1, parseInt(process.env.RUNS || '1', 10));
let best = Infinity;
let chars = 0;
for (let i = 0; i < runs; i++) {
  const start = process.hrtime.bigint();
  chars = 0;
  for (const s of statements) chars += format(s, { language: 'mysql' }).length;
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (ms < best) best = ms;
}
if (!chars) { console.error('sql-formatter returned nothing'); process.exit(1); }
console.log(`output_chars ${chars}`);
console.log(`node_ms ${Math.round(best)}`);
console.log(`peak_kb ${process.resourceUsage().maxRSS}`);
JS

echo "script: $bytes bytes"
echo "sql-formatter $version (node $(node --version), language mysql)"
field() { awk -v k="$1" '$1 == k { print $2 }' <<<"$2"; }
for mode in whole each; do
    flag=()
    [[ $mode == each ]] && flag=(--each)
    node_out=$(cd "$work" && node --max-old-space-size=8192 format.cjs "$script" "$mode")
    ours_out=$("$prog" "${flag[@]}" "$script")
    node_ms=$(field node_ms "$node_out"); node_kb=$(field peak_kb "$node_out")
    ours_ms=$(field tessaly_ms "$ours_out"); ours_kb=$(field peak_kb "$ours_out")
    echo
    if [[ $mode == whole ]]; then echo "one script, one call:"; else echo "statement by statement ($(field calls "$ours_out") calls):"; fi
    printf '  sql-formatter      : %8d ms  %8d KB peak\n' "$node_ms" "$node_kb"
    printf '  Tessaly formatter  : %8d ms  %8d KB peak\n' "$ours_ms" "$ours_kb"
    awk -v n="$node_ms" -v t="$ours_ms" -v nk="$node_kb" -v tk="$ours_kb" 'BEGIN {
        if (t < 1) t = 1
        r = n / t
        printf "  time ratio (sql-formatter / Tessaly): %.2fx  (aim: at least 5x, %s)\n", r, (r >= 5 ? "met" : "not met")
        printf "  peak memory: Tessaly %s\n", (tk < nk ? "lower (aim met)" : "not lower (aim not met)")
    }'
done
