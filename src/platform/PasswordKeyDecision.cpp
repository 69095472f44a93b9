/*
 * Turns the state of the user's key and the stored values into one verdict, and builds the
 * question for the only verdict that needs the user's consent.
 */
#include "platform/PasswordKeyDecision.h"

TPasswordKeyDecision TPasswordKeyDecision::Decide(PasswordCipher::KeyState state, const QList<StoredValue>& stored)
{
    TPasswordKeyDecision d;
    switch (state) {
    case PasswordCipher::KeyState::Available:
        d.verdict = Verdict::UseKey;
        return d;
    case PasswordCipher::KeyState::Unusable:
        d.verdict = Verdict::CannotProtect;
        return d;
    case PasswordCipher::KeyState::Missing:
        break;
    }
    // Blank values and values in the older form can be had without the user's key, so they do not
    // count as lost. Two values of "Prod" in the current form name Prod once, and one such value
    // is enough to turn MakeKey into AskUser.
    for (const StoredValue& v : stored)
        if (!v.value.trimmed().isEmpty() && PasswordCipher::isCurrentForm(v.value) && !d.lostOwners.contains(v.owner))
            d.lostOwners << v.owner;
    d.verdict = d.lostOwners.isEmpty() ? Verdict::MakeKey : Verdict::AskUser;
    return d;
}

QString TPasswordKeyDecision::question() const
{
    if (verdict != Verdict::AskUser)
        return QString();
    return QStringLiteral("The key that protects stored passwords is missing, so the passwords stored for %1 "
                          "cannot be read. A new key will be made to protect this password; the passwords of "
                          "%1 will then have to be typed again (bringing the old key back later would make "
                          "them readable again, but not the ones saved under the new key).\n\nMake a new key?")
        .arg(lostOwners.join(QStringLiteral(", ")));
}
