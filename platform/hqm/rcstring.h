// hqmRCString: one message read from a module's string table by id.
//
//   hqmRCString message("Phrasebank");
//   message.AddString(404);
//   message.AddReplacement(task);            // one value per placeholder, in order
//   message.SetMajorHelpId(605);
//   message.SetMinorHelpId(404);
//   int answer = message.Display(hqmStyleOK);
//
// The module is the component of that name: when it is not loaded already,
// the object loads it and frees it again when it goes away.
//
// Texts: the texts of the ids, joined by an empty line; each placeholder --
// "#", a name of characters other than "#" and line breaks, "#" -- takes the
// next replacement value, in the order they occur (a repeated placeholder
// takes a value for each occurrence); a placeholder without a value reads
// "!#REPLACEMENT_NOT_SET#!".  Then the terminology codes are replaced
// (hqmRepTermCode), those inside replacement values too.  Anything else, "%s"
// fields and a "#" that starts no placeholder among them, stays as written.
//
// A message is a title, an empty line and a body; a text without an empty line
// is all body.  A module that cannot be found, or an id without a text, gives
// an empty text, and Display then shows nothing and answers the style's
// default (each is reported on stderr).
#pragma once

#include "hqm/messagebox.h"
#include "win/windef.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a placeholder without a value reads.
inline const QString& hqmReplacementNotSet() {
  static const QString text = QStringLiteral("!#REPLACEMENT_NOT_SET#!");
  return text;
}

class hqmRCString {
 public:
  explicit hqmRCString(const QString& moduleName);
  explicit hqmRCString(const char* moduleName) : hqmRCString(QString::fromUtf8(moduleName)) {}
  ~hqmRCString();
  hqmRCString(const hqmRCString&) = delete;
  hqmRCString& operator=(const hqmRCString&) = delete;

  // Starts the message over with one id and up to eight replacement values.
  void Set(UINT id, const QString& r1 = hqmReplacementNotSet(), const QString& r2 = hqmReplacementNotSet(),
           const QString& r3 = hqmReplacementNotSet(), const QString& r4 = hqmReplacementNotSet(),
           const QString& r5 = hqmReplacementNotSet(), const QString& r6 = hqmReplacementNotSet(),
           const QString& r7 = hqmReplacementNotSet(), const QString& r8 = hqmReplacementNotSet());
  // Adds the text of another id (after an empty line).
  void AddString(UINT id);
  // Adds the value of the next placeholder; at most eight are used.
  void AddReplacement(const QString& value);
  void SetMajorHelpId(int id) { majorHelpId_ = id; }
  void SetMinorHelpId(int id) { minorHelpId_ = id; }

  // The finished text.
  QString Get() const;
  // Set(id, r1 ... r8), then Get().
  QString Get(UINT id, const QString& r1 = hqmReplacementNotSet(), const QString& r2 = hqmReplacementNotSet(),
              const QString& r3 = hqmReplacementNotSet(), const QString& r4 = hqmReplacementNotSet(),
              const QString& r5 = hqmReplacementNotSet(), const QString& r6 = hqmReplacementNotSet(),
              const QString& r7 = hqmReplacementNotSet(), const QString& r8 = hqmReplacementNotSet());
  // The finished text before and after its first empty line.
  QString Title() const;
  QString Body() const;

  // Shows the message in a box of the given style (hqmStyle...) and answers
  // the user's choice (hqmAnswer...).
  int Display(UINT style);
  // As Display; help ids other than 0 replace the ones set before.
  int DisplayWithHelp(UINT style, int majorHelpId, int minorHelpId);

  const QString& ModuleName() const { return moduleName_; }
  HMODULE Module() const { return module_; }
  const QList<UINT>& Ids() const { return ids_; }
  int MajorHelpId() const { return majorHelpId_; }
  int MinorHelpId() const { return minorHelpId_; }

 private:
  QString moduleName_;
  HMODULE module_ = nullptr;
  bool loadedHere_ = false;
  QList<UINT> ids_;
  QStringList replacements_;
  int majorHelpId_ = 0;
  int minorHelpId_ = 0;
};

// Splits a message at its first empty line ("\n\n", "\r\n\r\n", "\n\r\n\r" or
// "\n \n") into title and body; a text without one has an empty title.
struct hqmMessageParts {
  QString title;
  QString body;
};
hqmMessageParts hqmSplitMessage(const QString& text);
// Fills the placeholders of a text in order; see hqmRCString.
QString hqmFillPlaceholders(const QString& text, const QStringList& values);
