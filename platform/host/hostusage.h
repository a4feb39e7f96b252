// What the host tells of itself on the command line: its exit codes, its
// version, and the part of "--help" after the options (the folders it uses
// and the environment variables that move them).
#pragma once

#include <QString>

namespace HostExit {
constexpr int kOk = 0;
// An option, argument or environment variable cannot be used.
constexpr int kUsage = 1;
// The session ended while the host ran: its display went away (the window
// system's own exit, which the host cannot change) or SIGTERM came, as at a
// logout (sessionend.h), which takes the same code.
constexpr int kSessionEnded = 1;
// The data folder named cannot be a data folder (a file, missing,
// unwritable, or holding other files).
constexpr int kDataFolderRefused = 2;
// The data folder could not be made or opened, or the suite's servers
// could not be started.
constexpr int kStartFailed = 3;
}  // namespace HostExit

// The program's own version ("20.3.1.49"), from its version resource.
QString HostVersion();
// The folders, variables and exit codes, for the end of "--help".
QString HostHelpEpilogue();
