/*
 * Hands the text to whichever terminology is current at the call.
 */
#include "hqm/customdescriptions.h"

#include "hqm/terminology.h"

QString vyString::ReplaceCustomDescriptions(const QString& text) { return hqmTerminology::Current()->Replace(text); }
