// ccLedger's window pieces: the scrolling content dialog, the progress box
// and the Enter-moves-like-Tab translation of its dialogs.
#pragma once

#include "mfc/afxframe.h"

class QProgressBar;

// Reads a key-down of Enter as Tab when the focus is on a control that does
// not take Enter itself (a push button or a multi-line edit that wants it);
// true when the message was changed.
bool TranslateReturnToTab(MSG* message);

// A content dialog that its frame scrolls when it is taller or wider than
// the frame's client area.
class ccScrollDialog : public vyDialog {
 public:
  ccScrollDialog(UINT templateId, CWnd* parent) : vyDialog(templateId, parent) {}
  BOOL OnInitDialog() override { return vyDialog::OnInitDialog(); }
  BOOL PreTranslateMessage(MSG* message) override { return vyDialog::PreTranslateMessage(message); }
  // Scrolls the frame so that the focused control is in view.
  void ScrollIfNeeded();
};

// A modeless box with a title and a bar of progress.
class ccProgressDialog : public vyDialog {
 public:
  explicit ccProgressDialog(const QString& title);
  using vyDialog::Create;
  // Makes the box from its own template (it has no resource of its own).
  BOOL Create(CWnd* parent = nullptr);
  void SetRange(int lower, int upper);
  void SetPos(int position);
  int GetPos() const;
  void Clear() { SetPos(lowerBound_); }
  const QString& Title() const { return title_; }

 protected:
  void OnWindowDestroyed() override;

 private:
  QProgressBar* Bar() const;
  QPointer<QWidget> activeBefore_;
  QString title_;
  int lowerBound_ = 0;
  int upperBound_ = 100;
};
