<?php
// Tessaly for MySQL: HTTP tunnel script. Runs each request of the desktop program against a MySQL
// server this configuration allows, and streams the results back in the format described in
// PROTOCOL.md. Install: see README.md. Needs PHP 7.4 or later with mysqli (mysqlnd).
declare(strict_types=1);

const TUNNEL_MAGIC = "TSY1\n";
const TUNNEL_VERSION = 1;
const FLUSH_BYTES = 65536;

// Session variables the client may replay on each request, in the order they are set.
const STATE_VARIABLES = [
    'character_set_client', 'character_set_connection', 'collation_connection',
    'character_set_results', 'sql_mode', 'time_zone', 'autocommit', 'foreign_key_checks',
    'unique_checks', 'sql_auto_is_null', 'sql_safe_updates', 'sql_select_limit',
    'sql_quote_show_create', 'sql_notes', 'sql_warnings', 'group_concat_max_len',
    'max_join_size', 'sql_big_selects', 'div_precision_increment', 'lc_time_names',
];

$out = TUNNEL_MAGIC;

function emit(string $type, string $payload): void
{
    global $out;
    $out .= $type . pack('V', strlen($payload)) . $payload;
    if (strlen($out) >= FLUSH_BYTES)
        flush_out();
}

function flush_out(): void
{
    global $out;
    if ($out !== '') {
        echo $out;
        $out = '';
    }
    flush();
}

/// A refusal of the tunnel itself (not of the MySQL server): the request ends here.
function refuse(int $httpStatus, string $message): void
{
    http_response_code($httpStatus);
    emit('T', $message);
    emit('Z', '');
    flush_out();
    exit(0);
}

function lenenc_int(int $n): string
{
    if ($n < 251) return chr($n);
    if ($n < 65536) return "\xFC" . pack('v', $n);
    if ($n < 16777216) return "\xFD" . substr(pack('V', $n), 0, 3);
    return "\xFE" . pack('P', $n);
}

function lenenc_str(string $s): string
{
    return lenenc_int(strlen($s)) . $s;
}

function mysql_error_record(int $code, string $sqlstate, string $message): void
{
    emit('E', pack('v', $code) . str_pad(substr($sqlstate, 0, 5), 5, '0') . $message);
}

function load_config(): array
{
    $path = getenv('TESSALY_TUNNEL_CONFIG');
    if ($path === false || $path === '')
        $path = __DIR__ . '/tessaly-tunnel-config.php';
    if (!is_file($path))
        refuse(500, 'the tunnel script has no configuration file');
    $config = include $path;
    if (!is_array($config) || !isset($config['secret']) || !is_string($config['secret'])
        || strlen($config['secret']) < 16 || !isset($config['allowed']) || !is_array($config['allowed']))
        refuse(500, 'the tunnel script\'s configuration is incomplete (it needs a secret of 16 characters or more and a list of allowed servers)');
    return $config;
}

/// Reads the request body: the command byte, then length-prefixed fields.
function parse_request(string $body): array
{
    if (strlen($body) < 5 || substr($body, 0, 4) !== 'TSYQ')
        refuse(400, 'the request is not a tunnel request');
    $pos = 4;
    $command = ord($body[$pos++]);
    $fields = [];
    $len = strlen($body);
    while ($pos < $len) {
        if ($pos + 4 > $len)
            refuse(400, 'the request is truncated');
        $n = unpack('V', substr($body, $pos, 4))[1];
        $pos += 4;
        if ($n > $len - $pos)
            refuse(400, 'the request is truncated');
        $fields[] = substr($body, $pos, $n);
        $pos += $n;
    }
    if (count($fields) < 8)
        refuse(400, 'the request lacks fields');
    return ['command' => $command, 'host' => $fields[0], 'port' => $fields[1], 'user' => $fields[2],
            'password' => $fields[3], 'database' => $fields[4], 'multi' => $fields[5] === '1',
            'state' => $fields[6], 'payload' => $fields[7], 'uservars' => $fields[8] ?? ''];
}

function host_allowed(array $config, string $host, int $port): bool
{
    $wanted = strtolower($host) . ':' . $port;
    foreach ($config['allowed'] as $entry) {
        $entry = strtolower(trim((string)$entry));
        if (strpos($entry, ':') === false)
            $entry .= ':3306';
        if (hash_equals($entry, $wanted))
            return true;
    }
    return false;
}

const MAX_USER_VARIABLES = 200;

function quote_name(string $name): string
{
    return '`' . str_replace('`', '``', $name) . '`';
}

