// How much of what MySQL and MariaDB users write the SQL formatter lays out: the statements of the
// server's own test suites (the *.test files of mysql-test, as the mariadb-test package
// installs them) that the server accepts, each formatted alone under the shipped configuration.
// A statement counts as formatted when it is not returned unchanged, keeps every token, formats
// to itself again and ends no line in a blank (a blank inside a quoted text or a comment at the
// end of a line is the statement's own, kept as written, and counted apart).
//
//   formatter_coverage --one            formats the text read from standard input and prints it
//   formatter_coverage [DIR [FAILURES]]
//       DIR       the test package's folder (default /usr/share/mysql/mysql-test): every *.test
//                 file of main/, of suite/*/ (the t/ folders) and of plugin/*/, each suite
//                 counted apart; or a folder of *.test files, counted as one suite
//       FAILURES  file that receives each statement not formatted, with its suite and reason
//
// Prints, for each suite and for all of them, "statements N", "formatted N", the share, and
// the counts of each kind of failure. A statement met in several files counts once, in the
// first suite that holds it.
// A statement the test expects to fail (an "--error" before it), one that holds a variable of
// the test language ($x), the test language's own commands and the command-line client's own
// commands (\!, \T, sandbox ...) are left out.
#include "formatter/PLSQLFormatter.h"
#include "formatter/parser/PLSQLParser.h"
#include "formatter/scanner/TokenCheck.h"
#include "formatter/scanner/WordList.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

namespace {

/// The first words of the test language's own commands (ended by the delimiter like a
/// statement, or written after "--" on a line of their own).
const QSet<QString>& commandWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> s;
        for (const char* w :
             {"append_file", "cat_file", "change_user", "character_set", "chmod", "connect", "connection",
              "copy_file", "copy_files_wildcard", "dec", "delimiter", "die", "diff_files", "dirty_close",
              "disable_abort_on_error", "disable_connect_log", "disable_info", "disable_metadata",
              "disable_ps_protocol", "disable_query_log", "disable_reconnect", "disable_result_log",
              "disable_service_connection", "disable_session_track_info", "disable_view_protocol",
              "disable_warnings", "disable_cursor_protocol", "disable_prepare_warnings", "disable_parsing",
              "disable_sp_protocol", "disable_ps2_protocol", "disconnect", "echo", "enable_abort_on_error",
              "enable_connect_log", "enable_info", "enable_metadata", "enable_ps_protocol",
              "enable_query_log", "enable_reconnect", "enable_result_log", "enable_service_connection",
              "enable_session_track_info", "enable_view_protocol", "enable_warnings", "enable_cursor_protocol",
              "enable_prepare_warnings", "enable_parsing", "enable_sp_protocol", "enable_ps2_protocol",
              "end_timer", "error", "eval", "exec", "exec_in_background", "execw", "exit",
              "file_exists", "horizontal_results", "if", "inc", "let", "list_files",
              "list_files_append_file", "list_files_write_file", "lowercase_result", "mkdir", "move_file",
              "output", "perl", "ping", "query", "query_attributes", "query_get_value", "query_horizontal",
              "query_vertical", "real_sleep", "reap", "remove_file", "remove_files_wildcard",
              "replace_column", "replace_regex", "replace_result", "replace_numeric_round", "require",
              "reset_connection", "result", "result_format", "rmdir", "save_master_pos", "send",
              "send_eval", "send_quit", "send_shutdown", "shutdown_server", "skip", "sleep",
              "sorted_result", "partially_sorted_result", "source", "start_timer", "sync_slave_with_master",
              "sync_with_master", "system", "vertical_results", "wait_for_slave_to_stop", "while",
              "write_file", "write_line", "assert", "copy_file", "single_query", "disable_testcase",
              "enable_testcase", "end_if", "else"})
            s.insert(QString::fromLatin1(w));
        return s;
    }();
    return words;
}

QString firstWord(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i].isLetterOrNumber() || text[i] == u'_'))
        ++i;
    return text.left(i).toLower();
}

