// Dialog templates: the layout of a dialog in dialog units, kept as a
// resource of the module that owns it.  A module registers its templates when
// it loads (a static vyDialogTemplates::Registration); a dialog finds its
// template through the current resource module, then the modules chained
// behind it (AfxFindResourceHandle).
#pragma once

#include "mfc/afxwin.h"

#include <QRect>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

enum class vyControlKind { PushButton, DefPushButton, CheckBox, Edit, Text, Frame, Custom };

struct vyDialogItem {
  UINT id = 0;
  vyControlKind kind = vyControlKind::Text;
  QRect place;  // dialog units
  QString text;
  DWORD style = WS_VISIBLE | WS_TABSTOP;
  QString className;  // for Custom: the registered class that makes the window
};

struct vyDialogTemplate {
  QString title;
  QSize size;  // dialog units
  DWORD style = WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  QString font = QStringLiteral("MS Sans Serif");
  int pointSize = 8;
  std::vector<vyDialogItem> items;  // in tab order
};

namespace vyDialogTemplates {

void Register(HMODULE module, UINT id, vyDialogTemplate dialog);
void Unregister(HMODULE module, UINT id);
std::optional<vyDialogTemplate> Find(HMODULE module, UINT id);

// Registers a template for the module that holds the object.
class Registration {
 public:
  Registration(UINT id, vyDialogTemplate dialog);
  ~Registration();
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

 private:
  HMODULE module_;
  UINT id_;
};

}  // namespace vyDialogTemplates

// Pixels of dialog units in the dialogs' font (4 horizontal units are the
// average character width, 8 vertical ones the character height).
QRect vyMapDialogRect(const QRect& units);
int vyDialogUnitsX(int units);
int vyDialogUnitsY(int units);

// A size in dialog units.
struct vyDialogUnit {
  int cx = 0;
  int cy = 0;
  QSize Pixels() const { return QSize(vyDialogUnitsX(cx), vyDialogUnitsY(cy)); }
};

// The resource chain: modules whose resources are searched after the current
// resource module, in the order they were added (the suite's extension
// libraries join it when they load).
void AfxAddResourceChain(HMODULE module);
void AfxRemoveResourceChain(HMODULE module);
// The first module of the chain (the current resource module first) that
// `holds` a resource; null when none does.
HMODULE AfxFindResourceHandle(const std::function<bool(HMODULE)>& holds);
// The first module of the chain that holds the dialog template of that id.
HMODULE AfxFindDialogResourceHandle(UINT id);