/// User variables named in a statement (@name or @`name`, not @@system ones).
function user_variable_names(string $sql): array
{
    preg_match_all('/(?<![@\w$])@(?:`((?:[^`]|``)+)`|([A-Za-z0-9_$.]+))/', $sql, $m, PREG_SET_ORDER);
    $names = [];
    foreach ($m as $match) {
        $name = isset($match[2]) && $match[2] !== '' ? $match[2] : str_replace('``', '`', $match[1]);
        $names[strtolower($name)] = $name;
    }
    return $names;
}

/// The client's user variables, lines "name TAB kind TAB value" (kinds: i integer, d decimal,
/// f double, s:charset hexadecimal bytes of a string), as SET items.
function user_variable_assignments(string $lines, array &$names): array
{
    $parts = [];
    foreach (explode("\n", $lines) as $line) {
        $f = explode("\t", $line);
        if (count($f) !== 3 || $f[0] === '' || count($names) >= MAX_USER_VARIABLES)
            continue;
        [$name, $kind, $value] = $f;
        if ($kind === 'i' && preg_match('/^-?[0-9]{1,20}$/', $value))
            $literal = $value;
        elseif ($kind === 'd' && preg_match('/^-?[0-9]{1,65}(\.[0-9]{1,38})?$/', $value))
            $literal = $value;
        elseif ($kind === 'f' && preg_match('/^-?[0-9]+(\.[0-9]+)?(e[-+]?[0-9]+)?$/i', $value))
            $literal = $value . (stripos($value, 'e') === false ? 'e0' : '');
        elseif (preg_match('/^s:([a-z0-9_]{1,32})$/', $kind, $cs) && preg_match('/^([0-9A-F]{2})*$/', $value))
            $literal = $cs[1] === 'binary' ? "X'$value'" : "CONVERT(X'$value' USING {$cs[1]})";
        else
            continue;
        $names[strtolower($name)] = $name;
        $parts[] = '@' . quote_name($name) . ' = ' . $literal;
    }
    return $parts;
}

/// The values of the named user variables after the request, in the request's line format.
function read_user_variables(mysqli $m, array $names): string
{
    $names = array_slice(array_values($names), 0, MAX_USER_VARIABLES);
    if (!$names)
        return '';
    $cols = [];
    foreach ($names as $name) {
        $q = '@' . quote_name($name);
        // Text comes back in the session's character_set_results (perhaps ucs2): binary casts
        // keep the numbers, hexadecimal digits and names readable.
        $cols[] = "$q, CAST(CONVERT($q USING utf8mb4) AS BINARY), CAST(HEX($q) AS BINARY), CAST(CHARSET($q) AS BINARY)";
    }
    $res = $m->query('SELECT ' . implode(', ', $cols));
    if (!$res)
        return '';
    $row = $res->fetch_row();
    $fields = $res->fetch_fields();
    $res->free();
    $lines = [];
    foreach ($names as $i => $name) {
        $value = $row[4 * $i + 1];
        if ($row[4 * $i] === null || strpbrk($name, "\t\n") !== false)
            continue;
        $type = $fields[4 * $i]->type;
        if (in_array($type, [MYSQLI_TYPE_LONGLONG, MYSQLI_TYPE_LONG, MYSQLI_TYPE_INT24, MYSQLI_TYPE_SHORT, MYSQLI_TYPE_TINY], true))
            $lines[] = "$name\ti\t$value";
        elseif ($type === MYSQLI_TYPE_NEWDECIMAL || $type === MYSQLI_TYPE_DECIMAL)
            $lines[] = "$name\td\t$value";
        elseif ($type === MYSQLI_TYPE_DOUBLE || $type === MYSQLI_TYPE_FLOAT)
            $lines[] = "$name\tf\t$value";
        else
            $lines[] = "$name\ts:" . strtolower((string)$row[4 * $i + 3]) . "\t" . $row[4 * $i + 2];
    }
    return implode("\n", $lines);
}

function state_assignments(mysqli $m, string $state, array $userParts): string
{
    $parts = [];
    $values = [];
    foreach (explode("\n", $state) as $line) {
        if ($line === '')
            continue;
        $eq = strpos($line, '=');
        $name = $eq === false ? $line : substr($line, 0, $eq);
        $values[$name] = $eq === false ? null : substr($line, $eq + 1);
    }
    foreach (STATE_VARIABLES as $name) {
        if (!array_key_exists($name, $values))
            continue;
        $v = $values[$name];
        if ($v === null)
            $parts[] = "SESSION $name = NULL";
        elseif (preg_match('/^-?[0-9]{1,20}$/', $v))
            $parts[] = "SESSION $name = $v";
        else
            $parts[] = "SESSION $name = '" . $m->real_escape_string($v) . "'";
    }
    $parts = array_merge($parts, $userParts);
    return $parts ? 'SET ' . implode(', ', $parts) : '';
}

