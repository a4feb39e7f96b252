// The stored properties of a correspondence-log entry as lines of text
// ("Name=value"), read by name: the test and the peer that reads the entry in
// a process of its own print an entry the same way, so that the two can be
// compared line by line.
#pragma once

#include "com/unknwn.h"

#include <QStringList>

namespace corrlogtest {

// The names of every property an entry stores.
const QStringList& StoredPropertyNames();
// One line per stored property; a property that cannot be read gives
// "Name=<failed XXXXXXXX>".
QStringList EntryText(IUnknown* entry);

}  // namespace corrlogtest
