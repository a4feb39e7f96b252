// The per-user folders of the suite's programs, after the XDG base-directory
// rules: settings under $XDG_CONFIG_HOME (~/.config), data under
// $XDG_DATA_HOME (~/.local/share) and state such as the event log under
// $XDG_STATE_HOME (~/.local/state), each in a folder of one application
// name.  A variable that is unset, empty or not an absolute path is ignored,
// as the rules say.
//
// An earlier version kept the default data folder in a folder named after
// the host program ("$XDG_DATA_HOME/qzhost"), and settings and state below
// the home folder whatever the XDG variables said.  While a folder does not
// exist in its place yet and it does in the earlier one, the earlier one
// stays in use, so that nothing kept there is lost.
#pragma once

#include <QString>

enum class UserFolderKind { Config, Data, State };

// The name of the suite's folder in each of the base folders.
inline constexpr char kUserFolderName[] = "Brackwater";

// The base folder of a kind: the XDG variable's value, or its default below
// the home folder.
QString UserBaseFolder(UserFolderKind kind);
// The suite's folder in it ("<base>/Brackwater"); not created.
QString UserFolder(UserFolderKind kind);
// The folder named by the environment variable `variable` when it is set
// (the VY_* variables that move one folder, as the tests do), else `below`
// (when given) in the suite's folder of the kind, or where an earlier version
// kept it while only that one exists; not created.
QString OverridableUserFolder(const char* variable, UserFolderKind kind, const char* below = nullptr);
