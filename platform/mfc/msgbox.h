// Windows message boxes: a text shown with the buttons and icon that the
// message-box flags name, answering the id of the button pressed.  Help
// (MB_HELP) adds a Help button that tells the help handler the box's help
// context and leaves the box open.
//
// The box is a QMessageBox named "afxMessageBox" that keeps its flags and
// help context as the properties "afxStyle" and "afxHelpContext", so that
// tests find it and press its buttons.  Without a QApplication nobody can
// answer, and the box answers as its default button would.
#pragma once

#include "mfc/afxmsg.h"

#include <QString>
#include <functional>

// Buttons.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
// Icons.
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_ICONMASK = 0xF0;
// Default button.
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;
// Kept above every other window; with a Help button.
constexpr UINT MB_HELP = 0x4000;
constexpr UINT MB_TOPMOST = 0x40000;

// Answers: the button pressed (IDOK and IDCANCEL are the dialog commands of
// mfc/afxmsg.h).
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows the box modally over the window the person works in (vyDialogOwner)
// and answers the button pressed; Escape answers Cancel where the box has
// one.
int AfxMessageBox(const QString& text, UINT style = MB_OK, UINT helpContext = 0);
// The same with a caption of its own and no help, over `owner` (none: the
// window the person works in).
int MessageBoxW(HWND owner, const QString& text, const QString& caption, UINT style);

// Where Help in a box sends its help context (the default: the application's
// help, VYGetApp()->HtmlHelp); answers the handler that was installed
// before.  Help leaves the box open.
using AfxHelpHandler = std::function<void(UINT helpContext)>;
AfxHelpHandler AfxSetHelpHandler(AfxHelpHandler handler);

class QAbstractButton;
// Makes a button of a message box do `act` when clicked, without closing
// the box (as every button of a box otherwise does).
void KeepOpenOnClick(QAbstractButton* button, std::function<void()> act);

class QWidget;
// Keeps what a person types from answering a box that came up while they
// typed (a field's check that refused what it holds): a character typed
// without Alt or Ctrl, a space or a letter, does nothing in `box`, so that
// it never presses a button.  Return, Escape, Tab, Alt with an access key
// and clicks answer as before.  Holds as long as the box lives.
void TakeNoTypedAnswer(QWidget* box);

// Gives a box a dialog's frame without minimise and maximise buttons (only
// a title and Close), and, as a window manager may offer minimising all
// the same, shows a box that it minimised again at once: a box out of
// sight would leave its program waiting for an answer nobody can give.
// Holds as long as the box lives.  What was typed before the box showed is
// no answer to it (mfc/keysahead.h).
void vyBoxFrame(QWidget* box);

// Makes `back`, the window a box came up over, active again once the box
// has closed (call it as the box's exec() returns), as the system's boxes
// do.  A window manager gives a window the keyboard itself as the box goes:
// the program waits until it has, holding what is typed meanwhile, and asks
// for `back` only where no window of the program got the keyboard in time
// (no window manager).  Asked for at once, the request could reach the
// window manager after the person had gone on to another window, and take
// the keyboard from there.
void vyActivateAgainAfterBox(const QWidget& box, QWidget* back);

class QMessageBox;
// Widens a box to show its whole title (with the title bar's icon and
// buttons) when its text is narrower; call it once the box is filled.
void vyFitBoxToTitle(QMessageBox& box);
