// The default custom descriptions of the renamable terms: the words the
// document forms use for their custom and miscellaneous fields until the
// company names them otherwise.
#pragma once

#include <QString>
#include <utility>
#include <vector>

// A custom description holds at most this many characters.
inline constexpr int kCustomDescriptionLength = 25;

// Gives every listed term without a custom description in the data
// folder's control file its default text (with the term's key format); a
// control file that has them all is not written.  Nothing happens when the
// control file cannot be opened.
void SetCustomDescriptionDefaults();

// The listed terms with their default texts, in list order.
std::vector<std::pair<short, QString>> qzCustomDescriptionDefaults();
