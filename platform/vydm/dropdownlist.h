// A drop-down list of texts: the field shows one text and the list offers
// the others.  In a list-only field the user picks from the list (Down
// opens it, as Alt+Down, Alt+Up and F4 do in every field); in an editable
// one the user may also type.  The text shown need not be one of
// the list's (a field's default stays out of its list).  Over an exchange,
// the field shows the exchange's value and writes the user's pick or typing
// back to it.
#pragma once

#include "vydm/events.h"
#include "vydm/exchange.h"
#include "vydm/grid.h"

#include <QStringList>

#include <memory>

class QComboBox;

class vydmDropDownList : public CWnd {
 public:
  vydmDropDownList(CWnd* parent, UINT id, const vydmControlAttribs& attribs, bool allowTyping,
                   vydmDEXBase* dex = nullptr);

  void AddString(const QString& text);
  QStringList Items() const;
  // The width of the dropped list, in pixels.
  void SetDroppedWidth(int width);
  // The width in pixels its field needs to show each of its items whole,
  // beside its arrow.
  int ItemsWidth() const;
  // Shows a text without counting it as the user's change.
  void SetText(const QString& text);
  QString Text() const;
  // Shows the exchange's value again.
  void Read();
  // A read-only field can be neither typed in nor dropped down.
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return readOnly_; }
  bool AllowsTyping() const { return allowTyping_; }
  // Picks an item of the list as the user would; false when it is not listed.
  bool Choose(const QString& text);
  // Told (vydmCTL_EVT_CHANGED) when the user picks or types a text.
  void AddEventCallback(int kind, vydmEventCallback callback) { events_.Add(kind, std::move(callback)); }
  QComboBox* ImplWindow() const;

 private:
  void UserChanged();

  bool allowTyping_;
  vydmDEXBase* dex_;
  bool readOnly_ = false;
  bool showing_ = false;
  vydmEventCallbacks events_;
  std::unique_ptr<QObject> keys_;
};
