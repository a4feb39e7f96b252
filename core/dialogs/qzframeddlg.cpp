/*
 * Supplies what the framed dialogs share: an empty child template registered during static
 * initialization, the handle of the module that holds this code, and the button bar matching the
 * frame data.
 */
#include "core/dialogs/qzframeddlg.h"

#include "mfc/dlgtemplate.h"
#include "win/module.h"

namespace {

vyDialogTemplate FramedTemplate() {
  vyDialogTemplate dialog;
  dialog.size = QSize(235, 189);
  dialog.style = WS_CHILD;
  return dialog;
}

const vyDialogTemplates::Registration framedTemplate(kFramedDialogTemplate, FramedTemplate());

}  // namespace

HMODULE qzFieldcoreModule() {
  // The address of a static lies inside the module this code is linked into, so the lookup finds
  // that module whichever one calls.
  static const char anchor = 0;
  return GetModuleHandleFromAddress(&anchor);
}

std::unique_ptr<CPressgateBase> qzMakeTaskButtonBar(CWnd* parent, const qzCommonFramedData& data) {
  switch (data.ButtonBar()) {
    case qzCommonFramedData::BarKind::Document:
      return std::make_unique<CDocPressgate>(parent, data.FrameTitle(), data.GetHelpID());
    case qzCommonFramedData::BarKind::Empty:
      return std::make_unique<CEmptyPressgate>(parent, data.FrameTitle(), data.GetHelpID());
    case qzCommonFramedData::BarKind::Setup:
      return std::make_unique<CSetupPressgate>(parent, data.FrameTitle(), data.GetHelpID());
    case qzCommonFramedData::BarKind::Common:
      return std::make_unique<CCommonPressgate>(parent, data.FrameTitle(), data.GetHelpID());
    case qzCommonFramedData::BarKind::NoBar:
      break;
  }
  return nullptr;
}
