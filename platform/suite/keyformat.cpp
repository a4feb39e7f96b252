/*
 * Turns stored key values into their masked display form and back. Each mask is kept in a data
 * folder's suite store under "KeyFormats" and the kind number.
 */
#include "suite/keyformat.h"

#include "suite/datafolder.h"
#include "suite/suitestore.h"

namespace vysuite {
namespace {

const QString kKeyFormats = QStringLiteral("KeyFormats");
constexpr QChar kValueCharacter = u'#';

}  // namespace

KeyFormat KeyFormat::Of(short kind) {
  const auto mask = SuiteStore(CurrentDataFolder()).Value(kKeyFormats, QString::number(kind));
  return KeyFormat(mask ? mask->toString() : QString());
}

bool KeyFormat::SetMask(const QString& folder, short kind, const QString& mask) {
  return SuiteStore(folder).SetValue(kKeyFormats, QString::number(kind), mask);
}

// With the mask "##-###", "12345" shows as "12-345". A shorter "12" stops before the hyphen, and a
// longer "1234567" keeps its surplus, giving "12-34567".
QString KeyFormat::Format(const QString& stored) const {
  QString shown;
  qsizetype next = 0;
  for (const QChar mark : mask_) {
    if (next >= stored.size()) break;
    shown += mark == kValueCharacter ? stored[next++] : mark;
  }
  return shown + stored.mid(next);
}

QString KeyFormat::Unformat(const QString& shown) const {
  QString stored;
  for (const QChar character : shown)
    if (character == kValueCharacter || !mask_.contains(character)) stored += character;
  return stored;
}

}  // namespace vysuite
