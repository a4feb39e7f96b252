// Letterview's refusal of a value the user typed that is no value (a date
// that is no date): "Invalid Entry" with the reason, in a stop box captioned
// as the log's own messages are.  The entry form and the log window's grid
// both say it so.
#pragma once

#include "mfc/afxmsg.h"

#include <QString>

namespace letterview {

// The caption of the log's own message boxes.
inline constexpr char kMessageCaption[] = "QZ Correspondence Logs";
// Letterview's "Invalid Entry\n\nReason:  #reason#".
inline constexpr unsigned kInvalidEntry = 1715;

// Shows the refusal over `owner`, with `reason` in it.
void ShowInvalidEntry(HWND owner, const QString& reason);

}  // namespace letterview
