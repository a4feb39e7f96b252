/*
 * Keeps the text being edited apart from the stored value. The control's base class works on a
 * shown text held in memory, and WriteToDS, also run when a grid cell is left, pushes that name
 * through the owner's NameExchange; for the XML field this asks GetID for the contact and then
 * writes the field's own exchange. Read goes the other way, from the stored value to the shown
 * text. There is no list or control until ConstructDBCombo has run. The control calls back into
 * its owner for names, job groups and picked contacts, so the owner must outlive it.
 */
#include "core/contacts/qzcontactdbxmlcombo.h"

#include "core/contacts/contactlookupsource.h"
#include "core/contacts/newcontactresolver.h"
#include "core/contacts/qzaddressbook.h"
#include "core/contacts/qzcontactcombodataset.h"
#include "core/contacts/xmldocuments.h"
#include "core/fieldcoreconstants.h"
#include "mfc/modulestate.h"
#include "win/module.h"
#include "vyprsgate/pressgate.h"
#include "vydm/grid.h"
#include "vydm/stringmem.h"

#include <QLineEdit>

namespace {

constexpr int kListBitmapKind = 1;
constexpr int kListButtonGap = 5;
constexpr int kContactListWidth = 20;

// The contacts XML of one contact; the empty document for none.
QString OneContactXml(const QString& id, const QString& name) {
  CContactsXML xml;
  xml.LoadXML({});
  if (!id.isEmpty()) xml.AddContact(id, name);
  return xml.GetXML().value_or(QString());
}

// Empty text, XML that does not load and a document without a first contact all give an empty
// name, so a caller cannot tell them apart.
QString FirstContactName(const QString& value) {
  CContactsXML xml;
  QString id, name;
  if (value.isEmpty() || !xml.LoadXML(value) || !xml.GetContact(0, &id, &name)) return {};
  return name;
}

}  // namespace

// What the control shows while the user edits it; the field's value is
// written only by WriteToDS.
class qzContactDBXMLCombo::ShownText : public vydmDEXBase {
 public:
  QString Value() const override { return text; }
  bool SetValue(const QString& value, int, bool) override {
    text = value;
    return true;
  }
  QString text;
};

// The field's contact by name over its contacts XML: a name stored is
// first turned into its contact (GetID), which keeps the field as it was
// when the name is no contact.
class qzContactDBXMLCombo::XmlNames : public vydmDEXBase {
 public:
  XmlNames(qzContactDBXMLCombo& owner, vydmDEXBase& xml) : owner_(owner), xml_(xml) {}
  QString Value() const override { return FirstContactName(xml_.Value()); }
  bool SetValue(const QString& text, int flags, bool notify) override {
    CString name = text;
    CString id;
    if (!owner_.GetID(name, id)) return false;
    return xml_.SetValue(OneContactXml(id, name), flags, notify);
  }
  vydmDataSource* Source() const override { return xml_.Source(); }
  int SourceColumn() const override { return xml_.SourceColumn(); }

 private:
  qzContactDBXMLCombo& owner_;
  vydmDEXBase& xml_;
};

qzContactDBXMLCombo::qzContactDBXMLCombo(CWnd* parent, unsigned short id, const vydmControlAttribs& attribs,
                                         qzContactComboDataSet& dataSet, unsigned long style,
                                         const vydmDEXProxy& exchange)
    : dataSet_(dataSet),
      parent_(parent),
      id_(id),
      attribs_(attribs),
      exchange_(exchange),
      style_(style),
      shown_(std::make_unique<ShownText>()) {
  // The callback holds this object's address, so the destructor has to withdraw it. It may fire
  // before ConstructDBCombo, when FillList finds no list and does nothing.
  jobCallback_ = dataSet_.SetJobFilterChangeCallback([this](qzJobChangeInfo* info) { return JobChanged(info); });
}

qzContactDBXMLCombo::~qzContactDBXMLCombo() {
  dataSet_.RemoveJobFilterChangeCallback(jobCallback_);
  control_.reset();  // before its grid
  grid_.reset();
}

