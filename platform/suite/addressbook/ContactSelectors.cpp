/*
 * Runs the contact pickers: collects views, fills the list from the view on show and hands back
 * what the user chose. A view holds either a caller's object set or the number of a built-in view,
 * and both are read through the same iterator walk. The two selector classes pass their calls on
 * to a ContactPicker and differ in how many contacts can be selected and in what they return.
 * Views and prompt have to be set before the window is first asked for, because it is built once.
 */
#include "suite/addressbook/ContactSelectors.h"

#include "com/runtime.h"
#include "mfc/datafailure.h"
#include "suite/addressbook/AddressBook.h"
#include "suite/dataaccess/vyStringCollection.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace vysuite::addressbook {
namespace {

struct BuiltIn {
  long number;
  const char* caption;
  long type;
};
// All Contacts has type 0, which makes Walk drop the distribution lists; among the built-in views
// they show under their own entry.
constexpr BuiltIn kBuiltInViews[] = {{vyAddressBook::BuiltInViewAll, "All Contacts", 0},
                                     {vyAddressBook::BuiltInViewCompanies, "Companies", vyAddressBook::ContactCompany},
                                     {vyAddressBook::BuiltInViewGroup, "Distribution Lists",
                                      vyAddressBook::ContactDistributionList}};

const BuiltIn* BuiltInView(long number) {
  for (const BuiltIn& view : kBuiltInViews)
    if (view.number == number) return &view;
  return nullptr;
}

// Every contact of a view the caller made: its distribution lists too.
constexpr long kAnyKind = -1;

// The contacts of a set in its order: those of one type when a type is
// given, the persons and companies for 0.
std::vector<ContactPicker::Row> Walk(IUnknown* unknown, long type) {
  std::vector<ContactPicker::Row> rows;
  CComQIPtr<vyMiddleLayer::IPersistentObjectSet> set(unknown);
  long status = vyMiddleLayer::POS_UNDETERMINED;
  CComPtr<vyMiddleLayer::IPersistentObjectIterator> at;
  // An unusable or empty set gives an empty list and no error, so the window still opens.
  if (!set || FAILED(set->Begin(&status, &at)) || status != vyMiddleLayer::POS_FOUND) return rows;
  for (VARIANT_BOOL more = VARIANT_TRUE; more == VARIANT_TRUE;) {
    CComPtr<vyMiddleLayer::IPersistentObject> object;
    if (SUCCEEDED(at->get_Object(&object)) && object) {
      CComQIPtr<vyAddressBook::IContact> contact(object);
      CComBSTR id, name;
      long kind = 0;
      // An object that is no contact, or whose fields cannot be read, is left out and the walk
      // goes on; a failing Next ends it early.
      if (contact && SUCCEEDED(contact->get_ID(&id)) && SUCCEEDED(contact->get_Name(&name)) &&
          SUCCEEDED(contact->get_Type(&kind))) {
        const bool wanted = type == kAnyKind ||
                            (type == 0 ? kind != vyAddressBook::ContactDistributionList : kind == type);
        if (wanted) rows.push_back({id.ToQString(), name.ToQString()});
      }
    }
    if (FAILED(at->Next(&more))) break;
  }
  return rows;
}

CComPtr<IUnknown> AllContacts() {
  // CreateInstance returns an object without a reference; the CComPtr handed back takes the first
  // one and so owns it.
  CComObject<CContactContainer>* made = nullptr;
  if (FAILED(CComObject<CContactContainer>::CreateInstance(&made))) return nullptr;
  return CComPtr<IUnknown>(static_cast<vyMiddleLayer::IPersistentObjectSet*>(made));
}

}  // namespace

ContactPicker::ContactPicker(bool multiple, QString caption) : multiple_(multiple), caption_(std::move(caption)) {}

// Stands here because the header only forward-declares QWidget, and unique_ptr needs the complete
// type to delete window_.
ContactPicker::~ContactPicker() = default;

HRESULT ContactPicker::AddView(long view, BSTR caption, IUnknown* set, VARIANT_BOOL current) {
  // A null set marks a built-in view in views_, so a caller's view must bring one.
  if (!set) return E_POINTER;
  views_.push_back({view, QStringFromBSTR(caption), set});
  // The view just added is the last: the third one gets index 2.
  if (current == VARIANT_TRUE) current_ = static_cast<int>(views_.size()) - 1;
  return S_OK;
}

HRESULT ContactPicker::SetBuiltInView(long view, VARIANT_BOOL shown) {
  const BuiltIn* builtIn = BuiltInView(view);
  if (!builtIn) return E_INVALIDARG;
  // Removing first keeps a repeated show from listing the view twice; the view moves to the end
  // instead. Views with a set stay, even under the same number.
  std::erase_if(views_, [&](const View& v) { return !v.set && v.number == view; });
  if (shown == VARIANT_TRUE) views_.push_back({view, QString::fromLatin1(builtIn->caption), nullptr});
  return S_OK;
}

std::vector<ContactPicker::Row> ContactPicker::RowsOf(const View& view) const {
  if (view.set) return Walk(view.set, kAnyKind);
  const BuiltIn* builtIn = BuiltInView(view.number);
  return Walk(AllContacts(), builtIn ? builtIn->type : 0);
}

