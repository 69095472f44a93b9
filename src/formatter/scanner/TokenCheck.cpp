#include "formatter/scanner/TokenCheck.h"

#include "formatter/scanner/LexxerScanner.h"
#include "formatter/scanner/ScannerError.h"
#include "formatter/scanner/Tokens.h"
#include "formatter/scanner/YHint.h"

#include <algorithm>

namespace {

bool isKeyword(int token)
{
    return ytok::isKeywordToken(token);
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
                       QString* reason, const NameCase& nameCase)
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
        const YSignificantToken& x = a[i];
        const YSignificantToken& y = b[i];
        bool same = x.token == y.token;
        if (same) {
            // A bare name may be written in the letters the name options ask for; a
            // back-quoted name, a literal, a number or a symbol never changes.
            same = x.text == y.text
                || (nameCase && x.token == ytok::T_IDENT && !x.text.startsWith(u'`')
                    && nameCase(x.text) == y.text);
        }
        if (!same) {
            if (errorLine)
                *errorLine = qMax(1, x.line);
            if (reason)
                *reason = QStringLiteral("the formatted text differs from the source at token %1").arg(i + 1);
            return false;
        }
    }
    if (a.size() != b.size()) {
        if (errorLine)
            *errorLine = a.size() > n ? qMax(1, a[n].line) : qMax(1, a.isEmpty() ? 1 : a.last().line);
        if (reason)
            *reason = QStringLiteral("the formatted text has a different number of tokens");
        return false;
    }
    std::sort(ca.begin(), ca.end());
    std::sort(cb.begin(), cb.end());
    if (ca != cb) {
        if (errorLine)
            *errorLine = 1;
        if (reason)
            *reason = QStringLiteral("the formatted text has different comments");
        return false;
    }
    return true;
}
