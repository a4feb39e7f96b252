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

QVariantMap SuiteStore::Group(const QString& group) const {
  if (!Exists()) return {};
  const auto settings = vyioSettingsFiles::Open(FilePath());
  if (!settings) return {};
  QVariantMap values;
  settings->beginGroup(group);
  for (const QString& key : settings->childKeys()) values.insert(key, settings->value(key));
  settings->endGroup();
  return values;
}

bool SuiteStore::SetValue(const QString& group, const QString& key, const QVariant& value, QString* why) const {
  return SetValues(group, {{key, value}}, why);
}

bool SuiteStore::SetValues(const QString& group, const QVariantMap& values, QString* why) const {
  return WriteSettingsFile(
      folder_, FilePath(),
      [&](QSettings& settings) {
        for (auto value = values.begin(); value != values.end(); ++value)
          settings.setValue(settingsKey(group, value.key()), value.value());
      },
      why);
}

bool SuiteStore::SetValueIfUnset(const QString& group, const QString& key, const QVariant& value,
                                 QString* why) const {
  return Value(group, key) ? true : SetValue(group, key, value, why);
}

}  // namespace vysuite
