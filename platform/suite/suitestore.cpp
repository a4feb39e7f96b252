#include "suite/suitestore.h"

#include "vycommon/settingsfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace vysuite {
namespace {

QString settingsKey(const QString& group, const QString& key) { return group + u'/' + key; }

}  // namespace

bool WriteSettingsFile(const QString& folder, const QString& path, const std::function<void(QSettings&)>& write,
                       QString* why) {
  if (!QFileInfo(folder).isDir()) return false;
  const auto settings = vyioSettingsFiles::Open(path, vyioSettingsFiles::Use::Write, why);
  if (!settings) return false;
  write(*settings);
  if (settings->Save()) return true;
  if (why) *why = settings->Failure();
  return false;
}

QString SuiteStore::FilePath() const { return QDir(folder_).filePath(FileName()); }

bool SuiteStore::Exists() const { return QFileInfo(FilePath()).isFile(); }

std::optional<QVariant> SuiteStore::Value(const QString& group, const QString& key) const {
  if (!Exists()) return std::nullopt;
  const auto settings = vyioSettingsFiles::Open(FilePath());
  if (!settings) return std::nullopt;
  const QVariant value = settings->value(settingsKey(group, key));
  if (!value.isValid()) return std::nullopt;
  return value;
}

bool SuiteStore::SetValue(const QString& group, const QString& key, const QVariant& value, QString* why) const {
  return WriteSettingsFile(
      folder_, FilePath(), [&](QSettings& settings) { settings.setValue(settingsKey(group, key), value); }, why);
}

bool SuiteStore::SetValueIfUnset(const QString& group, const QString& key, const QVariant& value,
                                 QString* why) const {
  return Value(group, key) ? true : SetValue(group, key, value, why);
}

}  // namespace vysuite
