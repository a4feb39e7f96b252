#include "vydm/fldcodeformatter.h"

#include "vycommon/controlfile.h"

namespace {

constexpr QChar kKeyCharacter = u'#';

}  // namespace

vyFldCodeEditFormatter::vyFldCodeEditFormatter(short kind, short)
    : kind_(kind),
      width_(xk_width(kind)),
      capitals_(xk_capitals(kind)),
      rightJustify_(xk_right_justify(kind)),
      mask_(xk_punctuation(kind)) {}

bool vyFldCodeEditFormatter::IsPunctuation(QChar character) const {
  return character != kKeyCharacter && mask_.contains(character);
}

QString vyFldCodeEditFormatter::ApplyMask(const QString& stored) const {
  QString shown;
  qsizetype next = 0;
  for (const QChar mark : mask_) {
    if (next >= stored.size()) break;
    shown += mark == kKeyCharacter ? stored[next++] : mark;
  }
  return shown + stored.mid(next);
}

QString vyFldCodeEditFormatter::Format(const QString& stored) const {
  const QString key = stored.trimmed();
  if (key.isEmpty()) return key;
  const QString shown = ApplyMask(capitals_ ? key.toUpper() : key);
  const qsizetype shownWidth = std::max<qsizetype>(width_, mask_.size());
  return rightJustify_ ? shown.rightJustified(shownWidth, u' ') : shown;
}

QString vyFldCodeEditFormatter::Unformat(const QString& shown) const {
  QString key;
  for (const QChar character : shown.trimmed()) {
    if (!IsPunctuation(character)) key += character;
  }
  return capitals_ ? key.toUpper() : key;
}

bool vyFldCodeEditFormatter::IsValid(const QString& shown) const { return Unformat(shown).size() <= width_; }
