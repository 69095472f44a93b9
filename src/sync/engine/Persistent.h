#pragma once
// Base of the option classes: copying with Assign, checked against the class of the source.
#include <QString>
#include <stdexcept>

/// Raised when an object is assigned from an object of an unrelated class.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// An object that can be copied from another of its class with Assign.
class TPersistent {
public:
    virtual ~TPersistent() = default;
    /// Copies the source's values into this object; a source of another class raises EConvertError.
    virtual void Assign(const TPersistent* source);
    /// The class name used in messages.
    virtual QString ClassName() const { return QStringLiteral("TPersistent"); }

protected:
    TPersistent() = default;
    TPersistent(const TPersistent&) = default;
    TPersistent& operator=(const TPersistent&) = default;
    /// Raises the conversion error for assigning source to this object.
    [[noreturn]] void AssignError(const TPersistent* source) const;
};

/// Casts the source for Assign, raising EConvertError when it is not of class T.
template <class T>
const T& AssignSource(const TPersistent* self, const TPersistent* source)
{
    const T* s = dynamic_cast<const T*>(source);
    if (!s)
        throw EConvertError(std::string("Cannot assign ")
            + (source ? source->ClassName().toStdString() : std::string("nil")) + " to "
            + self->ClassName().toStdString());
    return *s;
}
