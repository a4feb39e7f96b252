// CInvisibleDialog: the window that owns one message box of the message
// service.  It is never shown; it exists only while its box is up.  The
// caller's two help ids come in the order the caller gives them: the first
// is the help's major id, the second (when not 0) gives the box a Help
// button with the help context ((first - 3) << 16) | second.
#pragma once

#include "mfc/afxmsg.h"

#include <QString>

class CInvisibleDialog {
 public:
  CInvisibleDialog(HWND owner, QString text, UINT style, unsigned short firstHelpId, unsigned short secondHelpId);

  // The modal entry point: makes the invisible window, shows the text (its
  // terminology codes replaced) in a message box and destroys the window.
  // Answers 1.
  int DoModal();

  // The button the box answered, -1 until it did.
  int Result() const { return result_; }
  // The style and help context the box is shown with.
  UINT BoxStyle() const;
  UINT HelpContext() const;

 private:
  HWND owner_;
  QString text_;
  UINT style_;
  unsigned short firstHelpId_;
  unsigned short secondHelpId_;
  int result_ = -1;
};
