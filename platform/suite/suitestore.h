// The suite's own store in a data folder ("vysuite.ini"): which applications
// are installed, which options are allowed, the job-cost and payables
// settings of the company, and the job-cost commitments.  Every user of the
// data folder shares it; each read sees the latest write of any process.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <optional>

class QSettings;

namespace vysuite {

// Runs `write` on the settings file at `path` in the existing `folder` and
// saves it; false when the folder is missing or the file cannot be written,
// or is not to be, with why in `why` when the settings files say it.
bool WriteSettingsFile(const QString& folder, const QString& path, const std::function<void(QSettings&)>& write,
                       QString* why = nullptr);

class SuiteStore {
 public:
  explicit SuiteStore(QString folder) : folder_(std::move(folder)) {}

  static QString FileName() { return QStringLiteral("vysuite.ini"); }
  QString FilePath() const;
  bool Exists() const;

  // The value under group/key; nothing when it is not set, or the store is
  // not to be read (vyioSettingsFiles::Refusal).
  std::optional<QVariant> Value(const QString& group, const QString& key) const;
  // Every key of `group` with its value, read at once: what one write left,
  // never part of one write and part of another.  Empty when the group has
  // none, or the store is not to be read.
  QVariantMap Group(const QString& group) const;
  // False when the store cannot be written, with why in `why`.
  bool SetValue(const QString& group, const QString& key, const QVariant& value, QString* why = nullptr) const;
  bool SetValueIfUnset(const QString& group, const QString& key, const QVariant& value,
                       QString* why = nullptr) const;
  // Sets each key of `values` in `group` in one write of the store: all of
  // them are stored, or none.
  bool SetValues(const QString& group, const QVariantMap& values, QString* why = nullptr) const;

 private:
  QString folder_;
};

}  // namespace vysuite
