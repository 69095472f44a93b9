#pragma once
// The token numbers shared by the scanner and the grammar.

/// Token numbers shared by the scanner and the grammar. The grammar declares the same
/// numbers for its terminals, so the two always agree. 0 is the end of input.
namespace ytok {
enum Token : int {
    END_OF_INPUT = 0,
    K_ABS = 258,
    K_ADD = 259,
    K_AFTER = 260,
    K_ALL = 261,
    K_ALTER = 262,
    K_ANALYZE = 263,
    K_AND = 264,
    K_ANY = 265,
    K_AS = 266,
    K_ASC = 267,
    K_ASCII = 268,
    K_ASSOCIATE = 269,
    K_AUDIT = 270,
    K_AVG = 271,
    K_BEFORE = 272,
    K_BEGIN = 273,
    K_BETWEEN = 274,
    K_BINARY_INTEGER = 275,
    K_BITMAP = 276,
    K_BLOB = 277,
    K_BODY = 278,
    K_BOOLEAN = 279,
    K_BY = 280,
    K_CACHE = 281,
    K_CEIL = 282,
    K_CHAR = 283,
    K_CHARACTER = 284,
    K_CHARTOROWID = 285,
    K_CHECK = 286,
    K_CHR = 287,
    K_CLOSE = 288,
    K_COLUMN = 289,
    K_COMMENT = 290,
    K_COMMIT = 291,
    K_CONCAT = 292,
    K_CONNECT = 293,
    K_CONSTANT = 294,
    K_CONSTRAINT = 295,
    K_CONVERT = 296,
    K_COUNT = 297,
    K_CREATE = 298,
    K_CURSOR = 299,
    K_DATABASE = 300,
    K_DATE = 301,
    K_DDL = 302,
    K_DEC = 303,
    K_DECIMAL = 304,
    K_DECLARE = 305,
    K_DECODE = 306,
    K_DEFAULT = 307,
    K_DELETE = 308,
    K_DESC = 309,
    K_DISASSOCIATE = 310,
    K_DISTINCT = 311,
    K_DOUBLE = 312,
    K_DROP = 313,
    K_DUMP = 314,
    K_EACH = 315,
    K_ELSE = 316,
    K_ELSIF = 317,
    K_END = 318,
    K_ESCAPE = 319,
    K_EXCEPTION = 320,
    K_EXCEPTION_INIT = 321,
    K_EXCLUSIVE = 322,
    K_EXECUTE = 323,
    K_EXISTS = 324,
    K_EXIT = 325,
    K_FALSE = 326,
    K_FETCH = 327,
    K_FLOOR = 328,
    K_FOR = 329,
    K_FOREIGN = 330,
    K_FOUND = 331,
    K_FROM = 332,
    K_FUNCTION = 333,
    K_GLOBAL = 334,
    K_GOTO = 335,
    K_GRANT = 336,
    K_GREATEST = 337,
    K_GROUP = 338,
    K_HAVING = 339,
    K_HEXTORAW = 340,
    K_IF = 341,
    K_IMMEDIATE = 342,
    K_IN = 343,
    K_INCREMENT = 344,
    K_INDEX = 345,
    K_INITCAP = 346,
    K_INOUT = 347,
    K_INSERT = 348,
    K_INSTEAD = 349,
    K_INSTR = 350,
    K_INT = 351,
    K_INTEGER = 352,
    K_INTERSECT = 353,
    K_INTO = 354,
    K_IS = 355,
    K_ISOPEN = 356,
    K_KEY = 357,
    K_LEAST = 358,
    K_LENGTH = 359,
    K_LIKE = 360,
    K_LOCK = 361,
    K_LOGOFF = 362,
    K_LOGON = 363,
    K_LONG = 364,
    K_LOOP = 365,
    K_LOWER = 366,
    K_LPAD = 367,
    K_LTRIM = 368,
    K_MAX = 369,
    K_MAXVALUE = 370,
    K_MIN = 371,
    K_MINUS = 372,
    K_MINVALUE = 373,
    K_MLSLABEL = 374,
    K_MOD = 375,
    K_MODE = 376,
    K_NATURAL = 377,
    K_NCHAR = 378,
    K_NOAUDIT = 379,
    K_NOCOPY = 380,
    K_NOT = 381,
    K_NOTFOUND = 382,
    K_NOWAIT = 383,
    K_NULL = 384,
    K_NUMBER = 385,
    K_NUMERIC = 386,
    K_NVARCHAR2 = 387,
    K_NVL = 388,
    K_OF = 389,
    K_ON = 390,
    K_ONLY = 391,
    K_OPEN = 392,
    K_OR = 393,
    K_ORDER = 394,
    K_OUT = 395,
    K_PACKAGE = 396,
    K_PLS_INTEGER = 397,
    K_POSITIVE = 398,
    K_POWER = 399,
    K_PRAGMA = 400,
    K_PRECISION = 401,
    K_PRIMARY = 402,
    K_PROCEDURE = 403,
    K_RAISE = 404,
    K_RAW = 405,
    K_RAWTOHEX = 406,
    K_READ = 407,
    K_REAL = 408,
    K_RECORD = 409,
    K_REF = 410,
    K_REFERENCES = 411,
    K_RENAME = 412,
    K_REPLACE = 413,
    K_RETURN = 414,
    K_RETURNING = 415,
    K_REVERSE = 416,
    K_REVOKE = 417,
    K_ROLLBACK = 418,
    K_ROUND = 419,
    K_ROW = 420,
    K_ROWCOUNT = 421,
    K_ROWIDTOCHAR = 422,
    K_ROWTYPE = 423,
    K_RPAD = 424,
    K_RTRIM = 425,
    K_SAVEPOINT = 426,
    K_SELECT = 427,
    K_SEQUENCE = 428,
    K_SERVERERROR = 429,
    K_SET = 430,
    K_SHARE = 431,
    K_SHUTDOWN = 432,
    K_SIGN = 433,
    K_SMALLINT = 434,
    K_SOUNDEX = 435,
    K_SQRT = 436,
    K_START = 437,
    K_STARTUP = 438,
    K_STATISTICS = 439,
    K_STDDEV = 440,
    K_SUBSTR = 441,
    K_SUBTYPE = 442,
    K_SUM = 443,
    K_SYSDATE = 444,
    K_TABLE = 445,
    K_TEMPORARY = 446,
    K_THEN = 447,
    K_TIMESTAMP = 448,
    K_TO = 449,
    K_TO_CHAR = 450,
    K_TO_DATE = 451,
    K_TO_NUMBER = 452,
    K_TRANSACTION = 453,
    K_TRANSLATE = 454,
    K_TRIGGER = 455,
    K_TRUE = 456,
    K_TRUNC = 457,
    K_TRUNCATE = 458,
    K_TYPE = 459,
    K_UID = 460,
    K_UNION = 461,
    K_UNIQUE = 462,
    K_UPDATE = 463,
    K_UPPER = 464,
    K_USER = 465,
    K_USERENV = 466,
    K_USING = 467,
    K_VALUES = 468,
    K_VARCHAR = 469,
    K_VARCHAR2 = 470,
    K_VARIANCE = 471,
    K_VIEW = 472,
    K_VSIZE = 473,
    K_WHEN = 474,
    K_WHERE = 475,
    K_WHILE = 476,
    K_WITH = 477,
    K_WORK = 478,
    K_XMLTYPE = 479,
    T_ASSIGN = 480,  // :=
    T_STAR = 481,  // *
    T_AT = 482,  // @
    T_BARBAR = 483,  // ||
    T_COLON = 484,  // :
    T_COMMA = 485,  // ,
    T_SLASH = 486,  // /
    T_DOTDOT = 487,  // ..
    T_DOT = 488,  // .
    T_EQ = 489,  // =
    T_GE = 490,  // >=
    T_GT = 491,  // >
    T_LE = 492,  // <=
    T_LPAREN = 493,  // (
    T_LT = 494,  // <
    T_MINUS_SIGN = 495,  // -
    T_PERCENT = 496,  // %
    T_PLUS = 497,  // +
    T_RPAREN = 498,  // )
    T_SEMI = 499,  // ;
    T_POWER_OP = 500,  // **
    T_NE = 501,  // <>
    T_IDENT = 502,
    T_LITERAL = 503,
    T_NUMBER = 504,
    T_AMP = 505,  // &
    T_PIPE = 506,  // |
    T_CARET = 507,  // ^
    T_TILDE = 508,  // ~
    T_SHL = 509,  // <<
    T_SHR = 510,  // >>
    T_NSEQ = 511,  // <=>
    T_ARROW = 512,  // ->
    T_ARROW2 = 513,  // ->>
    T_ANDAND = 514,  // &&
    T_BANG = 515,  // !
    K_JOIN = 516,
    K_INNER = 517,
    K_LEFT = 518,
    K_RIGHT = 519,
    K_OUTER = 520,  // unused: OUTER is read as a name (a label may be called outer)
    K_CROSS = 521,
    K_STRAIGHT_JOIN = 522,
    K_LIMIT = 523,
    K_CASE = 524,
    K_DIV = 525,
    K_XOR = 526,
    K_REGEXP = 527,
    K_RLIKE = 528,
    K_INTERVAL = 529,
    K_USE = 530,
    K_CALL = 531,
    K_DUPLICATE = 532,
    K_IGNORE = 533,
    K_SHOW = 534,
    K_EXPLAIN = 535,
    K_DESCRIBE = 536,

