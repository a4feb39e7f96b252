#include "unansweredboxes.h"

#include <QApplication>
#include <QMessageBox>

namespace vytest::user {

UnansweredBoxes::UnansweredBoxes() {
  QObject::connect(&poll_, &QTimer::timeout, [this] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box != seen_) {
      seen_ = box;
      since_.start();
    } else if (box && since_.elapsed() > kUnansweredMs) {
      texts_ << box->text();
      box->reject();
    }
  });
  poll_.start(kPollMs);
}

}  // namespace vytest::user
