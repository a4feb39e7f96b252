// The options a task keeps between its runs: numbered blocks of bytes per
// task id, kept for the user under the application's key.
#pragma once

#include <QByteArray>

inline constexpr short kOptionsDone = 0;
inline constexpr short kOptionsMissing = 1;    // the option was never stored
inline constexpr short kOptionsNotStored = 2;  // the store could not be written

short xm_put_options(short taskId, short option, const QByteArray& data);
short xm_get_options(short taskId, short option, QByteArray& data);
