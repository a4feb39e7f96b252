#include "hqm/menubutton.h"

#include "mfc/datafailure.h"

#include <QAction>
#include <QMenu>

hqmMenuButton::hqmMenuButton() : vyBmpButton(0), menu_(std::make_unique<QMenu>()) {}

hqmMenuButton::~hqmMenuButton() = default;

void hqmMenuButton::OnClicked() {
  if (QWidget* button = GetSafeHwnd(); button && !menu_->isEmpty()) {
    menu_->popup(button->mapToGlobal(QPoint(0, button->height())));
  }
}

void hqmMenuButton::AddMenuItem(UINT command, const QString& text) {
  QAction* action = menu_->addAction(text);
  action->setData(command);
  QObject::connect(action, &QAction::triggered, menu_.get(), vyGuarded(menu_.get(), [this, command] { ChooseMenuItem(command); }));
}

void hqmMenuButton::SetMenuCallback(MenuCallback callback) { callback_ = std::move(callback); }

void hqmMenuButton::ChooseMenuItem(UINT command) {
  if (callback_) callback_(command);
}

BOOL hqmMenuButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT*) {
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
  OnClicked();
  return TRUE;
}

QChar hqmAccessKeyOf(const QString& text) {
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

QString hqmInsertAccessKey(const QString& text, QString& usedKeys) {
  if (!hqmAccessKeyOf(text).isNull()) return text;
  for (qsizetype at = 0; at < text.size(); ++at) {
    const QChar letter = text[at];
    if (!letter.isLetterOrNumber() || usedKeys.contains(letter, Qt::CaseInsensitive)) continue;
    usedKeys += letter.toLower();
    QString keyed = text;
    keyed.insert(at, '&');
    return keyed;
  }
  return text;
}
