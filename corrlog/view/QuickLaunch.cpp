/*
 * Opens the first of a list of links through the shell and, when that fails, shows a message box
 * naming the reason and the link.
 */
#include "corrlog/view/QuickLaunch.h"

#include "mfc/afxwin.h"
#include "mfc/msgbox.h"
#include "mfc/shellexec.h"

QString QuickLaunchFailureText(std::intptr_t result, const QString& link) {
  QString reason = QStringLiteral("Unable to open file");
  if (result == SE_ERR_FNF || result == SE_ERR_PNF) reason = QStringLiteral("File not found");
  if (result == SE_ERR_NOASSOC) reason = QStringLiteral("There is no application associated with this file type");
  return reason + QStringLiteral(": ") + link;
}

bool QuickLaunchFirstLink(const QStringList& links, CWnd* logWindow) {
  if (links.isEmpty()) return false;
  HWND owner = logWindow ? logWindow->GetSafeHwnd() : nullptr;
  const std::intptr_t result = ShellExecute(owner, QStringLiteral("open"), links.first(), {}, {}, SW_SHOWNORMAL);
  // ShellExecute reports success as a value above 32; a result of SE_ERR_FNF, for example, gives
  // "File not found: " and the link.
  if (result > 32) return true;
  (void)MessageBoxW(owner, QuickLaunchFailureText(result, links.first()), QStringLiteral("Correspondence Log"),
                    MB_OK | MB_ICONEXCLAMATION);
  return false;
}
