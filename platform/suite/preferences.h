// The suite's user preferences: texts and numbers per user, under a key path
// ("Corvell\LastJobUsed"), kept in the user's registry store.
#pragma once

#include <QString>
#include <optional>

namespace vysuite {

class UserPreferences {
 public:
  // The value `name` under `key`; nothing when it is not there (or is not of
  // that kind).
  static std::optional<QString> Text(const QString& key, const QString& name);
  static std::optional<long> Number(const QString& key, const QString& name);
  // False when the store cannot be written.
  static bool SetText(const QString& key, const QString& name, const QString& text);
  static bool SetNumber(const QString& key, const QString& name, long number);
  // Removes the value; true also when there was none.
  static bool Remove(const QString& key, const QString& name);
};

}  // namespace vysuite
