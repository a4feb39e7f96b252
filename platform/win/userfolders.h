// The per-user folders of the suite's programs, after the XDG base-directory
// rules: settings under $XDG_CONFIG_HOME (~/.config), data under
// $XDG_DATA_HOME (~/.local/share) and state such as the event log under
// $XDG_STATE_HOME (~/.local/state), each in a folder of one application
// name.  A variable that is unset, empty or not an absolute path is ignored,
// as the rules say.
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
// (when given) in the suite's folder of the kind; not created.
QString OverridableUserFolder(const char* variable, UserFolderKind kind, const char* below = nullptr);
