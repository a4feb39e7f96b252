// hqm's window pieces: the menu button, access keys of button texts, and
// the layout sizers of dialogs.
#pragma once

#include "vydm/vywin.h"

#include <functional>

class QMenu;

// A bitmap button that drops a menu when clicked; the chosen item's command
// id goes to the menu-command call-back.
class hqmMenuButton : public vyBmpButton {
 public:
  using MenuCallback = std::function<void(UINT command)>;
  hqmMenuButton();
  ~hqmMenuButton() override;

  // Drops the menu under the button (it returns at once; the choice arrives
  // through the call-back).
  virtual void OnClicked();
  void AddMenuItem(UINT command, const QString& text);
  void SetMenuCallback(MenuCallback callback);
  bool HasMenuCallback() const { return static_cast<bool>(callback_); }
  QMenu* Menu() const { return menu_.get(); }
  // Runs the item of that command as if the user chose it.
  void ChooseMenuItem(UINT command);

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  std::unique_ptr<QMenu> menu_;
  MenuCallback callback_;
};

// Puts "&" before the first letter of the text that is not among the used
// keys (compared without case), and adds that letter to them; a text with an
// "&" already, or without a free letter, stays as it is.
QString hqmInsertAccessKey(const QString& text, QString& usedKeys);
// The access key of a text ("&Save" -> 's'), or 0.
QChar hqmAccessKeyOf(const QString& text);
