// qzMultiContactGrid: a list of contacts one per row, over an in-memory
// source with one "Contact" column of contact ids (such as a document's
// list of one contact type).  Each cell is a contact combo that shows the
// contact's name; the "List Contacts" button beside the grid replaces the
// rows with the contacts chosen in the address book, a distribution list
// giving its members.  A click in the grid goes to the empty row for a new
// contact.
#pragma once

#include "mfc/afxstr.h"
#include "vydm/grid.h"

#include <memory>

class qzContactComboDataSet;
class qzContactDBCombo;
class qzContactProxy;
class vydmDEXProxy;
class vyBmpButton;
class vydmDBComboBox;
class vydmStringMemDataSource;

class qzMultiContactGrid : public vydmGridWnd {
 public:
  qzMultiContactGrid(CWnd* parent, unsigned int id, const vydmControlAttribs& attribs,
                     qzContactComboDataSet& dataSet, vydmStringMemDataSource* source);
  ~qzMultiContactGrid() override;

  // The list button beside the grid (none for 0; made once).
  void CreateButtons(unsigned int listButtonId);
  vyBmpButton* ListButton() const { return listButton_.get(); }
  void OnButtonClick(int buttonId);
  // Whether the cell holds a usable contact.  The grid has no button that
  // follows it: the list button keeps its state.
  void OnButtonEnable(bool) {}
  // Makes the row of the contact the active cell (after a check found the
  // contact unknown).
  void HighlightInvalidContact(const CString& contactId);
  vydmDBComboBox* GetQZDBCombo() const;
  qzContactDBCombo& CellCombo() const { return *combo_; }

 private:
  class Events;
  // The row being edited written, then the new row's cell made active.
  int OnMouseDown();
  int OnGainFocus();
  int OnLoseFocus();
  void ValidateEditedRow();

  vydmStringMemDataSource* source_;
  // The cell's contact id, shown and typed by name through its proxy.
  std::unique_ptr<vydmDEXProxy> ids_;
  std::unique_ptr<qzContactProxy> names_;
  std::unique_ptr<qzContactDBCombo> combo_;
  unsigned int listButtonId_ = 0;
  std::unique_ptr<vyBmpButton> listButton_;
  std::unique_ptr<Events> events_;
  bool writing_ = false;
};
