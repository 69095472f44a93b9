#pragma once
// Object type directives of another dialect; never filled on the MySQL paths.
#include <QString>

/// Type directives (other dialects).
class TTypeDirective {
public:
    bool NotInstantiable = false;
    bool NotFinal = false;
    bool Final = false;
    bool Instantiable = false;
    bool Overriding = false;
    /// The directive words in their fixed order.
    QString Def() const;
};