QWidget* ContactPicker::Window(const std::function<void(long)>& close, const QString& folder) {
  if (window_) return window_.get();
  folder_ = folder;
  // With no view added, or none left, All Contacts stands in so that the list has something to
  // show.
  if (views_.empty()) SetBuiltInView(vyAddressBook::BuiltInViewAll, VARIANT_TRUE);
  window_ = std::make_unique<QWidget>();
  window_->setObjectName(QStringLiteral("ContactPicker"));
  auto* layout = new QVBoxLayout(window_.get());
  auto* prompt = new QLabel(prompt_.isEmpty() ? QStringLiteral("Look in:") : prompt_);
  viewList_ = new QComboBox;
  for (const View& view : views_) viewList_->addItem(view.caption);
  contacts_ = new QListWidget;
  contacts_->setSelectionMode(multiple_ ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  layout->addWidget(prompt);
  layout->addWidget(viewList_);
  layout->addWidget(contacts_, 1);
  layout->addWidget(buttons);
  QObject::connect(viewList_, &QComboBox::currentIndexChanged, contacts_,
                   vyGuarded(contacts_, [this](int index) { ShowView(index); }));
  QObject::connect(buttons, &QDialogButtonBox::accepted, contacts_, [this, close] {
    // The selected rows of the view on show replace the earlier choice, in list order. Cancel
    // leaves chosen_ as it was.
    chosen_.clear();
    for (int row = 0; row < contacts_->count(); ++row)
      if (contacts_->item(row)->isSelected()) chosen_ << contacts_->item(row)->data(Qt::UserRole).toString();
    close(IDOK);
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, contacts_, [close] { close(IDCANCEL); });
  // With current_ at 0 the combo box already stands there and sends no signal, so ShowView is also
  // called directly to fill the list.
  viewList_->setCurrentIndex(current_);
  ShowView(current_);
  return window_.get();
}

void ContactPicker::ShowView(int index) {
  // A combo box reports -1 when it has no current item.
  if (!contacts_ || index < 0 || index >= static_cast<int>(views_.size())) return;
  contacts_->clear();
  for (const Row& row : RowsOf(views_[static_cast<size_t>(index)])) {
    auto* item = new QListWidgetItem(row.name, contacts_);
    item->setData(Qt::UserRole, row.id);
    // Selecting works only once the item is in the list, which the constructor's second argument
    // has seen to.
    item->setSelected(chosen_.contains(row.id));
  }
}

}  // namespace vysuite::addressbook

HRESULT CSingleContactSelector::AddView(long view, BSTR caption, BSTR, vyMiddleLayerBusiness::IPersistentObjectSet* set,
                                        VARIANT_BOOL current) {
  return picker_.AddView(view, caption, set, current);
}

HRESULT CSingleContactSelector::put_Prompt(BSTR prompt) {
  picker_.SetPrompt(QStringFromBSTR(prompt));
  return S_OK;
}

HRESULT CSingleContactSelector::get_SelectedObject(IDispatch** contact) {
  if (!contact) return E_POINTER;
  *contact = nullptr;
  // No choice is S_OK with a null contact, which callers must check for.
  if (picker_.Chosen().isEmpty()) return S_OK;
  CComPtr<IUnknown> all = vysuite::addressbook::AllContacts();
  CComQIPtr<vyMiddleLayer::IPersistentObjectSet> set(all);
  long status = vyMiddleLayer::POS_UNDETERMINED;
  CComPtr<vyMiddleLayer::IPersistentObject> object;
  if (!set) return E_FAIL;
  const HRESULT hr = set->FindObject(CComVariant(picker_.Chosen().front()), &status, &object);
  // hr can be a success here when the id was not found; the contact is then null.
  if (FAILED(hr) || status != vyMiddleLayer::POS_FOUND || !object) return hr;
  return object->QueryInterface(IIDOf<IDispatch>, reinterpret_cast<void**>(contact));
}

HRESULT CMultipleContactSelector::AddView(long view, BSTR caption, BSTR,
                                          vyMiddleLayerBusiness::IPersistentObjectSet* set, VARIANT_BOOL current) {
  return picker_.AddView(view, caption, set, current);
}

HRESULT CMultipleContactSelector::put_PreSelection(vyComUtils::IStringCollection* ids) {
  QStringList chosen;
  long count = 0;
  // A null collection clears the preselection; ids that cannot be read are skipped.
  if (ids && SUCCEEDED(ids->get_Count(&count)))
    for (long i = 0; i < count; ++i) {
      CComBSTR id;
      if (SUCCEEDED(ids->Item(i, &id))) chosen << id.ToQString();
    }
  picker_.SetPreSelection(chosen);
  return S_OK;
}

HRESULT CMultipleContactSelector::get_Selection(vyComUtils::IStringCollection** ids) {
  if (!ids) return E_POINTER;
  *ids = nullptr;
  CComPtr<vyComUtils::IStringCollection> chosen;
  HRESULT hr = CoCreateInstance(vyComUtils::CLSID_StringCollection, nullptr, 0x17, IIDOf<vyComUtils::IStringCollection>,
                                reinterpret_cast<void**>(&chosen));
  // Once the creation or an Add has failed, the remaining ids are passed over and *ids stays null.
  for (const QString& id : picker_.Chosen()) {
    long index = 0;
    if (SUCCEEDED(hr)) hr = chosen->Add(CComBSTR(id), &index);
  }
  if (SUCCEEDED(hr)) *ids = chosen.Detach();
  return hr;
}
