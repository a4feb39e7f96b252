/*
 * Builds the form that adds a company or a person to the contacts table as a new row. Initialize
 * may prefill the name before Window creates the widgets; OK runs Save, which checks the name,
 * takes a free id and writes the row. The form closes with IDOK only after a successful write, and
 * an id is kept only then.
 */
#include "suite/addressbook/ContactSetup.h"

#include "com/runtime.h"
#include "mfc/datafailure.h"
#include "suite/addressbook/ContactOrder.h"
#include "suite/jobcostdata/store.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <vector>

using vysuite::jc::Criteria;
using vysuite::jc::Row;
using vysuite::jc::TableNamed;
using vysuite::jc::TableStore;

namespace vysuite::addressbook {
namespace {

TableStore Contacts(const QString& folder) { return TableStore(folder, TableNamed(jc::kContacts)); }

// Only companies get "C-"; any other type falls to "P-".
QString IdPrefix(long type) { return type == vyAddressBook::ContactCompany ? QStringLiteral("C-") : QStringLiteral("P-"); }

// The companies a person may work for, in the order of their names, as a
// person looks for one in a list.
std::vector<Row> ActiveCompaniesByName(const QString& folder) {
  std::vector<Row> companies =
      Contacts(folder).Select({{QStringLiteral("Type"), vyioValue::FromInteger(vyAddressBook::ContactCompany)}});
  // Inactive companies stay in the table but are not offered for a new person.
  std::erase_if(companies, [](const Row& row) { return row.Flag(QStringLiteral("IsInactive")); });
  SortByName(companies);
  return companies;
}

}  // namespace

ContactSetupForm::ContactSetupForm(long type, QString caption) : type_(type), caption_(std::move(caption)) {}

ContactSetupForm::~ContactSetupForm() = default;

HRESULT ContactSetupForm::Initialize(vyComUtils::IPairCollection* values) {
  if (!values) return E_POINTER;
  CComPtr<vyComUtils::IPair> name;
  // A collection without a Name entry is accepted; nothing is prefilled then.
  if (FAILED(values->Item(CComVariant(QStringLiteral("Name")), &name)) || !name) return S_OK;
  CComVariant value;
  if (SUCCEEDED(name->get_Value(&value)) && SUCCEEDED(value.ChangeType(VT_BSTR))) name_ = QStringFromBSTR(value.bstrVal);
  return S_OK;
}

QWidget* ContactSetupForm::Window(const std::function<void(long)>& close, const QString& folder) {
  if (window_) return window_.get();
  folder_ = folder;
  window_ = std::make_unique<QWidget>();
  window_->setObjectName(QStringLiteral("ContactSetup"));
  auto* layout = new QVBoxLayout(window_.get());
  auto* fields = new QFormLayout;
  nameEdit_ = new QLineEdit(name_);
  nameEdit_->setObjectName(QStringLiteral("Name"));
  // Cuts a longer prefilled name to 60 characters as well as limiting what is typed.
  nameEdit_->setMaxLength(60);
  sortAsEdit_ = new QLineEdit;
  sortAsEdit_->setObjectName(QStringLiteral("SortAs"));
  sortAsEdit_->setMaxLength(60);
  // The hint shows the sort key that Save stores when the field is left empty; the textChanged
  // handler below keeps it in step with the name.
  sortAsEdit_->setPlaceholderText(name_.toUpper());
  fields->addRow(QStringLiteral("&Name:"), nameEdit_);
  fields->addRow(QStringLiteral("&Sort as:"), sortAsEdit_);
  if (type_ == vyAddressBook::ContactPerson) {
    company_ = new QComboBox;
    company_->setObjectName(QStringLiteral("Company"));
    // The blank first row stands for no company; it carries no data, so Save writes an empty
    // RelatedID.
    company_->addItem(QString());
    for (const Row& row : ActiveCompaniesByName(folder_))
      company_->addItem(row.Text(QStringLiteral("Name")), row.Text(QStringLiteral("ID")));
    fields->addRow(QStringLiteral("&Company:"), company_);
  }
  problem_ = new QLabel;
  problem_->setObjectName(QStringLiteral("Problem"));
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  layout->addLayout(fields);
  layout->addWidget(problem_);
  layout->addStretch(1);
  layout->addWidget(buttons);
  QObject::connect(nameEdit_, &QLineEdit::textChanged, sortAsEdit_,
                   [this](const QString& text) { sortAsEdit_->setPlaceholderText(text.trimmed().toUpper()); });
  // A failed Save keeps the window open with its message in problem_.
  QObject::connect(buttons, &QDialogButtonBox::accepted, nameEdit_, vyGuarded(nameEdit_, [this, close] {
    if (Save()) close(IDOK);
  }));
  QObject::connect(buttons, &QDialogButtonBox::rejected, nameEdit_, [close] { close(IDCANCEL); });
  return window_.get();
}

// Tries numbers from 1 and takes the first free one: with C-1, C-2 and C-4 in the table a new
// company gets C-3.
QString ContactSetupForm::NewId() const {
  const TableStore store = Contacts(folder_);
  for (int number = 1;; ++number) {
    const QString id = IdPrefix(type_) + QString::number(number);
    if (!store.Contains({{QStringLiteral("ID"), vyioValue::FromText(id)}})) return id;
  }
}

bool ContactSetupForm::Save() {
  // Trimming comes first, so a name made of spaces counts as empty.
  const QString name = nameEdit_->text().trimmed();
  if (name.isEmpty()) {
    problem_->setText(QStringLiteral("Enter the contact's name."));
    nameEdit_->setFocus();
    return false;
  }
  const QString sortAs = sortAsEdit_->text().trimmed();
  Row row;
  const QString id = NewId();
  row.SetText(QStringLiteral("ID"), id);
  row.SetText(QStringLiteral("Name"), name);
  row.SetInteger(QStringLiteral("Type"), type_);
  // The company box exists on the person form alone; for a company the pointer is null and
  // RelatedID is written empty.
  row.SetText(QStringLiteral("RelatedID"), company_ ? company_->currentData().toString() : QString());
  // An empty sort field falls back to the name in capitals: "Baker Ltd" is stored as "BAKER LTD",
  // while a typed key keeps its case.
  row.SetText(QStringLiteral("SortAs"), sortAs.isEmpty() ? name.toUpper() : sortAs);
  row.SetInteger(QStringLiteral("IsInactive"), 0);
  if (FAILED(Contacts(folder_).Write(row))) {
    problem_->setText(QStringLiteral("The contact could not be saved."));
    return false;
  }
  savedId_ = id;
  return true;
}

}  // namespace vysuite::addressbook

HRESULT CContactSetupResult::get_Saved(VARIANT_BOOL* saved) {
  // The answer is derived from the id: an empty one means that nothing was saved.
  if (!saved) return E_POINTER;
  *saved = id.isEmpty() ? VARIANT_FALSE : VARIANT_TRUE;
  return S_OK;
}

HRESULT CContactSetupResult::get_ContactID(BSTR* contactId) {
  if (!contactId) return E_POINTER;
  *contactId = SysAllocStringFromQString(id);
  return S_OK;
}
