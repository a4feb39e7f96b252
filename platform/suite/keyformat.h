// The display format of key fields of the suite (kind 16: job numbers, at
// most 12 characters): stored unformatted, shown with the punctuation of the
// data folder's mask ("#" one character of the value, anything else
// punctuation; no mask: shown as stored).
#pragma once

#include <QString>

namespace vysuite {

inline constexpr short kJobNumberKind = 16;
inline constexpr int kJobNumberLength = 12;

class KeyFormat {
 public:
  // The format of a kind in the process's data folder.
  static KeyFormat Of(short kind);
  // Sets a kind's mask in a data folder; false when it cannot be written.
  static bool SetMask(const QString& folder, short kind, const QString& mask);

  explicit KeyFormat(QString mask) : mask_(std::move(mask)) {}

  QString Format(const QString& stored) const;
  // The stored form: the mask's punctuation taken out.
  QString Unformat(const QString& shown) const;

 private:
  QString mask_;
};

}  // namespace vysuite
