/*
 * Delivers events inside a catch-all that offers an escaping exception to the installed net and
 * rethrows it when that declines.
 */
#include "mfc/eventnet.h"

vyEventNetApplication::vyEventNetApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool vyEventNetApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    const auto net = vyeventnet::Get<vyEventNet>(vyeventnet::kNetProperty);
    if (net && net(receiver)) return true;
    throw;
  }
}
