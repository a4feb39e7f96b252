// A guard for tests that answer message boxes: every box that stays up
// unanswered for two seconds while the guard lives, and while no watch of
// the test is armed for a modal window (OnNextModal and its kin), is closed
// and its text kept, so that a box no step of a test answers fails the test
// (the test checks Texts()) instead of waiting for an answer that never
// comes.  A test may have other modal dialogs minded the same way (their
// titles are kept).
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QDialog;

namespace vytest::user {

class UnansweredBoxes {
 public:
  // Minds message boxes, and the modal dialogs that `alsoMinded` accepts.
  explicit UnansweredBoxes(std::function<bool(const QDialog& modal)> alsoMinded = {});
  const QStringList& Texts() const { return texts_; }

 private:
  static constexpr qint64 kUnansweredMs = 2000;
  static constexpr int kPollMs = 100;
  QDialog* MindedModal() const;

  std::function<bool(const QDialog&)> alsoMinded_;
  QTimer poll_;
  QPointer<QDialog> seen_;
  QElapsedTimer since_;
  QStringList texts_;
};

}  // namespace vytest::user