vydmDBComboBox* qzContactDBXMLCombo::ConstructDBCombo(unsigned int listButtonId, unsigned short helpHighWord) {
  if (control_) return control_.get();
  auto list = std::make_unique<vydmStringMemDataSource>(0, QStringList{NameField(), IDField()},
                                                        QStringList{QString(), QString()},
                                                        QStringLiteral("ContactQuery"));
  // The grid takes the list over through release() below, so list_ is valid only as long as grid_
  // is.
  list_ = list.get();
  grid_ = std::make_unique<vydmGridWnd>(
      parent_, 0, vydmControlAttribs(0, 0, kContactListWidth, 0, kDropDownWindowStyle),
      vydmGridAttribs(RECSELECT_GRID_STYLE | GRID_SHRINKTOFIT | GRID_DELETE_DATABUFFER, STD_GRIDCOL_STYLE, 0),
      list.release());
  grid_->AddColumn(nullptr, vydmGridColAttribs(QStringLiteral("Name"), 20, 30, 0, kColumnStyle));
  FillList();
  // NameExchange is virtual and so is asked here, not in the constructor, where a derived class's
  // override would not yet be in effect. The control reads the stored name while it is being
  // built, so that exchange must already work.
  control_ = std::make_unique<TwoButtonXMLCombo>(parent_, id_, attribs_, shown_.get(), vydmDEXProxy(NameExchange()),
                                                 grid_.get(), style_, listButtonId, this);
  control_->ImplControl()->SetDisplayColumn(NameField());
  // The help id carries the help number in its high word and the button's id in its low word: 2
  // and 100 give 2 * 65536 + 100 = 131172.
  if (listButtonId != 0 && helpHighWord != 0)
    control_->SetWindowContextHelpId(static_cast<DWORD>(helpHighWord) * 65536u + listButtonId);
  return control_.get();
}

vydmDBComboBox* qzContactDBXMLCombo::GetQZDBCombo() const { return control_.get(); }

vydmDataSource* qzContactDBXMLCombo::DataSource() const { return list_; }

void qzContactDBXMLCombo::FillList() {
  if (!list_) return;
  list_->RemoveAllRows();
  const qzContactLookupSource contacts(dataSet_.ContactSet());
  for (const qzContactLookupSource::Row& row : contacts.Rows()) list_->AppendRow({row.name, row.id});
}

// Of several contacts with the same name the first row wins, so a name alone cannot reach the
// later ones.
int qzContactDBXMLCombo::ListedRow(const CString& text) const {
  if (!list_) return -1;
  const int name = list_->IndexForColumn(NameField());
  for (int row = 0; row < list_->NumRows(); ++row)
    if (list_->RowValue(row, name).compare(text, Qt::CaseInsensitive) == 0) return row;
  return -1;
}

bool qzContactDBXMLCombo::GetID(CString& text, CString& id) {
  id.clear();
  if (text.isEmpty()) return true;
  // Compared before the list is searched, because another listed contact may bear the same name
  // and its row would otherwise answer for the one picked. Unlike the list search, this match is
  // exact in case.
  if (!newContactName_.isEmpty() && text == newContactName_) {
    id = newContactId_;
    return true;
  }
  // A row of the list of that name (the one the user picked, or typed).
  if (const int row = ListedRow(text); row >= 0) {
    id = list_->RowValue(row, list_->IndexForColumn(IDField()));
    text = list_->RowValue(row, list_->IndexForColumn(NameField()));  // as the contact is named
    newContactId_.clear();
    return true;
  }
  // Reached only by a name that is neither remembered nor listed. If it is not resolved, the text
  // stays as typed and id stays empty; otherwise both the caller's text and the control take the
  // contact's name.
  NewContactResolver resolver(parent_);
  resolver.SetText(text);
  if (resolver.Resolve() != NewContactResolver::kResolved) return false;
  id = resolver.ContactId();
  text = qzAddressBookInterface::Instance()->GetName(id);
  if (control_) control_->SetText(text);
  return true;
}

void qzContactDBXMLCombo::SelectNewContact(const CString& name, const CString& id) {
  newContactName_ = name;
  newContactId_ = id;
}

int qzContactDBXMLCombo::JobChanged(qzJobChangeInfo*) {
  FillList();  // the data set lists the new job's contacts
  return 0;
}

void qzContactDBXMLCombo::JobGroupIDs(CString& contactListGroupId, CString& distributionGroupId) {
  dataSet_.JobGroupIDs(contactListGroupId, distributionGroupId);
}

CString qzContactDBXMLCombo::StoredName(const CString& value) const { return FirstContactName(value); }

vydmDEXBase* qzContactDBXMLCombo::NameExchange() {
  if (!xmlNames_) xmlNames_ = std::make_unique<XmlNames>(*this, exchange_);
  return xmlNames_.get();
}

// ---- TwoButtonXMLCombo

// The list button: its click goes to the control.
class TwoButtonXMLCombo::ReflectorBtn : public vyBmpButton {
 public:
  explicit ReflectorBtn(TwoButtonXMLCombo* owner) : vyBmpButton(1), owner_(owner) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
      return vyBmpButton::OnChildNotify(message, wParam, lParam, result);
    owner_->OnButtonClick();
    return TRUE;
  }

 private:
  TwoButtonXMLCombo* owner_;
};

