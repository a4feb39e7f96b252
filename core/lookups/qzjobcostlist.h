// The drop-down of a job-cost lookup: a grid over the rows of a set of the
// job-cost layer's objects, as the job-cost and contract lookups show it.
#pragma once

#include "core/lookups/qzdbcombobase.h"
#include "vydm/grid.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class vydmPOBufferedDataSource;
namespace vyMiddleLayerBusiness {
struct IPersistentObjectSet;
}

struct qzJobCostListSpec {
  QStringList properties;                         // the list's columns, in order
  IID rowInterface;                               // the interface of its rows
  std::vector<std::pair<QString, QString>> shown; // the grid's columns: id, heading
  int width = 170;                                // the grid's width
};

class vydmDBComboBox;

// The list a job-cost combo shows: each Show builds a new list and grid over
// a set and attaches it to the combo in place of the one before.
class qzJobCostDropDown {
 public:
  explicit qzJobCostDropDown(CWnd* parent) : parent_(parent) {}
  ~qzJobCostDropDown();
  qzJobCostDropDown(const qzJobCostDropDown&) = delete;
  qzJobCostDropDown& operator=(const qzJobCostDropDown&) = delete;

  // Keeps the combo's text; typed entry stays allowed.
  void Show(vydmDBComboBox& combo, vyMiddleLayerBusiness::IPersistentObjectSet* set, const qzJobCostListSpec& spec);
  // Reads the list again (after its set's filter changed).
  void Refresh();
  void Detach();
  vydmPOBufferedDataSource* List() const { return list_; }
  // Sets a find value of the list by column id (nothing without a list).
  void SetFindValue(const QString& column, const QString& value);
  void ClearFindValues();

 private:
  CWnd* parent_;
  vydmDBComboBox* combo_ = nullptr;
  std::unique_ptr<vydmGridWnd> grid_;  // owns the list
  vydmPOBufferedDataSource* list_ = nullptr;
};

// Puts a code picked from a list window into the combo: focus, the value
// written through the combo's exchange, read back.  Nothing for no code.
void qzTakePickedCode(vydmDBComboBox& combo, const QString& code);
// Trailing blanks taken off a typed text.
QString qzTrimRight(const QString& text);

namespace Costrail {
struct IJCCategoryCheck;
struct IJCListWindow;
}  // namespace Costrail


// What the job-cost lookups share: their list, the job-cost code check
// behind Validate and the list window behind the find button.
class qzJobCostComboBase : public qzDBSingleButtonComboBase {
 public:
  using ListCall = std::function<HRESULT(Costrail::IJCListWindow*, BSTR* selection)>;

  ~qzJobCostComboBase() override;
  vydmPOBufferedDataSource* CurrentList() const { return list_.List(); }

 protected:
  qzJobCostComboBase(CWnd* parent, unsigned int id, const vydmControlAttribs& attribs, vydmDEXBase* exchange,
                     unsigned long style, unsigned int buttonId, CComPtr<vyObjectFactory::IObjectFactory>& factory);
  // The code check, made once; the failure text is shown when it cannot be.
  long CreateCodeCheck(const CString& failureText);
  Costrail::IJCCategoryCheck* CodeCheck() const { return codeCheck_; }
  // Shows a list of the list window (made once) with the combo's text and
  // takes the code picked; the texts are shown when the window cannot be
  // made or shown.
  void PickFromList(const ListCall& call, const CString& createFailure, const CString& showFailure);
  qzJobCostDropDown& List() { return list_; }
  // A code the job-cost check refused: E_FAIL, once `say` has shown why
  // (unless validation errors are suppressed, as while another field is
  // still being typed).
  long Refuse(const std::function<void()>& say) const;

 private:
  CComPtr<Costrail::IJCCategoryCheck> codeCheck_;
  CComPtr<Costrail::IJCListWindow> listWindow_;
  qzJobCostDropDown list_;
};
