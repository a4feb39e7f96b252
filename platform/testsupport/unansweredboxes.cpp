#include "unansweredboxes.h"

#include "readiness.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include <utility>

namespace vytest::user {

UnansweredBoxes::UnansweredBoxes(std::function<bool(const QDialog& modal)> alsoMinded)
    : alsoMinded_(std::move(alsoMinded)) {
  QObject::connect(&poll_, &QTimer::timeout, [this] {
    QDialog* box = MindedModal();
    // A box a watch is about to answer, or answering, is not unanswered,
    // however long a busy machine makes it wait.
    if (box != seen_ || AWatchIsArmedOrActing()) {
      seen_ = box;
      since_.start();
    } else if (box && since_.elapsed() > kUnansweredMs) {
      auto* message = qobject_cast<QMessageBox*>(box);
      texts_ << (message ? message->text() : box->windowTitle());
      box->reject();
    }
  });
  poll_.start(kPollMs);
}

QDialog* UnansweredBoxes::MindedModal() const {
  auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  if (!modal) return nullptr;
  return qobject_cast<QMessageBox*>(modal) || (alsoMinded_ && alsoMinded_(*modal)) ? modal : nullptr;
}

}  // namespace vytest::user
