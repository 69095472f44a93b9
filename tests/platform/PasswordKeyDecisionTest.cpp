// When a new key for stored passwords may be made, and whom the user is told it costs.
#include "platform/PasswordCipher.h"
#include "platform/PasswordKeyDecision.h"

#include <gtest/gtest.h>

namespace {

using Verdict = TPasswordKeyDecision::Verdict;
using State = PasswordCipher::KeyState;

// Starts with the v2: prefix that EncryptPassword puts on its results. In the cases below the
// owners of this value are the ones a new key would cost.
const QString kCurrent = QStringLiteral("v2:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
// Has no v2: prefix. Its owner, profile "Old", must not be counted as losing anything.
const QString kOlder = QStringLiteral("c2hvcnQgYnV0IGxlZ2FjeSBmb3JtIGhlcmUhIQ==");

TEST(PasswordKeyDecision, ANewKeyOnlyWhereNothingStoredIsLostOrTheUserAgrees)
{
    const QList<TPasswordKeyDecision::StoredValue> nothingNeedsTheKey = {
        {QStringLiteral("profile \"Old\""), kOlder},   // read without the user's key
        {QStringLiteral("profile \"Empty\""), QString()},
        {QStringLiteral("profile \"Blank\""), QStringLiteral("  ")}};
    // Five entries come down to three lost owners in order of first appearance: Prod, Test and the
    // remembered default password. Old drops out for the form of its value.
    const QList<TPasswordKeyDecision::StoredValue> twoProfilesNeedIt = {
        {QStringLiteral("profile \"Prod\""), kCurrent},
        {QStringLiteral("profile \"Old\""), kOlder},
        {QStringLiteral("profile \"Test\""), kCurrent},
        {QStringLiteral("profile \"Prod\""), kCurrent},   // its SSH password: named once
        {QStringLiteral("the remembered default password"), kCurrent}};
    // One row per outcome; lost is filled only for AskUser, the one verdict that has owners to
    // name.
    const struct {
        const char* what;
        State state;
        QList<TPasswordKeyDecision::StoredValue> stored;
        Verdict verdict;
        QStringList lost;
    } cases[] = {
        {"key readable", State::Available, twoProfilesNeedIt, Verdict::UseKey, {}},
        {"no key, nothing needs one", State::Missing, nothingNeedsTheKey, Verdict::MakeKey, {}},
        {"no key, nothing stored", State::Missing, {}, Verdict::MakeKey, {}},
        {"no key, values stored under it", State::Missing, twoProfilesNeedIt, Verdict::AskUser,
         {QStringLiteral("profile \"Prod\""), QStringLiteral("profile \"Test\""),
          QStringLiteral("the remembered default password")}},
        // A locked keyring or a damaged key file may come back: its key is never replaced.
        {"key there but unreadable", State::Unusable, nothingNeedsTheKey, Verdict::CannotProtect, {}},
    };
    for (const auto& k : cases) {
        // Adds the row's description to a failure, as the checks in this loop are the same for
        // each row.
        SCOPED_TRACE(k.what);
        const TPasswordKeyDecision d = TPasswordKeyDecision::Decide(k.state, k.stored);
        EXPECT_EQ(d.verdict, k.verdict);
        EXPECT_EQ(d.lostOwners, k.lost);
        // Only AskUser has something to ask. For the other verdicts question() must stay empty.
        if (k.verdict == Verdict::AskUser) {
            const QString question = d.question();
            for (const QString& owner : k.lost)
                EXPECT_TRUE(question.contains(owner)) << question.toStdString();
            // Old can still be read without the user's key, so naming it would announce a loss
            // that does not happen.
            EXPECT_FALSE(question.contains(QLatin1String("Old"))) << question.toStdString();
            EXPECT_TRUE(question.contains(QLatin1String("typed again"))) << question.toStdString();
        } else {
            EXPECT_EQ(d.question(), QString());
        }
    }
}

} // namespace
