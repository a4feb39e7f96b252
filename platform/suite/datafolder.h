// Data folders as the suite sees them: the current one, the user working in
// it, and the making of a new one with the suite's stores.
#pragma once

#include "vycommon/status.h"

#include <QString>

namespace vysuite {

// Why the data file at `path` could not be opened, as the open answered
// (`status`): what that status means, and, for a file that cannot be
// written, what stands in its way where that can be told (a link at its
// name, a journal of another user's, whose file it is and what to change);
// for a file held past the busy wait, whose program holds it.
QString WhyDataFileNotOpened(const QString& path, vyioStatus::Status status);

// The data file of `folder` that a start opens (the module's and the
// job-cost files, and the group's anchor) which another program holds now;
// empty when none is held.  One look at each file, without waiting.
QString HeldStartDataFile(const QString& folder);

// The process's data folder (the data-file layer's).
QString CurrentDataFolder();
// The name of the user the process runs for.
QString CurrentUserName();

// Makes `folder` a data folder of the suite, creating it when missing: the
// suite's settings at their defaults where they are not set, and, when the
// folder has no rights store yet, one that grants every right to the
// current user.  What is there already is kept.  False, with the reason in
// `error`, when the folder or a store cannot be written, or something stands
// in its way (WhatStandsInTheWay).  A suite's store that is there and cannot
// be written (another member's lock on it, or his record of a write in
// place) leaves its unset settings at their defaults, with why in `notice`.
bool InitializeDataFolder(const QString& folder, QString* error = nullptr, QString* notice = nullptr);

// Why the data folder cannot be used for what a member of a group that
// shares it may have put at a name that a start opens: anything but a plain
// file (a named pipe, a folder, a device, a link) at the name of a settings
// file (vyioSettingsFiles::Refusal; the rights store aside, which grants no
// right then) or at a name that opening a data file of the start opens
// (vyioPlainNames), or a settings file too large to be one.  Empty when
// nothing stands in its way.
QString WhatStandsInTheWay(const QString& folder);

// Makes `folder` a data folder (see InitializeDataFolder), with an empty
// data file, with its dictionary, of every kind of data file that the loaded
// components declared and the folder lacks; it becomes the process's data
// folder.  Answers its absolute path, or an empty text with the reason in
// `error`; what the person is to know of it in `notice`.
QString EnsureDataFolder(const QString& folder, QString* error = nullptr, QString* notice = nullptr);

// The per-user data folder used when none is named, made as EnsureDataFolder
// makes one.
QString EnsureDefaultDataFolder(QString* error = nullptr, QString* notice = nullptr);

// What a folder that a user names as the data folder turns out to be.
enum class NamedFolderKind {
  DataFolder,    // holds a data file of the suite: used as it is
  EmptyFolder,   // nothing in it yet: made a data folder
  File,          // not a folder
  Missing,       // nothing of that name
  Unwritable,    // a file cannot be made in it
  ForeignFiles,  // holds files, none of them a data file (a settings file alone, or an empty
                 // file at a data file's name, is not one)
};

struct NamedFolderCheck {
  NamedFolderKind kind = NamedFolderKind::Missing;
  QString message;  // why the folder cannot be used; empty when it can
  bool Usable() const { return kind == NamedFolderKind::DataFolder || kind == NamedFolderKind::EmptyFolder; }
};

// Looks at a named data folder without changing anything in it.
NamedFolderCheck CheckNamedDataFolder(const QString& folder);

}  // namespace vysuite
