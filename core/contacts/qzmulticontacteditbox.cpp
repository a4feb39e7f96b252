/*
 * Joins an edit window, a text model and a formatter into one field of several contacts, with an
 * optional button beside it. For Read the model turns the stored contacts XML into names, and
 * WriteToDS passes the model's XML back to the exchange. Keys, clicks and menu commands come in
 * through call-backs on the window, which refer to the model. The routing, menu and button
 * functions stand outside the class, so that another control with such a window and model can
 * share them.
 */
#include "core/contacts/qzmulticontacteditbox.h"

#include "core/contacts/multicontacteditimpl.h"
#include "core/contacts/multicontactformatteddata.h"
#include "core/contacts/multicontacttext.h"
#include "core/fieldcoreconstants.h"
#include "core/lookups/qzlibraryresources.h"
#include "vydm/grid.h"

#include <QLineEdit>
#include <QMenu>

namespace {

constexpr UINT kListContactsBitmap = 1;
constexpr int kFindButtonGap = 5;

// The "List Contacts" button: its click goes to its control.
class ReflectorFindBtn : public vyBmpButton {
 public:
  // The call-back is run without a test, so it must not be empty, and whatever it captures has to
  // outlive the button.
  explicit ReflectorFindBtn(std::function<void()> clicked) : vyBmpButton(1), clicked_(std::move(clicked)) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
      return vyBmpButton::OnChildNotify(message, wParam, lParam, result);
    clicked_();
    return TRUE;
  }

 private:
  std::function<void()> clicked_;
};

}  // namespace

std::unique_ptr<vyBmpButton> qzMakeListContactsButton(CWnd* parent, const QRect& beside, unsigned int id,
                                                      std::function<void()> clicked) {
  const qzLibraryResources ownResources;
  constexpr int side = qzMultiContactEditBox::BtnWidth();
  // QRect::right() is left + width - 1, hence the added 1. Beside a field at x 10, y 40, 200 wide
  // and 21 high, the button stands at x 209 + 1 + 5 = 215 and y 40 + (21 - 23) / 2 = 39.
  const QRect place(beside.right() + 1 + kFindButtonGap, beside.top() + (beside.height() - side) / 2, side, side);
  auto button = std::make_unique<ReflectorFindBtn>(std::move(clicked));
  button->Create(QString(), kCentredBitmapButtonStyle, place, parent, id);
  button->SetToolTipText(QStringLiteral("List Contacts"));
  button->EnableToolTips(TRUE);
  button->LoadBitmaps(kListContactsBitmap, kTransparentMagenta);
  return button;
}

qzMultiContactEditBox::qzMultiContactEditBox(CWnd* parent, unsigned int id, unsigned int buttonId,
                                             const vydmControlAttribs& attribs, const vydmDEXProxy& proxy,
                                             qzContactComboDataSet& dataSet, int maximumLength)
    : proxy_(proxy), dataSet_(dataSet) {
  window_ = std::make_unique<_qzMultiContactEditBoxImpl>(parent, attribs.PixelRect(parent), attribs.style | WS_TABSTOP,
                                                        0, id, nullptr);
  Build(parent, buttonId, maximumLength);
}

qzMultiContactEditBox::qzMultiContactEditBox(CWnd* parent, unsigned int id, const vydmDEXProxy& proxy,
                                             qzContactComboDataSet& dataSet, int maximumLength)
    : proxy_(proxy), dataSet_(dataSet) {
  window_ = std::make_unique<_qzMultiContactEditBoxImpl>(parent, static_cast<int>(id), nullptr);
  Build(parent, 0, maximumLength);
}

// Members are destroyed in reverse order of declaration, which would take the model away before
// the window; the explicit resets remove the button and the window first.
qzMultiContactEditBox::~qzMultiContactEditBox() {
  button_.reset();
  window_.reset();  // its call-backs reach the model
}

// Needs window_ to be set already. The model takes the window, the formatter takes the model, and
// the window then gets the formatter; the routing needs the finished model.
void qzMultiContactEditBox::Build(CWnd* parent, unsigned int buttonId, int maximumLength) {
  model_ = std::make_unique<qzMultiContactFormattedData>(maximumLength, dataSet_, window_.get());
  formatter_ = std::make_unique<qzMultiContactEditFormatter>(model_.get());
  window_->SetFormatter(formatter_.get());
  if (auto* line = qobject_cast<QLineEdit*>(window_->GetSafeHwnd()); line && maximumLength > 0)
    line->setMaxLength(maximumLength);
  (void)model_->CreateLookupSource();
  if (buttonId != 0)
    button_ = qzMakeListContactsButton(parent, window_->GetSafeHwnd()->geometry(), buttonId, [this] { OnFindBtnClick(); });
  qzRouteMultiContactEdit(*window_, *model_);
  SetReadOnly(proxy_.IsReadOnly(), false);
}

