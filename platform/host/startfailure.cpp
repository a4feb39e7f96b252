/*
 * Brings both kinds of start message through one routine, which writes to stderr and then, with a
 * display, opens a box; only the box style differs.
 */
#include "host/startfailure.h"

#include "host/programicon.h"
#include "hqm/messagebox.h"

#include <QTextStream>

namespace {

constexpr char kCaption[] = "Corvell (QZ)";

void TellAboutTheStart(const QString& text, bool withDisplay, UINT style) {
  // The temporary stream flushes as it is destroyed, so the text is out before the box opens.
  QTextStream(stderr) << text << '\n';
  if (!withDisplay) return;
  (void)UseProgramIcon();  // the box is the program's, before any window of it
  (void)hqmMessageBox(text, QString::fromLatin1(kCaption), style);
}

}  // namespace

void TellStartFailure(const QString& text, bool withDisplay) { TellAboutTheStart(text, withDisplay, hqmStyleError); }

void TellStartNotice(const QString& text, bool withDisplay) { TellAboutTheStart(text, withDisplay, hqmStyleOK); }