/// The session state after the request, as "name=value" lines ("name" alone for NULL); the
/// first line is the current database.
function read_state(mysqli $m, bool $mariadb): ?array
{
    // As raw UTF-8 bytes, whatever character_set_results the session has.
    $cols = ['CAST(CONVERT(DATABASE() USING utf8mb4) AS BINARY)'];
    foreach (STATE_VARIABLES as $name)
        $cols[] = "CAST(CONVERT(@@session.$name USING utf8mb4) AS BINARY)";
    $cols[] = $mariadb ? 'CAST(@@in_transaction AS BINARY)' : "'0'";
    $res = $m->query('SELECT ' . implode(', ', $cols));
    if (!$res)
        return null;
    $row = $res->fetch_row();
    $res->free();
    $db = $row[0];
    $lines = [];
    foreach (STATE_VARIABLES as $i => $name) {
        $v = $row[$i + 1];
        $lines[] = $v === null ? $name : "$name=$v";
    }
    return ['db' => $db, 'lines' => $lines, 'in_transaction' => (int)end($row) !== 0];
}

function field_record(object $f): string
{
    return lenenc_str('def') . lenenc_str((string)$f->db) . lenenc_str((string)$f->table)
        . lenenc_str((string)$f->orgtable) . lenenc_str((string)$f->name)
        . lenenc_str((string)$f->orgname) . "\x0C" . pack('v', $f->charsetnr)
        . pack('V', $f->length) . chr($f->type) . pack('v', $f->flags & 0xFFFF)
        . chr($f->decimals) . "\0\0";
}

function ok_record(mysqli $m, bool $more): void
{
    $affected = $m->affected_rows;
    $insertId = $m->insert_id;
    emit('O', pack('P', max(0, (int)$affected)) . pack('P', (int)$insertId)
        . pack('v', $m->warning_count) . chr($more ? 1 : 0) . (string)$m->info);
}

/// mysqlnd hands BIT values over as decimal numbers; the protocol carries their bytes.
function bit_bytes(string $decimal, int $bytes): string
{
    $out = '';
    if (strlen($decimal) < 19) {
        $n = (int)$decimal;
        for ($i = 0; $i < $bytes; ++$i) {
            $out = chr($n & 0xFF) . $out;
            $n >>= 8;
        }
        return $out;
    }
    // Up to 2^64 - 1: long division of the decimal text by 256.
    for ($i = 0; $i < $bytes; ++$i) {
        $quotient = '';
        $rest = 0;
        foreach (str_split($decimal) as $digit) {
            $rest = $rest * 10 + (int)$digit;
            $q = intdiv($rest, 256);
            if ($quotient !== '' || $q > 0)
                $quotient .= (string)$q;
            $rest %= 256;
        }
        $out = chr($rest) . $out;
        $decimal = $quotient === '' ? '0' : $quotient;
    }
    return $out;
}

/// Streams one result set: its columns, its rows (unbuffered), then the end record.
function stream_result(mysqli $m, mysqli_result $res): bool
{
    $fields = $res->fetch_fields();
    emit('F', pack('V', count($fields)));
    $bits = [];
    foreach ($fields as $i => $f) {
        emit('C', field_record($f));
        if ($f->type === MYSQLI_TYPE_BIT)
            $bits[$i] = intdiv(max(1, $f->length) + 7, 8);
    }
    global $out;
    while (($row = $res->fetch_row()) !== null && $row !== false) {
        foreach ($bits as $i => $bytes)
            if ($row[$i] !== null)
                $row[$i] = bit_bytes((string)$row[$i], $bytes);
        $p = '';
        foreach ($row as $v) {
            if ($v === null) {
                $p .= "\xFB";
            } else {
                $n = strlen($v);
                $p .= ($n < 251 ? chr($n) : lenenc_int($n)) . $v;
            }
        }
        $out .= 'R' . pack('V', strlen($p)) . $p;
        if (strlen($out) >= FLUSH_BYTES)
            flush_out();
    }
    $res->free();
    if ($m->errno) {
        mysql_error_record($m->errno, $m->sqlstate, $m->error);
        return false;
    }
    return true;
}

function end_of_result(mysqli $m, bool $more): void
{
    emit('D', pack('v', $m->warning_count) . chr($more ? 1 : 0));
}

// ---------------------------------------------------------------------------------------------

// A notice printed into the answer would break its binary records.
@ini_set('display_errors', '0');
mysqli_report(MYSQLI_REPORT_OFF);
@set_time_limit(0);
ignore_user_abort(false);
while (ob_get_level() > 0)
    ob_end_clean();
@ini_set('zlib.output_compression', '0');
@ini_set('output_buffering', '0');
header('Content-Type: application/x-tessaly-tunnel');
header('Cache-Control: no-store');
header('X-Accel-Buffering: no');
if (($_SERVER['REQUEST_METHOD'] ?? '') !== 'POST')
    refuse(405, 'the tunnel script only answers POST requests');