TwoButtonXMLCombo::TwoButtonXMLCombo(CWnd* parent, UINT id, const vydmControlAttribs& attribs, vydmDEXBase* shown,
                                     const vydmDEXProxy& stored, vydmGridWnd* dropDown, unsigned long style,
                                     unsigned int buttonId, qzContactDBXMLCombo* owner)
    : vydmDBComboBox(parent, id, attribs, vydmDEXProxy(shown), dropDown, style),
      shown_(shown),
      stored_(stored),
      owner_(owner) {
  if (buttonId != 0) {
    // Stays in force to the end of this block, so it also covers the LoadBitmaps call below.
    const vyResourceSwitch pressGate(GetModuleHandleA(CBitmapResource::GetModuleName().toLatin1().constData()));
    const QRect combo = GetSafeHwnd()->geometry();
    // QRect::right() is the last column inside the combo, hence the + 1. A combo at x 10, y 40,
    // 200 wide and 25 high puts the button at x 209 + 1 + 5 = 215 and y 40 + (25 - 23) / 2 = 41.
    const QRect place(combo.right() + 1 + kListButtonGap, combo.top() + (combo.height() - BtnWidth()) / 2,
                      BtnWidth(), BtnWidth());
    auto button = std::make_unique<ReflectorBtn>(this);
    button->Create(QString(), kCentredBitmapButtonStyle, place, parent, buttonId);
    button->SetToolTipText(QStringLiteral("List Contacts"));
    button->EnableToolTips(TRUE);
    button->LoadBitmaps(CBitmapResource::GetBmpResourceID(kListBitmapKind), kTransparentMagenta);
    button_ = std::move(button);
  }
  Read();
}

TwoButtonXMLCombo::~TwoButtonXMLCombo() = default;

QString TwoButtonXMLCombo::CellText(const QString& value) const { return owner_->StoredName(value); }

void TwoButtonXMLCombo::Read() {
  const QString name = GetDSValue();
  // Both the box and the text behind it must match before the reload is skipped, since the user's
  // typing can change one without the other.
  if (CtrlValue() == name && shown_->Value() == name) return;
  (void)shown_->SetValue(name, 0, false);
  vydmDBComboBox::Read();
  // Loading the name is not an edit by the user, so the line edit must not count as modified
  // afterwards.
  if (Edit()) Edit()->setModified(false);
}

bool TwoButtonXMLCombo::WriteToDS() {
  const CString text = CtrlValue();
  // An untouched name is not looked up again. This keeps the stored contact when a namesake is
  // listed first, and lets a field be left whose shown text no longer resolves to a contact.
  if (text == GetDSValue()) return true;
  return stored_.SetValue(text, 0, true);
}

void TwoButtonXMLCombo::SetReadOnly(bool readOnly, bool notify) {
  if (readOnly == readOnly_) return;
  readOnly_ = readOnly;
  vydmDBComboBox::SetReadOnly(readOnly, notify);
  if (button_) button_->EnableWindow(!readOnly);
}

void TwoButtonXMLCombo::Show(int showCommand) {
  ShowWindow(showCommand);
  if (button_) button_->ShowWindow(showCommand);
}

void TwoButtonXMLCombo::Move(int x, int y, int width, int height) {
  if (button_) {
    // The button is cut out of the given width: at x 0 and width 100 it starts at 77, and the
    // combo keeps the 77 to its left.
    button_->MoveWindow(x + width - BtnWidth(), y, BtnWidth(), height);
    width -= BtnWidth();
  }
  MoveWindow(x, y, width, height);
}

void TwoButtonXMLCombo::ShowInCell(QWidget* window, const QRect* cell) {
  if (cell) {
    // The cell's coordinates belong to the parent of the given window, so the button has to become
    // a child of it before it is moved. Qt hides a widget when its parent changes, which is why
    // Show comes last.
    if (button_) button_->GetSafeHwnd()->setParent(window->parentWidget());
    Move(cell->x(), cell->y(), cell->width(), cell->height());
  }
  Show(cell ? SW_SHOW : SW_HIDE);
}

void TwoButtonXMLCombo::OnButtonClick() {
  CString contactList, distributionList;
  owner_->JobGroupIDs(contactList, distributionList);
  const CString id = qzAddressBookInterface::Instance()->SelectContact(contactList, {}, nullptr);
  if (!id.isEmpty()) {
    const CString name = qzAddressBookInterface::Instance()->GetName(id);
    // Remembered, the name stores the contact picked without another look-up.
    owner_->SelectNewContact(name, id);
    (void)stored_.SetValue(name, 0, true);
    Read();
  }
  SetFocus();
}
