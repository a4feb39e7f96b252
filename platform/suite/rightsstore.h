// The rights store of a data folder ("vyrights.ini"): which user holds which
// right.  A user holds a right when it was granted to them, or when they hold
// every right and it was not denied to them; anyone else holds nothing.  A
// new data folder grants every right to the user who made it.
#pragma once

#include "vycommon/rightsfile.h"

#include <QString>
#include <functional>
#include <optional>

class QSettings;

namespace vysuite {

class RightsStore {
 public:
  explicit RightsStore(QString folder) : folder_(std::move(folder)) {}

  static QString FileName() { return vyioRights::FileName(); }
  QString FilePath() const;
  bool Exists() const;

  // Whether `user` holds `right` of `kind` ("XS_TASK", "QZ:4010"); nothing
  // when the folder has no rights store.
  std::optional<bool> HasRight(const QString& user, const QString& kind, const QString& right) const;
  // Whether the store denies `right` of `kind` to `user` by name (which
  // outweighs a grant and every right), not merely grants it to nobody.
  bool Denies(const QString& user, const QString& kind, const QString& right) const;

  // Why the store grants no right (vyioRights::Refusal); empty when it may
  // be trusted.
  QString Refusal() const;

  // Whether the running user may write the store: the data folder's owner
  // (or root) alone gives rights in it.
  bool MayWrite() const;

  // Each answers false when the store cannot be written, or not by the
  // running user (MayWrite).  What they write is writable by the store's
  // owner alone, whatever the umask.
  bool GrantEveryRight(const QString& user) const;
  bool Grant(const QString& user, const QString& kind, const QString& right) const;
  bool Deny(const QString& user, const QString& kind, const QString& right) const;
  // Takes a right out of the store: no user is granted or denied it any
  // more (those who hold every right still hold it).  True when the folder
  // has no rights store.
  bool Remove(const QString& kind, const QString& right) const;

 private:
  bool Write(const std::function<void(QSettings&)>& write) const;
  bool SetListed(const QString& user, const QString& kind, const QString& right, bool granted) const;

  QString folder_;
};

}  // namespace vysuite
