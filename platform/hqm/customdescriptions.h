// The custom descriptions of the suite: the user's names for the renamable
// terms.  A text's terminology codes ("<611I>") give way to the user's term
// in the code's form, as the current terminology holds it (the data folder's
// own terms replace the defaults, see hqmScopedTerminology).
#pragma once

#include <QString>

namespace vyString {
QString ReplaceCustomDescriptions(const QString& text);
}  // namespace vyString
