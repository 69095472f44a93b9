#pragma once
// The call stack of the last exception thrown on a thread, recorded where it was raised, for
// the error report's "Stack list : " line.
#include <QString>

namespace ThrowStack {

/// The frames of the most recent throw on this thread, most recent first, one per line
/// ("function  file:line" where known); empty when nothing was thrown yet.
QString LastText();

/// Forgets the recorded stack of this thread (so a later report does not show an old one).
void Clear();

} // namespace ThrowStack