/// The statements of a test file the server is meant to accept.
QStringList statementsOf(const QString& script)
{
    QStringList out;
    const QStringList lines = script.split(u'\n');
    QString delimiter = QStringLiteral(";");
    QString current;
    bool expectError = false;
    QString untilLine; // the end of a here-document (perl, write_file)
    auto finish = [&](QString statement) {
        statement = statement.trimmed();
        // A comment after the ";" of the line before (send ...; # blocked) is the test's, not
        // the statement's.
        while (statement.startsWith(u'#')) {
            const qsizetype end = statement.indexOf(u'\n');
            statement = end < 0 ? QString() : statement.mid(end + 1).trimmed();
        }
        const QString word = firstWord(statement);
        if (statement.isEmpty())
            return;
        // The command-line client's own commands (\! system, \T tee, \. source, sandbox),
        // written inside the text a test hands to the client.
        if (statement.startsWith(u'\\') || word == QLatin1String("sandbox"))
            return;
        if (word == QLatin1String("delimiter")) {
            delimiter = statement.mid(9).trimmed();
            return;
        }
        if (word == QLatin1String("perl") || word == QLatin1String("write_file")
            || word == QLatin1String("append_file")) {
            untilLine = QStringLiteral("EOF");
            const QStringList parts = statement.split(QRegularExpression(QStringLiteral("\\s+")));
            if (word != QLatin1String("perl") && parts.size() > 2)
                untilLine = parts[2];
            else if (word == QLatin1String("perl") && parts.size() > 1)
                untilLine = parts[1];
            return;
        }
        if (word == QLatin1String("error")) {
            expectError = true;
            return;
        }
        if (commandWords().contains(word)) {
            return;
        }
        const bool skip = expectError || statement.contains(u'$');
        expectError = false;
        if (!skip)
            out.append(statement);
    };
    for (const QString& raw : lines) {
        const QString line = raw.endsWith(u'\r') ? raw.chopped(1) : raw;
        const QString t = line.trimmed();
        if (!untilLine.isEmpty()) {
            if (t == untilLine)
                untilLine.clear();
            continue;
        }
        if (current.trimmed().isEmpty()) {
            current.clear();
            if (t.isEmpty() || t.startsWith(u'#'))
                continue;
            if (t.startsWith(QLatin1String("--"))) {
                const QString command = t.mid(2).trimmed();
                const QString word = firstWord(command);
                if (word == QLatin1String("error")) {
                    expectError = true;
                } else if (word == QLatin1String("delimiter")) {
                    delimiter = command.mid(9).trimmed();
                } else if (word == QLatin1String("perl") || word == QLatin1String("write_file")
                           || word == QLatin1String("append_file")) {
                    const QStringList parts = command.split(QRegularExpression(QStringLiteral("\\s+")));
                    untilLine = QStringLiteral("EOF");
                    if (word != QLatin1String("perl") && parts.size() > 2)
                        untilLine = parts[2];
                    else if (word == QLatin1String("perl") && parts.size() > 1)
                        untilLine = parts[1];
                }
                continue;
            }
            // Blocks of the test language: "if (...)", "while (...)" up to "{", and "}".
            const QString word = firstWord(t);
            if (t.startsWith(u'}') || t.startsWith(u'{'))
                continue;
            if ((word == QLatin1String("if") || word == QLatin1String("while")) && t.contains(u'(')
                && !commandWords().contains(QStringLiteral("x"))) {
                const QString rest = t.mid(word.size()).trimmed();
                if (rest.startsWith(u'(')) {
                    expectError = false;
                    continue;
                }
            }
        }
        current += line;
        current += u'\n';
        // The statement ends at the delimiter outside quotes and block comments; as the test
        // language reads it, a "#" or "-- " after the statement's first word starts no comment
        // (the server gets "ALTER PROCEDURE p #x" from "ALTER PROCEDURE p #x ;").
        for (;;) {
            qsizetype at = -1;
            QChar quote;
            bool blockComment = false;
            bool started = false;
            for (qsizetype i = 0; i < current.size(); ++i) {
                const QChar c = current[i];
                // Before the statement's first word a "#" or "--" line is the test's comment.
                if (!started) {
                    if (c.isSpace())
                        continue;
                    if (c == u'#' || current.mid(i, 2) == QLatin1String("--")) {
                        const qsizetype end = current.indexOf(u'\n', i);
                        if (end < 0)
                            break;
                        i = end;
                        continue;
                    }
                    started = true;
                }
                if (blockComment) {
                    if (c == u'*' && i + 1 < current.size() && current[i + 1] == u'/') {
                        blockComment = false;
                        ++i;
                    }
                    continue;
                }
                if (!quote.isNull()) {
                    if (c == u'\\' && quote != u'`') {
                        ++i;
                    } else if (c == quote) {
                        quote = QChar();
                    }
                    continue;
                }
                if (c == u'\'' || c == u'"' || c == u'`') {
                    quote = c;
                } else if (c == u'/' && i + 1 < current.size() && current[i + 1] == u'*'
                           && !(i + 2 < current.size() && current[i + 2] == u'!')) {
                    blockComment = true;
                    ++i;
                } else if (current.mid(i, delimiter.size()) == delimiter) {
                    at = i;
                    break;
                }
            }
            if (at < 0)
                break;
            const QString statement = current.left(at);
            current = current.mid(at + delimiter.size());
            finish(statement);
            if (current.trimmed().isEmpty()) {
                current.clear();
                break;
            }
        }
    }
    return out;
}

