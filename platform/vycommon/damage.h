// Telling the event log about a damaged data file: what the layer found
// wrong with its dictionary or with a record, so that the one who looks
// after the data folder learns why a file answers "not a data file".
#pragma once

#include <QString>

namespace vyioDamage {

// Event id of the layer's entries about damaged files.
constexpr unsigned long kDamagedFileEvent = 0x1902;

// Writes one error entry naming the file and what is wrong with it.
void Report(const QString& path, const QString& what);

}  // namespace vyioDamage
