/*
 * Keeps one abort handler for the process and passes the text of x_abort to it. The default
 * handler logs, then calls the throwing one, so both end in an exception.
 */
#include "vycommon/abort.h"

#include "vycommon/status.h"
#include "win/eventlog.h"

#include <atomic>

namespace {

void DefaultAbortHandler(short code, const QString& text, const QString& detail, short flag) {
  if (HANDLE source = RegisterEventSource(QStringLiteral("vyCommon"))) {
    (void)ReportEvent(source, EVENTLOG_ERROR_TYPE, 0, 0, {text});
    (void)DeregisterEventSource(source);
  }
  x_throwing_abort_handler(code, text, detail, flag);
}

std::atomic<x_abort_handler>& CurrentHandler() {
  static std::atomic<x_abort_handler> handler{&DefaultAbortHandler};
  return handler;
}

}  // namespace

void x_throwing_abort_handler(short code, const QString& text, const QString&, short) {
  throw x_abort_exception(text, static_cast<unsigned short>(code));
}

x_abort_handler x_set_abort_handler(x_abort_handler handler) {
  // Null puts the default handler back.
  return CurrentHandler().exchange(handler ? handler : &DefaultAbortHandler);
}

x_abort_handler x_enable_abort_exceptions() {
  // When another handler is in place the exchange fails and loads that handler into current, so
  // the answer is right either way.
  x_abort_handler current = &DefaultAbortHandler;
  (void)CurrentHandler().compare_exchange_strong(current, &x_throwing_abort_handler);
  return current;
}

void x_abort(const QString& text) { CurrentHandler().load()(kAbortRaised, text, QString(), 0); }
