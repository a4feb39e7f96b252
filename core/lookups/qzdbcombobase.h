// The bases of the module's data-bound lookup combos.
//
// qzDBComboBase turns a named query of a data file and a column
// specification into a buffered source, a drop-down grid sized to the shown
// columns and a combo.  The column specification lists the query's columns,
// a colon, and the columns the grid shows ("JID,JDESC,JNUM:JDESC,JNUM"); the
// grid shows them in query order, and the query's other columns stay hidden.
// The rows are read a window at a time, so a list over many thousand rows
// opens without reading them all.
//
// qzDBSingleButtonComboBase is a combo with a 23-pixel "Find" button on its
// right, whose list is attached later by the lookup that derives from it.
#pragma once

#include "com/atlbase.h"
#include "com/ptr.h"
#include "mfc/afxstr.h"
#include "mfc/vytask.h"
#include "vycommon/datafile.h"
#include "vydm/bufferedfile.h"
#include "vydm/controls.h"

#include <functional>
#include <memory>
#include <vector>

class qzCommonControlProxy;
namespace vyObjectFactory {
struct IObjectFactory;
}

class qzDBComboBase {
 public:
  qzDBComboBase(CWnd* parent, unsigned short id, const vydmControlAttribs& attribs, vyTask& task,
                const vyioFileSpec& fileSpec, int table, const CString& columnSpec, vydmObjectManager* objects,
                const CString& queryName, int listIndex, unsigned long style, const vydmDEXProxy& exchange);
  virtual ~qzDBComboBase();
  qzDBComboBase(const qzDBComboBase&) = delete;
  qzDBComboBase& operator=(const qzDBComboBase&) = delete;

  // Builds the list and the combo (once per combo); answers the combo.
  virtual vydmDBComboBox* ConstructDBCombo();

  vydmBufferedFileDataSource* GetDataBuffer() const { return dataBuffer_; }
  vydmDBComboBox* GetQZDBCombo() const { return combo_.get(); }
  vydmGridWnd* GetDropDownGrid() const { return grid_.get(); }
  void SetReadOnly(bool readOnly);
  // The query columns the grid shows, in query order, and the list's width
  // (in the data manager's width units).
  const std::vector<vydmQueryColumn*>& ShownColumns() const { return shownColumns_; }
  int ListWidth() const { return listWidth_; }
  DWORD GridColumnStyle() const { return gridColumnStyle_; }

  // A column's width in the data manager's units: five per character, six
  // when capitalised, at least four characters with `withMinimum`.
  static int ColumnWidth(const vydmQueryColumn& column, bool withMinimum);

 protected:
  virtual vydmBufferedFileDataSource* BuildDataSource();
  virtual vydmGridWnd* BuildDropDownGrid(vyEditFormatter* formatter);
  virtual vydmDBComboBox* BuildControl();
  // A drop-down grid over the data buffer with the shown columns: with or
  // without headings, with the base's minimum width or the columns' own.
  vydmGridWnd* MakeGrid(DWORD columnStyle, bool withMinimum);
  // Takes a combo (and its grid) built by a derived class.
  void AdoptControl(std::unique_ptr<vydmGridWnd> grid, std::unique_ptr<vydmDBComboBox> combo);

  CWnd* Parent() const { return parent_; }
  unsigned short ControlId() const { return controlId_; }
  const vydmControlAttribs& Attributes() const { return attributes_; }
  const vydmDEXProxy& Exchange() const { return exchange_; }
  vyTask* Task() const { return task_; }
  vydmObjectManager* Objects() const { return objects_; }
  unsigned long ComboStyle() const { return comboStyle_; }
  // The files every source of the combo reads, each opened once for all of
  // them; they stay open while the combo lives.
  vydmFileManager* Files();

 private:
  // Outlives the sources that read through it.
  std::unique_ptr<vydmFileManager> files_;
  // The grid owns the data buffer; the combo goes before its grid.
  std::unique_ptr<vydmGridWnd> grid_;
  std::unique_ptr<vydmDBComboBox> combo_;
  vydmBufferedFileDataSource* dataBuffer_ = nullptr;
  CWnd* parent_;
  unsigned short controlId_;
  vydmControlAttribs attributes_;
  vydmDEXProxy exchange_;
  vyTask* task_;
  vyioFileSpec fileSpec_;
  int table_;
  CString columnSpec_;
  int listIndex_;
  unsigned long comboStyle_;
  vydmObjectManager* objects_;
  CString queryName_;
  std::vector<vydmQueryColumn*> shownColumns_;
  int listWidth_ = 0;
  DWORD gridColumnStyle_ = 0;
};

// The equipment lookup: "EQUIP,EDESC" of table 1 of the equipment file.
class qzDBEquipmentCombo : public qzDBComboBase {
 public:
  qzDBEquipmentCombo(CWnd* parent, unsigned short id, const vydmControlAttribs& attribs, vyTask& task,
                     vydmObjectManager* objects, int listIndex, unsigned long style, const vydmDEXProxy& exchange);
  vydmDBComboBox* ConstructDBCombo() override;
};

class qzDBSingleButtonComboBase;

// The find button: takes its own click and hands it to its combo.
class qzDBSingleButtonComboBase_ReflectorBtn : public vyBmpButton {
 public:
  explicit qzDBSingleButtonComboBase_ReflectorBtn(qzDBSingleButtonComboBase* combo) : combo_(combo) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  qzDBSingleButtonComboBase* combo_;
};

// A combo with a find button; the button calls OnButtonClick.
class qzDBSingleButtonComboBase : public vydmDBComboBox {
 public:
  using ButtonCallBack = std::function<void(int)>;

  qzDBSingleButtonComboBase(CComPtr<vyObjectFactory::IObjectFactory>& factory, CWnd* parent, unsigned int id,
                            const vydmControlAttribs& attribs, vydmDEXBase* exchange, vydmGridWnd* dropDown,
                            unsigned long style, unsigned int buttonId);
  ~qzDBSingleButtonComboBase() override;

  static int BtnWidth() { return 23; }
  virtual void OnButtonClick(int id);
  virtual void OnReadOnlyChanged(bool readOnly) { DisableFindButton(readOnly); }
  void SetOnButtonClickCallBack(const ButtonCallBack& callBack) { buttonCallBack_ = callBack; }
  void SetSuppressValidationErrors(bool suppress) { suppressValidationErrors_ = suppress; }
  bool SuppressValidationErrors() const { return suppressValidationErrors_; }
  void DisableFindButton(bool disable);
  void Show(int showCommand);
  void Move(int x, int y, int width, int height);
  // In a grid cell the find button takes the cell's right.
  void ShowInCell(QWidget* window, const QRect* cell) override;
  int ButtonsWidth(const QWidget* window) const override;
  vyBmpButton* FindButton() const { return button_.get(); }
  qzCommonControlProxy* ControlProxy() const { return controlProxy_; }

 protected:
  vyObjectFactory::IObjectFactory* Factory() const { return factory_; }

 private:
  void CreateFindButton(CWnd* parent, unsigned int buttonId);

  std::unique_ptr<qzDBSingleButtonComboBase_ReflectorBtn> button_;
  CComPtr<vyObjectFactory::IObjectFactory> factory_;
  qzCommonControlProxy* controlProxy_ = nullptr;
  bool suppressValidationErrors_ = false;
  ButtonCallBack buttonCallBack_;
};
