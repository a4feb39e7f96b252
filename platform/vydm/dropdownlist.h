// A drop-down list of texts: the field shows one text and the list offers
// the others.  In a list-only field the user picks from the list; in an
// editable one the user may also type.  The text shown need not be one of
// the list's (a field's default stays out of its list).
#pragma once

#include "vydm/grid.h"

#include <QStringList>
#include <functional>

class QComboBox;

class vydmDropDownList : public CWnd {
 public:
  vydmDropDownList(CWnd* parent, UINT id, const vydmControlAttribs& attribs, bool allowTyping);

  void AddString(const QString& text);
  QStringList Items() const;
  // Shows a text without counting it as the user's change.
  void SetText(const QString& text);
  QString Text() const;
  // A read-only field can be neither typed in nor dropped down.
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return readOnly_; }
  bool AllowsTyping() const { return allowTyping_; }
  // Picks an item of the list as the user would; false when it is not listed.
  bool Choose(const QString& text);
  // Told when the user picks or types a text.
  void SetChangedCallback(std::function<void()> changed) { changed_ = std::move(changed); }
  QComboBox* ImplWindow() const;

 private:
  void UserChanged();

  bool allowTyping_;
  bool readOnly_ = false;
  bool showing_ = false;
  std::function<void()> changed_;
};
