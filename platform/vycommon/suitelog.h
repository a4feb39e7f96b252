// The suite's log: one line a call, in "suite.log" of the data folder.
#pragma once

#include <QString>

// Appends "<time> task <id>: <text>"; false when the log cannot be written.
bool x_log(const QString& text, short taskId);
// The log's path.
QString x_log_path();
