#include "unansweredboxes.h"

#include "readiness.h"

#include <QApplication>
#include <QMessageBox>

namespace vytest::user {

UnansweredBoxes::UnansweredBoxes() {
  QObject::connect(&poll_, &QTimer::timeout, [this] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A box a watch is about to answer, or answering, is not unanswered,
    // however long a busy machine makes it wait.
    if (box != seen_ || AWatchIsArmedOrActing()) {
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
