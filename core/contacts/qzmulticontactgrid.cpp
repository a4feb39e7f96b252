/*
 * Shows contacts one per row over an in-memory source whose single column holds contact ids, with
 * one combo as the cell editor. The combo reads and writes through a chain of proxies, names over
 * ids over the source, so users see names while rows keep ids. Input comes in three ways: a press
 * in the rows moves to the empty row, leaving a cell writes its contact, and the list button
 * rebuilds the rows from the address book. The press and the button both leave the active cell
 * before writing the edited row, as the typed text reaches the source only then.
 */
#include "core/contacts/qzmulticontactgrid.h"

#include "core/contacts/qzaddressbook.h"
#include "core/contacts/qzcontactdbcombo.h"
#include "core/contacts/qzmulticontacteditbox.h"
#include "mfc/datafailure.h"
#include "vydm/events.h"
#include "vydm/stringmem.h"

#include <QEvent>
#include <QTableView>
#include <set>
#include <utility>

namespace {

constexpr int kContactColumn = 0;
const QString kContactColumnId = QStringLiteral("Contact");
// The cell combo's width in pixels; the column fills the grid.
constexpr int kCellWidth = 100;

}  // namespace

// A click in the rows, and the focus coming to or leaving the grid.
class qzMultiContactGrid::Events : public vyGuardedEventFilter {
 public:
  explicit Events(qzMultiContactGrid& grid) : grid_(grid) {}

 protected:
  // The filter sits on both the view and its viewport, so a press counts only when it comes from
  // the viewport. Returning true keeps that press from the view's own handling, while focus events
  // are passed on.
  bool Filter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        if (watched != grid_.ImplWindow()->viewport()) return false;
        grid_.OnMouseDown();
        return true;
      case QEvent::FocusIn: grid_.OnGainFocus(); return false;
      case QEvent::FocusOut: grid_.OnLoseFocus(); return false;
      default: return false;
    }
  }

 private:
  qzMultiContactGrid& grid_;
};

qzMultiContactGrid::qzMultiContactGrid(CWnd* parent, unsigned int id, const vydmControlAttribs& attribs,
                                       qzContactComboDataSet& dataSet, vydmStringMemDataSource* source)
    : vydmGridWnd(parent, id, attribs, vydmGridAttribs(GRID_DISTWHITESPACE, COLS_RESIZE), source),
      source_(source),
      ids_(std::make_unique<vydmDEXProxy>(source, kContactColumn)),
      names_(std::make_unique<qzContactProxy>(ids_.get())) {
  combo_ = std::make_unique<qzContactDBCombo>(this, static_cast<unsigned short>(id),
                                              vydmControlAttribs(0, 0, kCellWidth, attribs.rect.height()), dataSet, 0,
                                              vydmDEXProxy(names_.get()));
  vydmDBComboBox* cell = combo_->ConstructDBCombo(0, 0);
  names_->SetContactCombo(combo_.get());
  // Leaving the cell stores the contact it names, or keeps the cell (once:
  // the resolver's dialog takes the focus from the cell meanwhile).
  cell->AddEventCallback(vydmCTL_EVT_VALIDATE, [this](vydmEvent*) {
    // A nested validation during the write lets the cell go, so WriteToDS is not entered a second
    // time.
    if (writing_) return 0;
    const bool wasWriting = std::exchange(writing_, true);
    const bool written = combo_->Control()->WriteToDS();
    writing_ = wasWriting;
    return written ? 0 : 1;
  });
  AddColumn(cell, vydmGridColAttribs(QString(), 0, 10, kContactColumn), false);
  combo_->SetButtonEnableCB([this](bool enable) { OnButtonEnable(enable); });
  events_ = std::make_unique<Events>(*this);
  ImplWindow()->installEventFilter(events_.get());
  ImplWindow()->viewport()->installEventFilter(events_.get());
}

qzMultiContactGrid::~qzMultiContactGrid() {
  // The filters come off here because events_ is destroyed before the base class part of the grid.
  if (QTableView* view = ImplWindow()) {
    view->removeEventFilter(events_.get());
    view->viewport()->removeEventFilter(events_.get());
  }
}

vydmDBComboBox* qzMultiContactGrid::GetQZDBCombo() const { return combo_->GetQZDBCombo(); }

void qzMultiContactGrid::CreateButtons(unsigned int listButtonId) {
  // A second call with another id keeps the first button and its id.
  if (listButtonId != 0 && !listButton_) {
    listButton_ = qzMakeListContactsButton(GetParent(), ImplWindow()->geometry(), listButtonId,
                                           [this, listButtonId] { OnButtonClick(static_cast<int>(listButtonId)); });
    listButtonId_ = listButtonId;
  }
  OnButtonEnable(false);
}

void qzMultiContactGrid::ValidateEditedRow() {
  // An untouched row is skipped, and so is a new row whose contact is still empty, so clicking
  // about adds no blank rows.
  if (source_->IsRowChanged() && !(source_->IsNewRow() && source_->NewValueAsString(kContactColumn).isEmpty()))
    (void)source_->ValidateRow();
}

void qzMultiContactGrid::OnButtonClick(int buttonId) {
  if (buttonId == 0 || static_cast<unsigned int>(buttonId) != listButtonId_) return;
  CString contactList, distributionList;
  combo_->JobGroupIDs(contactList, distributionList);
  (void)LeaveActiveCell();
  ValidateEditedRow();
  std::vector<CString> ids;
  std::set<CString> taken;
  for (int row = 0; row < source_->NumRows(); ++row) {
    // Empty and repeated ids are dropped in row order: rows A, B, A and an empty one give A, B.
    const CString id = source_->RowValue(row, kContactColumn);
    if (!id.isEmpty() && taken.insert(id).second) ids.push_back(id);
  }
  // A false answer returns before any row is removed, so the list stays as it was.
  if (!qzAddressBookInterface::Instance()->SelectContacts(ids, contactList, distributionList, nullptr)) return;
  source_->RemoveAllRows();
  source_->MoveToBottom();
  // Each id fills the new row at the bottom; validating writes it, and the move then reaches the
  // next empty row.
  for (const CString& id : qzExpandDistributionLists(ids)) {
    source_->SetNewValue(kContactColumn, id);
    source_->SetRowChanged(true);
    (void)source_->ValidateRow();
    source_->MoveToBottom();
  }
  ScrollActiveCellIntoView();
  SetFocus();
}

int qzMultiContactGrid::OnMouseDown() {
  // A cell that refuses to be left stays active, and the press does nothing more.
  if (!LeaveActiveCell()) return 0;
  ValidateEditedRow();
  if (!source_->IsNewRow()) source_->MoveToBottom();
  (void)SetActiveCell(kContactColumnId);
  return 0;
}

int qzMultiContactGrid::OnGainFocus() {
  combo_->SetOpenButtonState();
  return 0;
}

int qzMultiContactGrid::OnLoseFocus() {
  OnButtonEnable(false);
  return 0;
}

void qzMultiContactGrid::HighlightInvalidContact(const CString& contactId) {
  // Values left from an earlier search are cleared so that only the contact id is sought.
  source_->ClearFindValues();
  source_->SetFindValue(kContactColumn, contactId);
  if (source_->FindGE()) (void)SetActiveCell(kContactColumnId);
}
