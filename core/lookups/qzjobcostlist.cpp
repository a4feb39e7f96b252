/*
 * Builds and swaps the grids that job-cost combos drop down, and holds what those combos share.
 * Show puts a buffered source over the set, wraps it in a grid and attaches that to the combo;
 * Refresh and the find values then work on this pair until the next Show or Detach. The combo base
 * makes its code check and list window on first use and keeps them. A code picked in the window
 * goes back into the field through qzTakePickedCode.
 */
#include "core/lookups/qzjobcostlist.h"

#include "com/bstr.h"
#include "core/fieldcoreconstants.h"
#include "core/lookups/qzjobcostprotocol.h"
#include "suite/CostrailLookups.h"
#include "suite/vyObjectFactory.h"
#include "vydm/controls.h"
#include "vydm/podatasource.h"

namespace {

// The grid deletes the source it is given (GRID_DELETE_DATABUFFER), so the pointer handed back
// through list is only borrowed and dies with the grid.
std::unique_ptr<vydmGridWnd> MakeList(CWnd* parent, vyMiddleLayerBusiness::IPersistentObjectSet* set,
                                      const qzJobCostListSpec& spec, vydmPOBufferedDataSource** list) {
  auto* source = new vydmPOBufferedDataSource(set, spec.properties, spec.rowInterface);
  source->SetAutoNewRow(false);
  auto grid = std::make_unique<vydmGridWnd>(
      parent, 0, vydmControlAttribs(0, 0, spec.width, 0, kDropDownWindowStyle),
      vydmGridAttribs(RECSELECT_GRID_STYLE | GRID_SHRINKTOFIT | GRID_DELETE_DATABUFFER), source);
  // The first column holds the code, the others share what is left.
  const int characters = spec.width / kCharacterWidth;
  const int codeWidth = characters / 3;
  for (size_t column = 0; column < spec.shown.size(); ++column) {
    const auto& [id, heading] = spec.shown[column];
    // With 30 characters and three columns the code gets 10 and the others (30 - 10) / 2 = 10
    // each. A single column takes the first branch, so the division by zero columns is never
    // reached.
    const int width = column == 0 ? codeWidth : (characters - codeWidth) / int(spec.shown.size() - 1);
    // Columns are matched by id, so the source may hold properties the grid does not show, such as
    // JobID in the list of extras.
    vydmGridColAttribs attribs(heading, kMinimumHeadingWidth, width, source->IndexForColumn(id), kEditColumnStyle);
    attribs.SetLive(true);
    grid->AddColumn(nullptr, attribs);
  }
  *list = source;
  return grid;
}

}  // namespace

qzJobCostDropDown::~qzJobCostDropDown() { Detach(); }

void qzJobCostDropDown::Show(vydmDBComboBox& combo, vyMiddleLayerBusiness::IPersistentObjectSet* set,
                             const qzJobCostListSpec& spec) {
  // The text is saved before the drop-down is replaced and put back at the end, so that a rebuild
  // does not lose what was typed.
  const QString text = combo.CtrlValue();
  combo.ReplaceDropDown(nullptr);
  auto grid = MakeList(parent_, set, spec, &list_);
  combo.ReplaceDropDown(grid.get());
  combo_ = &combo;
  // The grid before (and its list) goes once the new one is attached.
  grid_ = std::move(grid);
  combo.ImplControl()->SetDisplayColumn(spec.shown.front().first);
  combo.ImplControl()->SetAllowEntry(true);
  combo.SetText(text);
  Refresh();
}

void qzJobCostDropDown::Refresh() {
  if (grid_) grid_->Refresh();
}

void qzJobCostDropDown::Detach() {
  // The combo lets go of the grid before the grid is freed. With the pointers cleared, a second
  // call does nothing to the combo.
  if (combo_) combo_->ReplaceDropDown(nullptr);
  combo_ = nullptr;
  list_ = nullptr;
  grid_.reset();
}

void qzJobCostDropDown::SetFindValue(const QString& column, const QString& value) {
  if (list_) list_->SetFindValue(list_->IndexForColumn(column), value);
}

void qzJobCostDropDown::ClearFindValues() {
  if (list_) list_->ClearFindValues();
}

void qzTakePickedCode(vydmDBComboBox& combo, const QString& code) {
  if (code.isEmpty()) return;
  combo.SetFocus();
  combo.SetNewValue(code);
  combo.Read();
}

QString qzTrimRight(const QString& text) {
  // "A1" with two trailing blanks goes from 4 down to 2 and gives "A1"; a text of blanks alone
  // gives an empty one.
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  return text.left(end);
}

// ---- qzJobCostComboBase

qzJobCostComboBase::qzJobCostComboBase(CWnd* parent, unsigned int id, const vydmControlAttribs& attribs,
                                       vydmDEXBase* exchange, unsigned long style, unsigned int buttonId,
                                       CComPtr<vyObjectFactory::IObjectFactory>& factory)
    : qzDBSingleButtonComboBase(factory, parent, id, attribs, exchange, nullptr, style, buttonId), list_(parent) {}

// Detaches here, while the combo the list points to is still alive; the list's own destructor then
// finds nothing left to detach.
qzJobCostComboBase::~qzJobCostComboBase() { list_.Detach(); }

long qzJobCostComboBase::CreateCodeCheck(const CString& failureText) {
  if (codeCheck_) return S_OK;
  const HRESULT hr = qzJobCostProtocol::CreateObject(Factory(), Costrail::CLSID_JCCategoryCheck, codeCheck_);
  if (FAILED(hr)) qzJobCostProtocol::ShowError(failureText);
  return hr;
}

long qzJobCostComboBase::Refuse(const std::function<void()>& say) const {
  // Suppression silences only the message: the code is still refused.
  if (!SuppressValidationErrors()) say();
  return E_FAIL;
}

void qzJobCostComboBase::PickFromList(const ListCall& call, const CString& createFailure,
                                      const CString& showFailure) {
  if (!listWindow_ &&
      FAILED(qzJobCostProtocol::CreateObject(Factory(), Costrail::CLSID_JCListWindow, listWindow_))) {
    qzJobCostProtocol::ShowError(createFailure);
    return;
  }
  // Goes in holding the combo's text and comes back holding the pick. If the call leaves it alone,
  // the same text is written back.
  CComBSTR selection(CtrlValue());
  if (FAILED(call(listWindow_, &selection.m_str))) {
    qzJobCostProtocol::ShowError(showFailure);
    return;
  }
  qzTakePickedCode(*this, selection.ToQString());
}
