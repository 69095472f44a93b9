#!/usr/bin/env bash
# Formats the same 5 MB script of SQL statements with our formatter and with the "sql-formatter"
# package of the npm registry, and prints both times and their ratio (aim: ours at least 5x
# faster). The package goes into a temporary folder that is removed at the end; it is never a
# dependency of the program. Times cover the formatting call alone (no start-up, no file I/O).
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
// Formats the file named on the command line RUNS times and prints the best time in ms.
const fs = require('fs');
const { format } = require('sql-formatter');
const text = fs.readFileSync(process.argv[2], 'utf8');
const runs = Math.max(1, parseInt(process.env.RUNS || '1', 10));
let best = Infinity;
let out = '';
for (let i = 0; i < runs; i++) {
  const start = process.hrtime.bigint();
  out = format(text, { language: 'plsql' });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  if (ms < best) best = ms;
}
if (!out.length) { console.error('sql-formatter returned nothing'); process.exit(1); }
console.log(`output_chars ${out.length}`);
console.log(`node_ms ${Math.round(best)}`);
JS

echo "script: $bytes bytes"
echo "sql-formatter $version (node $(node --version), language plsql) ..."
node_out=$(cd "$work" && node --max-old-space-size=8192 format.cjs "$script")
node_ms=$(awk '$1 == "node_ms" { print $2 }' <<<"$node_out")

echo "Tessaly formatter ($prog) ..."
ours_out=$("$prog" "$script")
ours_ms=$(awk '$1 == "tessaly_ms" { print $2 }' <<<"$ours_out")

echo
printf 'sql-formatter      : %8d ms\n' "$node_ms"
printf 'Tessaly formatter  : %8d ms\n' "$ours_ms"
awk -v n="$node_ms" -v t="$ours_ms" 'BEGIN {
    if (t < 1) t = 1
    r = n / t
    printf "ratio (sql-formatter / Tessaly): %.2fx  (aim: at least 5x, %s)\n", r, (r >= 5 ? "met" : "not met")
}'
