#include "mfc/accesskeys.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

QChar vyAccessKeyOf(const QString& text) {
  for (qsizetype at = 0; at + 1 < text.size(); ++at) {
    if (text[at] != '&') continue;
    if (text[at + 1] == '&') {
      ++at;
      continue;
    }
    return text[at + 1].toLower();
  }
  return QChar();
}

QString vyInsertAccessKey(const QString& text, QString& usedKeys) {
  if (!vyAccessKeyOf(text).isNull()) return text;
  for (qsizetype at = 0; at < text.size(); ++at) {
    const QChar letter = text[at];
    if (text[at] == '&') {
      ++at;  // "&&": an ampersand shown
      continue;
    }
    if (!letter.isLetterOrNumber() || usedKeys.contains(letter, Qt::CaseInsensitive)) continue;
    usedKeys += letter.toLower();
    QString keyed = text;
    keyed.insert(at, '&');
    return keyed;
  }
  return text;
}

namespace {

// `text` without its access key's mark (an ampersand shown stays "&&").
QString WithoutAccessKey(const QString& text) {
  QString plain;
  for (qsizetype at = 0; at < text.size(); ++at) {
    if (text[at] == '&' && at + 1 < text.size() && text[at + 1] == '&') {
      plain += QStringLiteral("&&");
      ++at;
    } else if (text[at] != '&') {
      plain += text[at];
    }
  }
  return plain;
}

// The text whose underlined letter reaches `widget` by Alt: a button's, a
// box's title, the label of a field; none for other widgets.
QString KeyedText(const QWidget* widget) {
  if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
  if (const auto* box = qobject_cast<const QGroupBox*>(widget)) return box->title();
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->buddy() ? label->text() : QString();
  return {};
}

}  // namespace

void vyGiveAccessKeys(QWidget* window) {
  if (!window || window->windowType() == Qt::Popup) return;
  QList<QPushButton*> buttons;
  QList<QWidget*> others;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (widget->window() != window || !widget->isVisibleTo(window)) continue;
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      buttons << button;
    } else if (!vyAccessKeyOf(KeyedText(widget)).isNull()) {
      others << widget;
    }
  }
  // The buttons keep their own letters first, in the window's order; then
  // the labels, boxes and check boxes hold theirs.
  QString used;
  QList<QPushButton*> keyless;
  for (QPushButton* button : buttons) {
    const QChar key = vyAccessKeyOf(button->text());
    if (!key.isNull() && !used.contains(key)) {
      used += key;
    } else if (!WithoutAccessKey(button->text()).isEmpty()) {
      keyless << button;
    }
  }
  for (const QWidget* other : others) used += vyAccessKeyOf(KeyedText(other));
  for (QPushButton* button : keyless) {
    const QString keyed = vyInsertAccessKey(WithoutAccessKey(button->text()), used);
    if (keyed != button->text()) button->setText(keyed);
  }
}
