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

// The tokens and comments of a whole text, their texts copied out of it.
bool scanText(const QString& text, QList<YSignificantToken>* tokens, QStringList* comments,
              qint32* errorLine)
{
    TLexxerScanner scanner(text);
    // About one token in five characters: grown once or twice, not many times.
    tokens->reserve(tokens->size() + text.size() / 5 + 16);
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
                t.text = QString(scanner.yytext.constData(), scanner.yytext.size());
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
    return scanText(text, tokens, comments, errorLine);
}

namespace {

/// The significant tokens of a text, one at a time (the comparison needs no list of them).
class TokenStream {
public:
    explicit TokenStream(const QString& text) : fScanner(text)
    {
        fScanner.onComment = [this](const QString& comment) {
            if (YHint::isHint(comment))
                fPending.append({-1, comment, fScanner.yylineno});
            else
                comments.append(comment);
        };
    }

    /// The next token into *t; false at the end. Throws EScannerError.
    bool next(YSignificantToken* t)
    {
        if (fPending.isEmpty()) {
            const int token = fScanner.yylex();
            if (token != 0)
                fPending.append({token, isKeyword(token) ? QString() : fScanner.yytext,
                                 fScanner.tokenLine()});
        }
        if (fPending.isEmpty())
            return false;
        *t = fPending.takeFirst();
        return true;
    }

    qint32 line() const { return qMax(1, fScanner.yylineno); }

    QStringList comments;

private:
    TLexxerScanner fScanner;
    QList<YSignificantToken> fPending; // hints met while reading the next token, then it
};

} // namespace

bool YTokenCheck::same(const QString& source, const QString& formatted, qint32* errorLine,
                       QString* reason, const NameCase& nameCase)
{
    auto fail = [&](qint32 line, const QString& why) {
        if (errorLine)
            *errorLine = qMax(1, line);
        if (reason)
            *reason = why;
        return false;
    };
    TokenStream a(source);
    TokenStream b(formatted);
    YSignificantToken x, y;
    qint32 lastLine = 1;
    for (qint32 i = 1;; ++i) {
        bool moreA = false;
        bool moreB = false;
        try {
            moreA = a.next(&x);
        } catch (const EScannerError&) {
            return fail(a.line(), QStringLiteral("the source cannot be scanned"));
        }
        try {
            moreB = b.next(&y);
        } catch (const EScannerError&) {
            return fail(1, QStringLiteral("the formatted text cannot be scanned"));
        }
        if (!moreA && !moreB)
            break;
        if (moreA != moreB)
            return fail(moreA ? x.line : lastLine,
                        QStringLiteral("the formatted text has a different number of tokens"));
        lastLine = x.line;
        bool same = x.token == y.token;
        if (same) {
            // A bare name may be written in the letters the name options ask for; a
            // back-quoted name, a literal, a number or a symbol never changes.
            same = x.text == y.text
                || (nameCase && x.token == ytok::T_IDENT && !x.text.startsWith(u'`')
                    && nameCase(x.text) == y.text);
        }
        if (!same)
            return fail(x.line, QStringLiteral("the formatted text differs from the source at token %1").arg(i));
    }
    std::sort(a.comments.begin(), a.comments.end());
    std::sort(b.comments.begin(), b.comments.end());
    if (a.comments != b.comments)
        return fail(1, QStringLiteral("the formatted text has different comments"));
    return true;
}
