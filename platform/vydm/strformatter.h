// The suite's text-field pieces: the formatter of a plain text field of a
// greatest length, the check-box and push-button control, and the help
// object of a dialog.
#pragma once

#include "vydm/vywin.h"

// A text of at most `maxLength` characters, kept as typed, or in capitals
// for a code.
class vyStrEditFormatter : public vyEditFormatter {
 public:
  vyStrEditFormatter(int maxLength, int, int) : maxLength_(maxLength) {}
  QString Format(const QString& text) const override { return capitals_ ? text.toUpper() : text; }
  QString Unformat(const QString& text) const override { return capitals_ ? text.toUpper() : text; }
  bool IsValid(const QString& text) const override { return text.size() <= maxLength_; }
  int MaxLength() const { return maxLength_; }
  void SetCapitals(bool capitals) { capitals_ = capitals; }
  bool Capitals() const { return capitals_; }
  // Gives an edit this formatter and keeps its typing within the length.
  void Attach(vyEdit& edit);

 private:
  int maxLength_;
  bool capitals_ = false;
};

// The suite's check-box and push-button control.  A focus-loss message
// sent to it (vyWM_CHILDKILLFOCUS) goes on to its parent, the window whose
// fields are checked.
class vyButton : public CButton {
 public:
  vyButton();
};

// The help of a dialog: F1, the Help button and "What's This" show the
// topic of the major help id (or of the control under the point).  Without
// a major help id the topic is the dialog's own help id (its template's).
class vyHelp {
 public:
  explicit vyHelp(CWnd* owner, unsigned majorHelpId = 0) : owner_(owner), major_(majorHelpId) {}
  // The Help button: the dialog's own topic.
  void OnHelp();
  // F1 on a control: its context id (0: the dialog's topic); TRUE.
  BOOL OnHelpInfo(DWORD contextId);
  // The context id of the control at a point of the owner (0: none).
  LRESULT OnHelpHitTest(const QPoint& point);
  unsigned MajorHelpId() const { return major_; }

 private:
  CWnd* owner_;
  unsigned major_;
};
