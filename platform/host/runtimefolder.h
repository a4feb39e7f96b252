// The user's runtime folder (the local servers' sockets, see DESIGN.md) at
// a start that the session named none for (XDG_RUNTIME_DIR unset or not an
// absolute path, as without a desktop login).  The program takes the folder
// that Qt itself falls back to, "<temp>/runtime-<user>", making it private
// (0700) when it is missing, and names it in XDG_RUNTIME_DIR for itself and
// the servers it starts, so that nothing warns at every start that the
// variable is not set.  It takes the folder only when it is a folder (not a
// link) of the running user's that no one else may write in (one that
// others may read is closed to them): one that another user made at that
// name, or that others may write in, is refused with the reason, said once,
// and the variable is left as it was.
#pragma once

#include <QString>

struct RuntimeFolderChoice {
  QString folder;   // the folder now named in XDG_RUNTIME_DIR; empty: none set
  QString refusal;  // why the folder at that name was not taken
};

RuntimeFolderChoice UsePrivateRuntimeFolder();
