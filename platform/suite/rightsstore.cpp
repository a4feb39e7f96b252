#include "suite/rightsstore.h"

#include "suite/suitestore.h"
#include "vycommon/rightsfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace vysuite {
QString RightsStore::FilePath() const { return QDir(folder_).filePath(FileName()); }

bool RightsStore::Exists() const { return QFileInfo(FilePath()).isFile(); }

std::optional<bool> RightsStore::HasRight(const QString& user, const QString& kind, const QString& right) const {
  const auto held = vyioRights::Read(folder_, user, kind);
  if (!held) return std::nullopt;
  return held->Holds(right);
}

bool RightsStore::Denies(const QString& user, const QString& kind, const QString& right) const {
  const auto held = vyioRights::Read(folder_, user, kind);
  return held && held->denied.contains(right);
}

bool RightsStore::GrantEveryRight(const QString& user) const {
  return Write([&](QSettings& settings) { settings.setValue(vyioRights::EveryRightKey(user), true); });
}

QString RightsStore::Refusal() const { return vyioRights::Refusal(folder_); }

bool RightsStore::MayWrite() const { return vyioRights::MayWrite(folder_); }

bool RightsStore::Write(const std::function<void(QSettings&)>& write) const {
  // It says who may do what: whatever the umask, its owner alone writes it.
  return MayWrite() && WriteSettingsFile(folder_, FilePath(), write) && vyioRights::KeepToItsOwner(FilePath());
}

bool RightsStore::Grant(const QString& user, const QString& kind, const QString& right) const {
  return SetListed(user, kind, right, true);
}

bool RightsStore::Deny(const QString& user, const QString& kind, const QString& right) const {
  return SetListed(user, kind, right, false);
}

bool RightsStore::Remove(const QString& kind, const QString& right) const {
  if (!Exists()) return true;
  return Write([&](QSettings& settings) {
    for (const QString& user : settings.childGroups()) {
      for (const bool granted : {true, false}) {
        const QString key = vyioRights::ListKeyOfSegment(user, kind, granted);
        QStringList listed = settings.value(key).toStringList();
        if (listed.removeAll(right) > 0) settings.setValue(key, listed);
      }
    }
  });
}

bool RightsStore::SetListed(const QString& user, const QString& kind, const QString& right, bool granted) const {
  return Write([&](QSettings& settings) {
    QStringList listed = settings.value(vyioRights::ListKey(user, kind, granted)).toStringList();
    QStringList other = settings.value(vyioRights::ListKey(user, kind, !granted)).toStringList();
    if (!listed.contains(right)) listed.append(right);
    other.removeAll(right);
    settings.setValue(vyioRights::ListKey(user, kind, granted), listed);
    settings.setValue(vyioRights::ListKey(user, kind, !granted), other);
  });
}

}  // namespace vysuite
