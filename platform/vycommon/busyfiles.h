// Which data file another connection holds now: after a write or an open
// answered "busy" (status 19) where several files took part, the one to
// name in the box.  The layer's status says only that some file was busy;
// this asks each file once, as a person would, without waiting and without
// writing anything.  A failure costs one look at each file named, never a
// look at each row.
#pragma once

#include <QString>
#include <QStringList>

// The first of `dataFilePaths` that another connection (another program's,
// or another window's of this program) holds now: a write or a read under
// way that a write here would have to wait for.  Empty when none of them
// is held (the holder has let go since) or none is a plain file.
QString vyioBusyFileAmong(const QStringList& dataFilePaths);
// Whether another connection holds the file at `path` so that no one may
// even read it (a commit under way, a BEGIN EXCLUSIVE left open): a read of
// it would have to wait.  False for a file that is not there or no plain
// file.
bool vyioKeepsReadersOut(const QString& path);
