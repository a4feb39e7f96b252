// Message display: every message of the suite, whether read from a module's
// string table (hqmRCString) or given as text (hqmMessageBox), goes through
// hqmShowMessage and from there to the current message sink.
//
// The sink is, in this order: the one installed with hqmScopedMessageSink
// (tests answer messages this way); else a real message box when the process
// can show windows (a QApplication on a real display, called on its thread);
// else a line on stderr, answered with the style's safe default.
#pragma once

#include "win/windef.h"

#include <QList>
#include <QString>
#include <functional>

// Display styles.
constexpr UINT hqmStyleProgramLock = 101;  // OK: a program is locked by another session
constexpr UINT hqmStyleError = 102;        // OK: an error, usually with help
constexpr UINT hqmStyleOK = 103;           // OK
constexpr UINT hqmStyleYesNo = 104;        // Yes, No
constexpr UINT hqmStyleOKCancel = 105;     // OK, Cancel
constexpr UINT hqmStyleYesNoCancel = 107;  // Yes, No, Cancel

// Answers.
constexpr int hqmAnswerYes = 1;
constexpr int hqmAnswerNo = 2;
constexpr int hqmAnswerOK = 3;
constexpr int hqmAnswerCancel = 4;

// The answer given when nobody can answer: OK for the one-button styles, No
// for Yes/No, Cancel for OK/Cancel and Yes/No/Cancel.  Styles other than the
// ones above show an OK box.
int hqmDefaultAnswer(UINT style);
// The answers a style offers, in button order.
QList<int> hqmStyleAnswers(UINT style);

// One message as it is shown.
struct hqmMessage {
  QString module;     // the module the text came from; empty for a given text
  QList<UINT> ids;    // the string ids it is made of
  QString title;      // the window title; empty: the application's name
  QString body;       // the text shown in the box
  QString text;       // the full text (title, empty line, body)
  UINT style = hqmStyleOK;
  int majorHelpId = 0;
  int minorHelpId = 0;
};

class hqmMessageSink {
 public:
  virtual ~hqmMessageSink() = default;
  // Shows (or records) the message and answers it.
  virtual int Answer(const hqmMessage& message) = 0;
};

// Shows messages in a modal QMessageBox.  The box's buttons follow the style;
// when the message has help ids it has a Help button too, which calls the
// help handler (without one: the help viewer over the box, naming the
// message's help ids; mfc/helpviewer.h) and leaves the box open.  The help ids are kept on the box as
// the properties "hqmMajorHelpId" and "hqmMinorHelpId"; the box is named
// "hqmMessageBox".  Once it closes, the window it came up over is active
// again, with the keyboard focus where it was.
class hqmMessageBoxSink : public hqmMessageSink {
 public:
  using HelpHandler = std::function<void(int majorHelpId, int minorHelpId)>;
  explicit hqmMessageBoxSink(HelpHandler help = {}) : help_(std::move(help)) {}
  int Answer(const hqmMessage& message) override;

 private:
  HelpHandler help_;
};

// Writes messages to stderr and answers each with its style's default.
class hqmLogMessageSink : public hqmMessageSink {
 public:
  int Answer(const hqmMessage& message) override;
};

// Installs a sink for the whole process for the life of the object; the
// sink that was installed before comes back afterwards.
class hqmScopedMessageSink {
 public:
  explicit hqmScopedMessageSink(hqmMessageSink& sink);
  ~hqmScopedMessageSink();
  hqmScopedMessageSink(const hqmScopedMessageSink&) = delete;
  hqmScopedMessageSink& operator=(const hqmScopedMessageSink&) = delete;

 private:
  hqmMessageSink* previous_;
};

// Shows a message through the current sink and answers the user's choice.
int hqmShowMessage(const hqmMessage& message);
// A message box with a given text and caption.
int hqmMessageBox(const QString& text, const QString& caption, UINT style);
