// What the last registrations of in-process servers left behind, so that a
// start registers only the servers that changed instead of loading every one
// to register it again.
//
// The record is a file beside the registry's hive files (so a new registry
// has none).  For each server registered it keeps the identity of the file
// that was registered (inode, size, modification and change times, which
// any new build, copy or replacement of the file changes), and it keeps a
// digest of each hive as the last registrations left it.  A server's
// registration stands when its file is the one recorded and no hive has
// changed since: a registration removed or altered by anyone, or any other
// change to the hives, makes every server register again.
#pragma once

#include "com/types.h"

#include <QMap>
#include <QString>
#include <QStringList>

class ServerRegistrationRecord {
 public:
  // Reads the record of the registry in use and the hives as they are now.
  ServerRegistrationRecord();

  // True when the server at `path` was registered from this very file and
  // the hives still hold what they held after the last registration.
  bool Stands(const QString& path) const;
  // Notes that the server at `path` was registered just now.
  void Note(const QString& path);
  // Writes the record, with the hives as they are now, when a registration
  // was noted; false when it could not be written (the servers then
  // register again next time).
  bool Save();

  // The record's file.
  static QString FilePath();

 private:
  QMap<QString, QString> servers_;  // canonical path -> identity of the file registered
  bool changed_ = false;
};

// Registers, as one batch of registry writes, each server at `paths` whose
// registration does not stand; a server that stands is not even loaded.
// Stops at the first failure and answers it (see RegisterServerLibrary).
HRESULT RegisterChangedServerLibraries(const QStringList& paths);
