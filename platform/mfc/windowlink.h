// The tie between a window (QWidget) and its permanent CWnd, and the
// translation of the window's Qt events into the messages its object handles.
#pragma once

#include "mfc/afxwin.h"

#include <QObject>

class QKeyEvent;

class vyWindowEvents : public QObject {
 public:
  vyWindowEvents(QWidget* window, CWnd* owner);
  ~vyWindowEvents() override;

  static vyWindowEvents* Of(const QWidget* window);
  CWnd* Owner() const { return owner_; }
  void Release() { owner_ = nullptr; }

  // Runs DefWindowProc's close for a close that the window itself asked for.
  bool CloseFromQt() const { return closeFromQt_; }
  void AcceptClose() { closeAccepted_ = true; }
  // Whether the handling of that close let the window close.
  bool CloseAccepted() const { return closeAccepted_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool FilterClose(QEvent* event);

  CWnd* owner_;
  bool closeFromQt_ = false;
  bool closeAccepted_ = false;
};

// Alt with a letter or a digit (Shift aside): a window's access key, which
// presses a button or reaches a field and is never text.
bool vyIsAccessKey(const QKeyEvent& key);

// Offers key presses to PreTranslateMessage of the focused window and its
// parents; installed on the application once.
void vyInstallMessageFilter();
