// qzContactDBXMLCombo: a single-contact field whose stored value is contacts
// XML holding one contact, while the user sees the contact's name.  Its
// drop-down lists the form's contacts (qzContactComboDataSet); a typed name
// becomes a contact through the list, the contact last picked, or the
// address book's resolver; the "List Contacts" button picks one in the
// address book.  TwoButtonXMLCombo is the control itself.
#pragma once

#include "core/utils/qzutils.h"
#include "mfc/afxstr.h"
#include "vydm/controls.h"
#include "vydm/exchange.h"

#include <memory>

class qzContactComboDataSet;
class vyBmpButton;
class vydmGridWnd;
class vydmStringMemDataSource;
class TwoButtonXMLCombo;

class qzContactDBXMLCombo {
 public:
  qzContactDBXMLCombo(CWnd* parent, unsigned short id, const vydmControlAttribs& attribs,
                      qzContactComboDataSet& dataSet, unsigned long style, const vydmDEXProxy& exchange);
  virtual ~qzContactDBXMLCombo();
  qzContactDBXMLCombo(const qzContactDBXMLCombo&) = delete;
  qzContactDBXMLCombo& operator=(const qzContactDBXMLCombo&) = delete;

  // Builds the list and the control (once); a list button of that id (none
  // for 0).  Answers the control.
  vydmDBComboBox* ConstructDBCombo(unsigned int listButtonId, unsigned short helpHighWord);
  vydmDBComboBox* GetQZDBCombo() const;
  TwoButtonXMLCombo* Control() const { return control_.get(); }
  vydmDataSource* DataSource() const;

  // The contact id of a shown text: "" for an empty text; the contact last
  // picked, the listed contact of that name, or what the resolver finds
  // (the text then becomes its name).  False when the text is no contact.
  bool GetID(CString& text, CString& id);
  // Remembers the contact the user picked.
  void SelectNewContact(const CString& name, const CString& id);
  int JobChanged(qzJobChangeInfo* info);
  void JobGroupIDs(CString& contactListGroupId, CString& distributionGroupId);

  static CString IDField() { return QStringLiteral("ID"); }
  static CString NameField() { return QStringLiteral("ContactName"); }

  // The name a value of the field's column shows (in a grid's cells).
  virtual CString StoredName(const CString& value) const;
  // The field's value as its own exchange holds it.
  CString StoredValue() const { return exchange_.Value(); }

 protected:
  // The row of the drop-down list that names the contact (any case); -1
  // when none does.
  int ListedRow(const CString& text) const;
  // The exchange through which the control shows the field's contact by
  // name and stores a name typed or picked (its id found by GetID).  Here
  // it turns names into the contacts XML of the field's own exchange.
  virtual vydmDEXBase* NameExchange();
  vydmDEXProxy& Exchange() { return exchange_; }

 private:
  class ShownText;
  class XmlNames;
  void FillList();

  qzContactComboDataSet& dataSet_;
  CWnd* parent_;
  unsigned short id_;
  vydmControlAttribs attribs_;
  vydmDEXProxy exchange_;
  unsigned long style_;
  std::unique_ptr<ShownText> shown_;
  std::unique_ptr<XmlNames> xmlNames_;
  vydmStringMemDataSource* list_ = nullptr;  // the grid's
  std::unique_ptr<vydmGridWnd> grid_;
  std::unique_ptr<TwoButtonXMLCombo> control_;
  CString newContactId_;
  CString newContactName_;
  int jobCallback_ = 0;
};

class TwoButtonXMLCombo : public vydmDBComboBox {
 public:
  static constexpr int BtnWidth() { return 23; }

  // `shown` carries the text the control shows; `stored` the field's
  // contact, by name (the owner's NameExchange).
  TwoButtonXMLCombo(CWnd* parent, UINT id, const vydmControlAttribs& attribs, vydmDEXBase* shown,
                    const vydmDEXProxy& stored, vydmGridWnd* dropDown, unsigned long style, unsigned int buttonId,
                    qzContactDBXMLCombo* owner);
  ~TwoButtonXMLCombo() override;

  // The field's stored value (the contacts XML of the XML combo).
  QString GetDSValueUnparsed() const { return owner_->StoredValue(); }
  // The name of the stored contact; "" when there is none.
  QString GetDSValue() const { return stored_.Value(); }
  // Shows the stored contact's name.
  void Read();
  // Stores the shown contact; true when the text did not change or was
  // stored, false when it is no contact.
  bool WriteToDS();
  void SetReadOnly(bool readOnly, bool notify = false);
  void Show(int showCommand);
  void Move(int x, int y, int width, int height);
  vyBmpButton* ListButton() const { return button_.get(); }
  // The list button: a contact picked in the address book.
  void OnButtonClick();
  // In a grid: the column of the stored value, shown by the contact's name.
  int CellColumn() const override { return vydmSourceColumnOf(&stored_); }
  void ReadCell() override { Read(); }
  // Leaving the cell stores the contact picked or typed; a name that is no
  // contact keeps the cell.
  bool LeaveCell() override { return WriteToDS(); }
  QString CellText(const QString& value) const override;
  // In a grid cell the list button takes the cell's right.
  void ShowInCell(QWidget* window, const QRect* cell) override;
  int ButtonsWidth(const QWidget* window) const override {
    return vydmDBComboBox::ButtonsWidth(window) + (button_ ? BtnWidth() : 0);
  }

 private:
  class ReflectorBtn;

  vydmDEXBase* shown_;
  vydmDEXProxy stored_;
  qzContactDBXMLCombo* owner_;
  std::unique_ptr<vyBmpButton> button_;
  bool readOnly_ = false;
};
