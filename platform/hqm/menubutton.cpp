/*
 * Drops a menu from a button and reports the choice later. A click arrives in OnChildNotify, which
 * calls OnClicked; the popup doesn't wait, and the chosen action runs ChooseMenuItem, which hands
 * the command id to the call-back if one is set.
 */
#include "hqm/menubutton.h"

#include "mfc/accesskeys.h"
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
  // The menu is the connection's context and the button owns the menu, so the captured `this`
  // isn't called once the menu is gone.
  QObject::connect(action, &QAction::triggered, menu_.get(), vyGuarded(menu_.get(), [this, command] { ChooseMenuItem(command); }));
}

void hqmMenuButton::SetMenuCallback(MenuCallback callback) { callback_ = std::move(callback); }

void hqmMenuButton::ChooseMenuItem(UINT command) {
  if (callback_) callback_(command);
}

// The high word of wParam holds the notification code; other notifications answer FALSE, which
// leaves them unhandled here.
BOOL hqmMenuButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT*) {
  if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
  OnClicked();
  return TRUE;
}

QChar hqmAccessKeyOf(const QString& text) { return vyAccessKeyOf(text); }

QString hqmInsertAccessKey(const QString& text, QString& usedKeys) { return vyInsertAccessKey(text, usedKeys); }