    // Words of MySQL's stored programs and DDL.
    K_ELSEIF = 600,
    K_UNTIL = 601,
    K_REPEAT = 602,
    K_CHANGE = 603,
    // MySQL words of queries, expressions and session statements; the last three are two
    // words on one line read as one token.
    K_OVER = 700,
    K_WINDOW = 701,
    K_RECURSIVE = 702,
    K_PARTITION = 703,
    K_ROWS = 704,
    K_RANGE = 705,
    K_EXCEPT = 706,
    K_DISTINCTROW = 707,
    K_HIGH_PRIORITY = 708,
    K_SQL_CALC_FOUND_ROWS = 709,
    K_SQL_SMALL_RESULT = 710,
    K_SQL_BIG_RESULT = 711,
    K_SQL_BUFFER_RESULT = 712,
    K_SQL_NO_CACHE = 713,
    K_SQL_CACHE = 714,
    K_OUTFILE = 715,
    K_DUMPFILE = 716,
    K_FORCE = 717,
    K_LOW_PRIORITY = 718,
    K_DELAYED = 719,
    K_SEPARATOR = 720,
    K_COLLATE = 721,
    K_BINARY = 722,
    K_CAST = 723,
    K_LEADING = 724,
    K_TRAILING = 725,
    K_BOTH = 726,
    K_MATCH = 727,
    K_AGAINST = 728,
    K_MEMBER = 729,
    K_KILL = 731,
    K_UNLOCK = 732,
    K_FLUSH = 733,
    K_PREPARE = 734,
    K_DEALLOCATE = 735,
    K_HANDLER = 736,
    K_RELEASE = 737,
    K_LOAD = 738,
    K_DO = 739,
    K_QUICK = 740,
    T_WITH_ROLLUP = 741,
    T_USE_INDEX = 742,
    T_LOCK_IN = 743,
    T_MOD_OPERATOR = 860,
    K_ROLLUP = 861,
    K_SOME = 862,
    T_FETCH_ROWS = 863,
    T_ADMIN_VERB = 864,
    T_EXECUTE_IMMEDIATE = 865,
    T_FOR_STATEMENT = 866,
    T_OFFSET_ROWS = 867,
    T_REPLACE_VERB = 868,
    T_VALUE_ROWS = 869,
    T_WITHIN_GROUP = 870,
    T_VARYING = 899,
    T_SOUNDS = 950,
    T_LBRACE = 951,
    T_RBRACE = 952,
    T_LEVEL = 953,
    T_LPAREN_QUERY = 880,
    T_LPAREN_ARGS = 998,
    T_NESTED_JOIN = 881,
    T_NESTED_JOIN_START = 882,
    T_ALTER_EVENT = 930,
    T_DATABASE_OPTIONS = 931,
    T_SIGNAL = 980,
    T_SIGNAL_SET = 981,
    T_SQL_SECURITY = 982,
    T_FOR_LOOP = 983,
    T_TRIGGER_ORDER = 984,
    T_DEFAULT_EXPR = 990,
    T_NATIONAL = 991,
    T_FOR_SYSTEM_TIME = 992,
    T_HISTORY_UNIT = 993,
    T_WITH_VERSIONING = 994,
    T_DROP_VERSIONING = 995,
    T_BEFORE_SYSTEM_TIME = 996,
    T_NEXT_VALUE = 997,
    T_DECLARE_BLOCK = 999,
    T_UNIT_WORD = 1000,
    T_LPAREN_ROW = 1001,
    T_EXPLAIN_MODE = 1002,
    T_NAMED_KEY_KIND = 1101,
    T_PARTITION_COMMA = 1102,
};

/// Number of keywords the scanner knows (each its own token, from K_ABS on).
inline constexpr int KeywordCount = 222;

/// The words of statements the scanner marks by the words around them (EVENT after ALTER,
/// DATABASE before an option), from T_ALTER_EVENT on.
inline constexpr int StatementMarkKeywordCount = 2;

/// The MySQL keywords the scanner knows besides those (each its own token, from K_JOIN on).
inline constexpr int MySQLKeywordCount = 21;

/// The keywords of MySQL's stored programs and DDL (each its own token, from K_ELSEIF on).
inline constexpr int MySQLProgramKeywordCount = 4;

/// The MySQL keywords of queries and session statements, from K_OVER on (the two-word
/// tokens included).
inline constexpr int MySQLQueryKeywordCount = 44;

/// The keywords of the second round of query forms, from T_MOD_OPERATOR on.
inline constexpr int MySQLQueryFormsKeywordCount = 11;

/// The words of stored programs the scanner marks (each its own token, from T_SIGNAL on).
inline constexpr int StoredProgramKeywordCount = 5;

/// True for a keyword token of any range.
inline constexpr bool isKeywordToken(int token)
{
    return (token >= K_ABS && token < K_ABS + KeywordCount)
        || (token >= T_ALTER_EVENT && token < T_ALTER_EVENT + StatementMarkKeywordCount)
        || (token >= K_JOIN && token < K_JOIN + MySQLKeywordCount)
        || (token >= K_ELSEIF && token < K_ELSEIF + MySQLProgramKeywordCount)
        || (token >= K_OVER && token < K_OVER + MySQLQueryKeywordCount)
        || (token >= T_MOD_OPERATOR && token < T_MOD_OPERATOR + MySQLQueryFormsKeywordCount)
        || token == T_NESTED_JOIN || token == T_NESTED_JOIN_START
        || (token >= T_SIGNAL && token < T_SIGNAL + StoredProgramKeywordCount) || token == T_DEFAULT_EXPR
        || token == T_FOR_SYSTEM_TIME || token == T_HISTORY_UNIT
        || token == T_WITH_VERSIONING || token == T_DROP_VERSIONING || token == T_BEFORE_SYSTEM_TIME
        || token == T_NEXT_VALUE || token == T_DECLARE_BLOCK;
}
} // namespace ytok