$config = load_config();
$given = $_SERVER['HTTP_X_TESSALY_SECRET'] ?? '';
if (!is_string($given) || !hash_equals($config['secret'], $given))
    refuse(403, 'wrong or missing shared secret');

$req = parse_request((string)file_get_contents('php://input'));
if (!preg_match('/^[0-9]{1,5}$/', $req['port']))
    refuse(400, 'the port is not a number');
$port = (int)$req['port'];
if (!host_allowed($config, $req['host'], $port))
    refuse(403, "the server {$req['host']}:$port is not allowed by the tunnel script's configuration");

$m = mysqli_init();
$timeout = (int)($config['connect_timeout'] ?? 10);
$m->options(MYSQLI_OPT_CONNECT_TIMEOUT, $timeout > 0 ? $timeout : 10);
// The database is chosen once the session's character set is back: its name comes in that set.
if (!@$m->real_connect($req['host'], $req['user'], $req['password'], null, $port)) {
    $code = mysqli_connect_errno();
    mysql_error_record($code ?: 2003, $code === 1045 ? '28000' : ($code === 1049 ? '42000' : 'HY000'),
        'connecting to ' . $req['host'] . ':' . $port . ' from the tunnel script: ' . mysqli_connect_error());
    emit('Z', '');
    flush_out();
    exit(0);
}
// LOAD DATA LOCAL would hand files of the web server to the statement: never, whatever
// mysqli.allow_local_infile and mysqli.local_infile_directory say (they apply at connect).
$m->options(MYSQLI_OPT_LOCAL_INFILE, false);
if (defined('MYSQLI_OPT_LOAD_DATA_LOCAL_DIR'))
    @$m->options(MYSQLI_OPT_LOAD_DATA_LOCAL_DIR, null);
$mariadb = stripos($m->server_info, 'MariaDB') !== false;
// Database names travel in UTF-8: chosen before the session's own character set is back.
$m->set_charset('utf8mb4');
$command = $req['command'];
$database = $command === 3 ? $req['payload'] : $req['database'];
if ($database !== '' && !$m->select_db($database)) {
    mysql_error_record($m->errno, $m->sqlstate, $m->error);
    emit('Z', '');
    flush_out();
    exit(0);
}
$userNames = [];
$set = state_assignments($m, $req['state'], user_variable_assignments($req['uservars'], $userNames));
if ($req['command'] === 2)
    $userNames += user_variable_names($req['payload']);
if ($set !== '' && !$m->query($set)) {
    mysql_error_record($m->errno, $m->sqlstate, 'restoring the session state: ' . $m->error);
    emit('Z', '');
    flush_out();
    exit(0);
}


// The server's id of this request's connection, sent at once: KILL QUERY needs it while the
// statement runs.
emit('I', pack('V', $m->thread_id));
flush_out();
$failed = false;
if ($command === 1) {          // connect: who the server is
    emit('H', pack('V', TUNNEL_VERSION) . pack('V', $m->thread_id) . $m->server_info);
} elseif ($command === 2) {    // query
    $sql = $req['payload'];
    $sent = $req['multi'] ? $m->multi_query($sql) : $m->real_query($sql);
    if (!$sent) {
        mysql_error_record($m->errno, $m->sqlstate, $m->error);
        $failed = true;
    } else {
        for (;;) {
            $res = $m->use_result();
            if ($res instanceof mysqli_result) {
                if (!stream_result($m, $res)) {
                    $failed = true;
                    break;
                }
                end_of_result($m, $m->more_results());
            } elseif ($m->errno) {
                mysql_error_record($m->errno, $m->sqlstate, $m->error);
                $failed = true;
                break;
            } else {
                ok_record($m, $m->more_results());
            }
            if (!$m->more_results())
                break;
            if (!$m->next_result()) {
                mysql_error_record($m->errno, $m->sqlstate, $m->error);
                $failed = true;
                break;
            }
        }
    }
} elseif ($command === 3) {    // change the database: done above
    ok_record($m, false);
} elseif ($command === 4) {    // ping
    ok_record($m, false);
} else {
    refuse(400, 'unknown command');
}

$state = read_state($m, $mariadb);
if ($state !== null) {
    if ($state['in_transaction']) {
        $m->rollback();
        if (!$failed)
            mysql_error_record(1105, 'HY000', 'HTTP tunnel: a transaction cannot stay open between statements, '
                . 'so it was rolled back (run the whole transaction as one batch, or connect without the tunnel)');
    }
    $db = $state['db'];
    emit('S', ($db === null ? "\0" . pack('V', 0) : "\1" . pack('V', strlen($db)) . $db) . implode("\n", $state['lines']));
    emit('U', read_user_variables($m, $userNames));
}
emit('Z', '');
flush_out();
$m->close();