/// Whether a line of the formatted text ends in a blank the formatter wrote. A blank at the
/// end of a line inside a quoted text or a block comment (an executable comment too) belongs
/// to that token, which the formatter keeps as written: it is counted apart (*kept).
bool endsLineInBlank(const QString& text, bool* kept)
{
    QChar quote;
    bool lineComment = false;
    bool blockComment = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == u'\n' || (ch == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) {
            const bool blank = i > 0 && (text[i - 1] == u' ' || text[i - 1] == u'\t');
            if (blank && (quote.isNull() && !blockComment && !lineComment))
                return true;
            if (blank)
                *kept = true;
            lineComment = false;
            continue;
        }
        if (lineComment)
            continue;
        if (blockComment) {
            if (ch == u'*' && i + 1 < text.size() && text[i + 1] == u'/') {
                blockComment = false;
                ++i;
            }
            continue;
        }
        if (!quote.isNull()) {
            if (ch == u'\\' && quote != u'`')
                ++i;
            else if (ch == quote)
                quote = QChar();
            continue;
        }
        if (ch == u'\'' || ch == u'"' || ch == u'`')
            quote = ch;
        else if (ch == u'#' || (ch == u'-' && text.mid(i, 3) == QLatin1String("-- ")))
            lineComment = true;
        else if (ch == u'/' && i + 1 < text.size() && text[i + 1] == u'*')
            blockComment = true;
    }
    return text.endsWith(u' ') || text.endsWith(u'\t');
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--one") {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return 2;
        TPLSQLFormatter one;
        one.setAttributes(QStringLiteral(TESSALY_SOURCE_RESOURCES "/formatter/conf-formatter.xml"));
        one.setSource(QString::fromUtf8(in.readAll()));
        const QString out = one.Formatted();
        std::printf("%s\n", qPrintable(out));
        if (one.ErrorLine() == -1)
            return 0;
        TPLSQLParser parser(one.Source());
        parser.Execute();
        std::printf("-- error line %d: %s at: %s\n", one.ErrorLine(), qPrintable(one.ErrorMessage()),
                    qPrintable(one.Source().mid(parser.yyerrorposition, 40)));
        return 1;
    }
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                 : QStringLiteral("/usr/share/mysql/mysql-test");
    QFile failures(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    if (argc > 2 && !failures.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 2;
    }
    QTextStream report(&failures);
    LoadFormatterWordLists();
    TPLSQLFormatter formatter;
    formatter.setAttributes(QStringLiteral(TESSALY_SOURCE_RESOURCES "/formatter/conf-formatter.xml"));

    // The suites: main, each suite/X (its t/ folders, nested suites included) and each plugin/X.
    struct Suite {
        QString name;
        QStringList files;
    };
    QList<Suite> suites;
    auto testsUnder = [](const QString& root, bool onlyInT) {
        QStringList files;
        QDirIterator it(root, {QStringLiteral("*.test")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!onlyInT || QFileInfo(path).dir().dirName() == QLatin1String("t"))
                files.append(path);
        }
        files.sort();
        return files;
    };
    if (QDir(dir + QStringLiteral("/main")).exists()) {
        suites.append({QStringLiteral("main"), testsUnder(dir + QStringLiteral("/main"), false)});
        for (const QString& kind : {QStringLiteral("suite"), QStringLiteral("plugin")}) {
            const QStringList names = QDir(dir + u'/' + kind).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString& name : names)
                suites.append({kind + u'/' + name, testsUnder(dir + u'/' + kind + u'/' + name, kind == QLatin1String("suite"))});
        }
    } else {
        suites.append({QDir(dir).dirName(), testsUnder(dir, false)});
    }

    struct Counts {
        qint64 statements = 0, formatted = 0, unchanged = 0, tokens = 0, unstable = 0, blanks = 0, blanksKept = 0;
        void add(const Counts& o)
        {
            statements += o.statements;
            formatted += o.formatted;
            unchanged += o.unchanged;
            tokens += o.tokens;
            unstable += o.unstable;
            blanks += o.blanks;
            blanksKept += o.blanksKept;
        }
    };
    auto print = [](const char* name, const Counts& c) {
        std::printf("%-32s statements %7lld formatted %7lld share %6.2f%% unchanged %5lld token_changed %lld "
                    "not_idempotent %lld line_end_blank %lld kept_in_text_or_comment %lld\n",
                    name, static_cast<long long>(c.statements), static_cast<long long>(c.formatted),
                    c.statements ? 100.0 * double(c.formatted) / double(c.statements) : 100.0,
                    static_cast<long long>(c.unchanged), static_cast<long long>(c.tokens),
                    static_cast<long long>(c.unstable), static_cast<long long>(c.blanks),
                    static_cast<long long>(c.blanksKept));
    };

    QSet<QString> seen;
    Counts all;
    for (const Suite& suite : suites) {
        QStringList statements;
        for (const QString& path : suite.files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QString& statement : statementsOf(QString::fromUtf8(file.readAll()))) {
                if (!seen.contains(statement)) {
                    seen.insert(statement);
                    statements.append(statement);
                }
            }
        }
        if (statements.isEmpty())
            continue;
        Counts c;
        c.statements = statements.size();
        for (const QString& statement : statements) {
            formatter.setSource(statement);
            const QString out = formatter.Formatted();
            QString why;
            qint32 line = 0;
            QString reason;
            if (formatter.ErrorLine() != -1 || !formatter.UnformattedLines().isEmpty()) {
                ++c.unchanged;
                why = QStringLiteral("unchanged: ") + formatter.ErrorMessage();
                TPLSQLParser parser(statement);
                parser.Execute();
                if (parser.yyerrorposition >= 0)
                    why += QStringLiteral(" at: ") + statement.mid(parser.yyerrorposition, 40).simplified();
            } else if (!YTokenCheck::same(statement, out, &line, &reason)) {
                ++c.tokens;
                why = QStringLiteral("token changed: ") + reason;
            } else if (bool kept = false; endsLineInBlank(out, &kept)) {
                ++c.blanks;
                why = QStringLiteral("line ends in a blank");
            } else {
                c.blanksKept += kept ? 1 : 0;
                formatter.setSource(out);
                const QString again = formatter.Formatted();
                if (again != out) {
                    ++c.unstable;
                    why = QStringLiteral("not idempotent");
                } else {
                    ++c.formatted;
                }
            }
            if (!why.isEmpty() && failures.isOpen())
                report << "### " << suite.name << ": " << why << "\n" << statement << "\n";
        }
        print(qPrintable(suite.name), c);
        all.add(c);
    }
    if (all.statements == 0) {
        std::fprintf(stderr, "no statements under %s (install the mariadb-test package)\n", qPrintable(dir));
        return 2;
    }
    print("all", all);
    std::printf("statements %lld\nformatted %lld\nshare %.2f%%\nunchanged %lld\ntoken_changed %lld\n"
                "not_idempotent %lld\nline_end_blank %lld\nline_end_blank_kept_in_text_or_comment %lld\n",
                static_cast<long long>(all.statements), static_cast<long long>(all.formatted),
                100.0 * double(all.formatted) / double(all.statements), static_cast<long long>(all.unchanged),
                static_cast<long long>(all.tokens), static_cast<long long>(all.unstable),
                static_cast<long long>(all.blanks), static_cast<long long>(all.blanksKept));
    return 0;
}
