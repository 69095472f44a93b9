#include "formatter/scanner/TokenCheck.h"

#include "formatter/scanner/LexxerScanner.h"
#include "formatter/scanner/ScannerError.h"
#include "formatter/scanner/Tokens.h"
#include "formatter/scanner/YHint.h"

#include <algorithm>

namespace {

bool isKeyword(int token)
{
    return token >= ytok::K_ABS && token < ytok::K_ABS + ytok::KeywordCount;
}

// Token texts point into the scanned text unless copied: the comparison below keeps both
// texts alive while it runs and needs no copies.
bool scanText(const QString& text, QList<YSignificantToken>* tokens, QStringList* comments,
              qint32* errorLine, bool copyTexts)
{
    TLexxerScanner scanner(text);
    scanner.onComment = [&](const QString& comment) {
        if (YHint::isHint(comment))
            tokens->append({-1, comment, scanner.yylineno});
        else
            comments->append(comment);
    };
    try {
        for (;;) {
            const int token = scanner.yylex();
            if (token == 0)
                break;
            YSignificantToken t;
            t.token = token;
            if (!isKeyword(token))
                t.text = copyTexts ? QString(scanner.yytext.constData(), scanner.yytext.size())
                                   : scanner.yytext;
            t.line = scanner.tokenLine();
            tokens->append(t);
        }
    } catch (const EScannerError&) {
        if (errorLine)
            *errorLine = qMax(1, scanner.yylineno);
        return false;
    }
    return true;
}

} // namespace

bool YTokenCheck::scan(const QString& text, QList<YSignificantToken>* tokens,
                       QStringList* comments, qint32* errorLine)
{
    return scanText(text, tokens, comments, errorLine, true);
}

bool YTokenCheck::same(const QString& source, const QString& formatted, qint32* errorLine,
                       QString* reason)
{
    QList<YSignificantToken> a, b;
    QStringList ca, cb;
    qint32 line = 1;
    if (!scanText(source, &a, &ca, &line, false)) {
        if (errorLine)
            *errorLine = line;
        if (reason)
            *reason = QStringLiteral("the source cannot be scanned");
        return false;
    }
    if (!scanText(formatted, &b, &cb, nullptr, false)) {
        if (errorLine)
            *errorLine = 1;
        if (reason)
            *reason = QStringLiteral("the formatted text cannot be scanned");
        return false;
    }
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i].token != b[i].token || a[i].text != b[i].text) {
            if (errorLine)
                *errorLine = qMax(1, a[i].line);
            if (reason)
                *reason = QStringLiteral("token %1 differs").arg(i + 1);
            return false;
        }
    }
    if (a.size() != b.size()) {
        if (errorLine)
            *errorLine = a.size() > n ? qMax(1, a[n].line) : qMax(1, a.isEmpty() ? 1 : a.last().line);
        if (reason)
            *reason = QStringLiteral("the number of tokens differs");
        return false;
    }
    std::sort(ca.begin(), ca.end());
    std::sort(cb.begin(), cb.end());
    if (ca != cb) {
        if (errorLine)
            *errorLine = 1;
        if (reason)
            *reason = QStringLiteral("the comments differ");
        return false;
    }
    return true;
}
