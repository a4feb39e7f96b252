// qzMultiContactEditCombo: the multi-contact field as the editor of a grid
// column.  The active cell shows the field (typed names completed from the
// form's contacts, the "List Contacts" button beside it); leaving the cell
// stores the contacts, and a text that names no contact keeps the cell.
// The other cells show the stored contacts' names.
#pragma once

#include "vydm/exchange.h"
#include "vydm/grid.h"

#include <memory>

class qzContactComboDataSet;
class qzMultiContactEditBox;

class qzMultiContactEditCombo : public CWnd, public vydmDataSourceListener, public vydmGridCellControl {
 public:
  qzMultiContactEditCombo(CWnd* parent, UINT id, UINT buttonId, const vydmControlAttribs& attribs,
                          const vydmDEXProxy& exchange, int maximumLength, qzContactComboDataSet& dataSet, int = 0);
  ~qzMultiContactEditCombo() override;

  qzMultiContactEditBox& Field() const { return *field_; }
  // Stores the field's contacts; false when its text names no contact.
  bool WriteToDS();

  int CellColumn() const override { return vydmSourceColumnOf(&exchange_); }
  void ReadCell() override;
  // The names of the stored contacts, each followed by "; ".
  QString CellText(const QString& value) const override;
  void OnDataSourceChanged(vydmDataSource*, Change change) override;

 private:
  vydmDEXProxy exchange_;
  std::unique_ptr<qzMultiContactEditBox> field_;
};
