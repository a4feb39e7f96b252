// The tax-group lookup: the payables tax groups, read once from the suite's
// tax-group list into rows kept in memory.  Only a group's exact id stands.
#pragma once

#include "com/ptr.h"
#include "vydm/controls.h"
#include "vydm/exchange.h"
#include "vydm/grid.h"

#include <memory>

class vydmStringMemDataSource;
namespace vyObjectFactory {
struct IObjectFactory;
}

class qzDBTaxGroupCombo {
 public:
  qzDBTaxGroupCombo(CWnd* parent, unsigned int id, const vydmControlAttribs& attribs, const vydmDEXProxy& exchange,
                    unsigned long style, CComPtr<vyObjectFactory::IObjectFactory>& factory);
  ~qzDBTaxGroupCombo();
  qzDBTaxGroupCombo(const qzDBTaxGroupCombo&) = delete;
  qzDBTaxGroupCombo& operator=(const qzDBTaxGroupCombo&) = delete;

  vydmDBComboBox* BuildControl();
  // Reads the groups (once); a failure of the list builds no rows.
  long CreateSet();
  vydmDBComboBox* GetComboBox() const { return combo_.get(); }
  vydmStringMemDataSource* Rows() const { return rows_; }
  bool Validate();

 protected:
  void _AddEditColumn(vydmGridWnd* grid, unsigned int id, const CString& columnId, const CString& label,
                      const int& width, const bool& live);

 private:
  CWnd* parent_;
  unsigned int id_;
  vydmControlAttribs attributes_;
  vydmDEXProxy exchange_;
  unsigned long style_;
  CComPtr<vyObjectFactory::IObjectFactory> factory_;
  // The combo goes before its grid, which owns the rows.
  std::unique_ptr<vydmGridWnd> grid_;
  std::unique_ptr<vydmDBComboBox> combo_;
  vydmStringMemDataSource* rows_ = nullptr;
  std::unique_ptr<vydmStringMemDataSource> pendingRows_;  // read, not yet handed to a grid
};
