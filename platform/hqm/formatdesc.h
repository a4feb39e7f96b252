// The display form of a field definition's description.
#pragma once

#include "hqm/terminology.h"

#include <QString>

// Replaces the terminology codes of a description by the current
// terminology ("<16I> Number" reads "Job Number") and keeps at most `width`
// characters.  The other arguments are kept for the suite's callers.
inline void _substitute_format_desc(QString& description, short width, short, short, bool, bool) {
  description = hqmRepTermCode(description).left(width);
}
