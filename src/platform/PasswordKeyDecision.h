#pragma once
// Whether a new key for stored passwords may be made, and what it would cost.
#include "platform/PasswordCipher.h"

#include <QList>
#include <QString>
#include <QStringList>

/// Decides what protecting a password needs when the user's key is in the given state. A new
/// key cannot open the values stored under the old one: it is made silently only when no stored
/// value would be lost, and otherwise only after the user agreed to type the passwords of the
/// profiles named again.
class TPasswordKeyDecision {
public:
    enum class Verdict {
        UseKey,        ///< the key can be read: protect with it
        MakeKey,       ///< no key exists and nothing stored needs one: make it
        AskUser,       ///< no key exists and stored values would be lost: make it only if the user agrees
        CannotProtect  ///< a key exists (or may) but cannot be read now: never replace it
    };
    /// A value stored and whose it is, as the user knows it (profile "Prod", the remembered
    /// password); the owners are named in the question as given.
    struct StoredValue {
        QString owner;
        QString value;
    };

    /// `stored`: every protected value kept, by owner; only those in the current protected form
    /// need the key (the older form is read without it, empty values need nothing).
    static TPasswordKeyDecision Decide(PasswordCipher::KeyState state, const QList<StoredValue>& stored);

    Verdict verdict = Verdict::UseKey;
    /// The owners whose passwords would have to be typed again after a new key (AskUser), in
    /// the order first met, each once.
    QStringList lostOwners;
    /// The question put to the user for AskUser (empty otherwise).
    QString question() const;
};
