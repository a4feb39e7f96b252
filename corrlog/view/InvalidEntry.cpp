/*
 * Fills the caller's reason into the refusal message and shows it in a topmost box, whose answer
 * is dropped.
 */
#include "corrlog/view/InvalidEntry.h"

#include "hqm/rcstring.h"
#include "mfc/msgbox.h"

namespace letterview {

void ShowInvalidEntry(HWND owner, const QString& reason) {
  (void)MessageBoxW(owner, hqmRCString("Letterview").Get(kInvalidEntry, reason), QString::fromLatin1(kMessageCaption),
                    MB_ICONSTOP | MB_TOPMOST);
}

}  // namespace letterview
