// NewContactResolver: turns what a user typed into a contact field into a
// contact id.  The one person (or, failing that, the one company) whose
// name or sort name is the text is the contact; otherwise the user is
// asked ("Create a contact?") whether to set up a new company or person or
// to pick an existing contact, as far as their rights allow; without a
// match and without a right to add, message 622 says so.
#pragma once

#include "mfc/afxstr.h"

class CWnd;

class NewContactResolver {
 public:
  enum Outcome : int { kResolved = 1, kUnresolved = 2 };

  explicit NewContactResolver(CWnd* owner) : owner_(owner) {}

  // Keeps the text without surrounding white space.  The whole text is
  // matched: a name is never cut short, so a long name still finds its
  // contact instead of offering to set up another.
  void SetText(const CString& text);
  const CString& Text() const { return text_; }
  // kResolved (the id is ContactId()), else the dialog's answer: kUnresolved
  // (2) when nothing was chosen or cancelled.
  int Resolve();
  const CString& ContactId() const { return contactId_; }

 private:
  // How many contacts of a type match: 0, 1 or 2 (two or more); one match
  // becomes the contact id.
  int CountMatches(long type);

  CWnd* owner_;
  CString text_;
  CString contactId_;
};
