/*
 * Reads tax groups through a COM list object into an in-memory row source and shows them in a
 * two-column drop-down. CreateSet fills pendingRows_, and BuildControl hands those rows to the
 * grid and keeps only a plain pointer in rows_. Validate then checks the typed text against the
 * same rows.
 */
#include "core/lookups/qztaxgroupcombo.h"

#include "com/bstr.h"
#include "core/fieldcoreconstants.h"
#include "core/lookups/qzjobcostprotocol.h"
#include "hqm/terminology.h"
#include "suite/CostrailLookups.h"
#include "suite/vyObjectFactory.h"
#include "vycommon/status.h"
#include "vydm/stringmem.h"

namespace {

constexpr int kTaxGroupListWidth = 170;
constexpr unsigned int kColumnControlId = 101;
constexpr int kIdWidth = 30;
constexpr int kNameWidth = 120;

}  // namespace

qzDBTaxGroupCombo::qzDBTaxGroupCombo(CWnd* parent, unsigned int id, const vydmControlAttribs& attribs,
                                     const vydmDEXProxy& exchange, unsigned long style,
                                     CComPtr<vyObjectFactory::IObjectFactory>& factory)
    : parent_(parent), id_(id), attributes_(attribs), exchange_(exchange), style_(style), factory_(factory) {}

qzDBTaxGroupCombo::~qzDBTaxGroupCombo() {
  // The combo was built on a pointer to the grid, so it has to go first. Resetting the grid also
  // deletes the rows, after which rows_ must not be used.
  combo_.reset();
  grid_.reset();
}

long qzDBTaxGroupCombo::CreateSet() {
  if (rows_ || pendingRows_) return S_OK;
  QList<QStringList> groups;
  CComPtr<Costrail::IJCTaxGroupList> list;
  if (factory_) (void)factory_->CreateObject(Costrail::CLSID_JCTaxGroupList, IIDOf<Costrail::IJCTaxGroupList>,
                                             reinterpret_cast<void**>(&list));
  if (list) {
    HRESULT hr = list->Load();
    // VYIO_E_BEFORE_FIRST does not count as a failure here: the code goes on to ask for the count,
    // and a count of 0 gives an empty list.
    if (FAILED(hr) && hr != VYIO_E_BEFORE_FIRST) return hr;
    long count = 0;
    if (FAILED(hr = list->get_Count(&count))) return hr;
    for (long index = 0; index < count; ++index) {
      CComBSTR id, name;
      double rate = 0;
      if (FAILED(hr = list->Item(index, &id, &rate)) || FAILED(hr = list->GroupName(index, &name))) return hr;
      groups << QStringList{id.ToQString(), name.ToQString()};
    }
  }
  // Rows are built only after every group has been read, so a failure halfway leaves nothing
  // pending and a later call reads again. With no factory or no list object the source is still
  // built, but without rows.
  pendingRows_ = std::make_unique<vydmStringMemDataSource>(0, QStringList{"GroupID", "GroupName"},
                                                           QStringList{QString(), QString()}, QString(), 0);
  for (const QStringList& group : groups) pendingRows_->AppendRow(group);
  pendingRows_->SetAutoNewRow(false);
  return S_OK;
}

vydmDBComboBox* qzDBTaxGroupCombo::BuildControl() {
  (void)CreateSet();
  if (!pendingRows_) return nullptr;
  // Ownership moves to the grid, which deletes its buffer because of GRID_DELETE_DATABUFFER. rows_
  // must be set before the columns are added, since _AddEditColumn looks up their places through
  // it.
  rows_ = pendingRows_.release();
  grid_ = std::make_unique<vydmGridWnd>(
      parent_, 0, vydmControlAttribs(0, 0, kTaxGroupListWidth, 0, kDropDownWindowStyle),
      vydmGridAttribs(RECSELECT_GRID_STYLE | GRID_SHRINKTOFIT | GRID_DELETE_DATABUFFER), rows_);
  _AddEditColumn(grid_.get(), kColumnControlId, QStringLiteral("GroupID"),
                 hqmRepTermCode(QStringLiteral("<37I>")), kIdWidth, true);
  _AddEditColumn(grid_.get(), kColumnControlId, QStringLiteral("GroupName"), QStringLiteral("Description"),
                 kNameWidth, true);
  combo_ = std::make_unique<vydmDBComboBox>(parent_, id_, attributes_, exchange_, grid_.get(), style_);
  combo_->ImplControl()->SetDisplayColumn(QStringLiteral("GroupID"));
  combo_->ImplControl()->SetAllowEntry(true);
  combo_->ImplControl()->SetAllowBlank(true);
  return combo_.get();
}

void qzDBTaxGroupCombo::_AddEditColumn(vydmGridWnd* grid, unsigned int, const CString& columnId, const CString& label,
                                       const int& width, const bool& live) {
  vydmGridColAttribs attribs(label, kMinimumHeadingWidth, width / kCharacterWidth, rows_->IndexForColumn(columnId),
                             kEditColumnStyle);
  attribs.SetLive(live);
  grid->AddColumn(nullptr, attribs);
}

bool qzDBTaxGroupCombo::Validate() {
  if (!combo_ || !rows_) return false;
  const QString text = combo_->CtrlValue();
  // A blank entry is valid, matching SetAllowBlank above.
  if (text.isEmpty()) return true;
  const int idColumn = rows_->IndexForColumn(QStringLiteral("GroupID"));
  rows_->SetFindValue(idColumn, text);
  if (rows_->FindGE()) {
    rows_->ClearFindValues();
    // FindGE may stop at a later id when the typed one is missing, so only an equal id passes.
    return rows_->ColValue(idColumn) == text;
  }
  rows_->SetFocus(-1, 0, true);
  rows_->ClearFindValues();
  return false;
}