// The call-backs hold the model by reference and the target as a plain pointer, so both must last
// as long as the window can call them. A key call-back given another kind of event answers 0
// without reaching the model.
void qzRouteMultiContactKeys(_qzMultiContactEditBoxImpl& window, qzMultiContactFormattedData& model,
                             CEdit* target) {
  using Impl = _qzMultiContactEditBoxImpl;
  window.AddCallback(Impl::kKeyDown, [&model, target](vydmEvent* event) {
    auto* key = dynamic_cast<vydmEvtKey*>(event);
    return key ? model.OnKeyDown(static_cast<UINT>(key->key), key->repeat, key->flags, target) : 0;
  });
  window.AddCallback(Impl::kChar, [&model, target](vydmEvent* event) {
    auto* key = dynamic_cast<vydmEvtKey*>(event);
    return key ? model.OnChar(static_cast<UINT>(key->key), key->repeat, key->flags, target) : 0;
  });
  window.AddCallback(Impl::kLButtonDownFocused, [&model](vydmEvent*) { return model.OnLButtonDown(); });
  window.AddCallback(Impl::kLButtonUp, [&model, target](vydmEvent*) { return model.OnLButtonUp(target); });
}

void qzRouteMultiContactEdit(_qzMultiContactEditBoxImpl& window, qzMultiContactFormattedData& model) {
  qzRouteMultiContactKeys(window, model);
  window.AddCallback(_qzMultiContactEditBoxImpl::kContextMenu, [&window, &model](vydmEvent* event) {
    auto* request = dynamic_cast<vydmEvtCMenu*>(event);
    if (!request || !request->menu) return 0;
    // The position comes packed as two 16-bit halves; the cast to short restores the sign, so
    // 0xFFF6 gives -10, as on a screen left of the main one.
    const QPoint at(static_cast<short>(request->lParam & 0xFFFF), static_cast<short>((request->lParam >> 16) & 0xFFFF));
    if (QAction* chosen = request->menu->exec(at)) qzRunMultiContactMenuCommand(window, model, chosen->data().toUInt());
    return 1;
  });
}

void qzMultiContactEditBox::OnMenuCommand(unsigned int command) { qzRunMultiContactMenuCommand(*window_, *model_, command); }

void qzRunMultiContactMenuCommand(_qzMultiContactEditBoxImpl& window, qzMultiContactFormattedData& model,
                                  unsigned int command) {
  auto* line = qobject_cast<QLineEdit*>(window.GetSafeHwnd());
  switch (command) {
    case _qzMultiContactEditBoxImpl::kUndo:
      if (line) line->undo();
      break;
    case _qzMultiContactEditBoxImpl::kCut: model.Cut(); break;
    case _qzMultiContactEditBoxImpl::kCopy: model.Copy(); break;
    case _qzMultiContactEditBoxImpl::kPaste: model.Paste(); break;
    case _qzMultiContactEditBoxImpl::kDelete:
      // del() is a direct call on the line and not a key press, so the read-only state is tested
      // here.
      if (line && !line->isReadOnly()) line->del();
      break;
    case _qzMultiContactEditBoxImpl::kSelectAll:
      if (line) line->selectAll();
      break;
    case _qzMultiContactEditBoxImpl::kWhatsThis: window.OnHelp(); break;
    default: break;
  }
}

CString qzMultiContactEditBox::GetDSValue() const { return qzMultiContactText::NamesOf(proxy_.Value()); }

CString qzMultiContactEditBox::CtrlValue() const { return window_->GetWindowText(); }

void qzMultiContactEditBox::Read() {
  // Names are compared, not XML; when they match, the text and the modified flag are left alone.
  // After a new text the flag is cleared, because the field then shows the stored value and not a
  // user's edit.
  if (GetDSValue() == window_->GetWindowText()) return;
  window_->SetWindowText(model_->FromContactsXML(proxy_.Value()));
  window_->SetModify(FALSE);
}

bool qzMultiContactEditBox::WriteToDS() {
  CString xml;
  // Text that the model cannot turn into XML stops before SetValue, so nothing is stored for it.
  return model_->ToContactsXML(xml) && proxy_.SetValue(xml, 0, true);
}

void qzMultiContactEditBox::SetReadOnly(bool readOnly, bool) {
  // The window's own state is compared as well: an existing edit may be read-only while readOnly_
  // still has its initial false, and that case must not return early.
  if (readOnly == readOnly_ && window_->IsReadOnly() == readOnly) return;
  readOnly_ = readOnly;
  proxy_.SetReadOnly(readOnly);
  window_->SetReadOnly(readOnly ? TRUE : FALSE);
  if (button_) button_->EnableWindow(!readOnly);
}

void qzMultiContactEditBox::SetFieldName(const QString& name) { formatter_->SetFieldName(name); }

void qzMultiContactEditBox::OnFindBtnClick() {
  model_->SelectContacts();
  window_->SetFocus();
}
