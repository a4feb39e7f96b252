// The suite's abort: a failure no caller can go on from.  x_abort hands its
// text to the current abort handler.  A component that can go on after an
// abort switches aborts to exceptions (x_enable_abort_exceptions): the
// handler then throws x_abort_exception, which the component's entry points
// catch.  A component may put a handler of its own in front and pass calls
// on to the one it replaced.
#pragma once

#include <QString>

// code, text, detail, flag: as the suite's abort passes them.
using x_abort_handler = void (*)(short code, const QString& text, const QString& detail, short flag);

// The code of an abort raised by x_abort.
inline constexpr short kAbortRaised = 1;

// Installs a handler; answers the one it replaces.
x_abort_handler x_set_abort_handler(x_abort_handler handler);
// Switches the suite's own handling of aborts to exceptions: the handler that
// throws x_abort_exception takes the default handler's place.  A handler a
// component put in front stays there (it passes aborts on to the one it
// replaced), so that a component that starts later cannot take it away.
// Answers the handler in force before.
x_abort_handler x_enable_abort_exceptions();
// The handler that throws x_abort_exception (with the abort's code).
void x_throwing_abort_handler(short code, const QString& text, const QString& detail, short flag);
// Calls the current handler with the text.  The default handler writes the
// text to the event log and throws.
void x_abort(const QString& text);
