#pragma once
// The text the server's text protocol gives for values that arrive as binary numbers, dates and
// times (driver internal). Every writer returns the length written; `out` must hold kMaxLength.
#include <QtGlobal>

namespace BinaryText {

/// Room for the longest text any writer here produces.
constexpr int kMaxLength = 400;
/// Decimals of a floating column whose scale is not fixed (the server's "not fixed" mark).
constexpr int kNotFixed = 31;

/// A DOUBLE: shortest round-trip digits (`decimals` >= kNotFixed), or fixed with that many
/// decimals.
int Double(double value, int decimals, char* out);
/// A FLOAT: the shortest digits that read back as the same float and that the server takes
/// back into a FLOAT column (`decimals` >= kNotFixed; more than the server's own six where
/// needed), or fixed with that many decimals.
int Float(float value, int decimals, char* out);
/// An integer, padded with zeros to `zerofillWidth` digits (0: no padding).
int Signed(qint64 value, int zerofillWidth, char* out);
int Unsigned(quint64 value, int zerofillWidth, char* out);
/// "YYYY-MM-DD".
int Date(unsigned year, unsigned month, unsigned day, char* out);
/// "YYYY-MM-DD hh:mm:ss" and `decimals` (0-6) digits of the fraction.
int DateTime(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
             unsigned second, unsigned long microseconds, int decimals, char* out);
/// "[-]hh:mm:ss" (hours may run past 24 and take three digits) and `decimals` digits.
int Time(bool negative, unsigned hours, unsigned minute, unsigned second,
         unsigned long microseconds, int decimals, char* out);

} // namespace BinaryText
