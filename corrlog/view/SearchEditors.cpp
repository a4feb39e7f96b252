/*
 * Turns what the user types or picks in one search column into a property name and a VARIANT for
 * the search. The driver makes the editors up front and their windows later: Select hides the
 * current editor, and the next one's Show calls CreateEditor once, after which the window is only
 * shown and hidden. Editors for typed text, dates, times and lists keep a string exchange beneath
 * the control, so Clear sets the exchange and then has the control read it. The contact editors
 * share one contact data set owned by the driver, which must outlive them. BuildColumns has to run
 * before anything else is useful.
 */
#include "corrlog/view/SearchEditors.h"

#include "business/corrlog/ICorrLogEntry.h"
#include "com/bstr.h"
#include "com/systemtime.h"
#include "core/contacts/qzaddressbook.h"
#include "core/contacts/qzcontactcombodataset.h"
#include "core/contacts/qzcontactdbcombo.h"
#include "core/lookups/qzspecsectiondbcombo.h"
#include "core/suite/qzsuitemanager.h"
#include "corrlog/view/ErrorDisplay.h"
#include "corrlog/view/SearchText.h"
#include "hqm/rcstring.h"
#include "hqm/terminology.h"
#include "hqm/sizer.h"
#include "mfc/modulestate.h"
#include "mfc/readonlylook.h"
#include "suite/dataaccess/vyPropertyTypeInfo.h"
#include "suite/dataaccess/vyStringCollection.h"
#include "suite/vyObjectFactory.h"
#include "vycommon/datetime.h"
#include "vydm/calendarcombo.h"
#include "vydm/controls.h"
#include "vydm/dropdownlist.h"
#include "vydm/pastewatch.h"
#include "vydm/stringmem.h"
#include "vydm/strformatter.h"
#include "vydm/timeformatter.h"
#include "win/module.h"

#include <QLineEdit>
#include <QTime>
#include <QWidget>

using namespace searchpanel;
using letterview::ThrowIfFailed;

namespace {

constexpr DWORD kSearchEditStyle = 0x50810084;
constexpr DWORD kSearchComboStyle = 0x50810002;
constexpr DWORD kSearchListStyle = 0x50810003;
constexpr int kEditorHeight = 12;
constexpr int kSpecSectionHeight = 16;
// The properties whose editors are lists of a custom list, in load order.
const char* const kListProperties[] = {"Status", "Urgency", "SentVia", "Type"};

// A null BSTR gives an empty string. The text is taken up to its first null character, not by the
// length the BSTR carries.
QString Text(const BSTR text) { return text ? QString::fromStdU16String(std::u16string(text)) : QString(); }

// The text editors give their value through here even when nothing is shown, whereas the date and
// time editors give a default CComVariant then.
CComVariant BstrValue(const QString& text) { return CComVariant(CComBSTR(text)); }

// A VT_DATE of a SYSTEMTIME; empty when the system cannot convert it.
CComVariant DateValue(const SYSTEMTIME& time) {
  double date = 0;
  if (!SystemTimeToVariantTime(&time, &date)) return CComVariant();
  return CComVariant::FromDate(date);
}

vyDialogTemplate ContactTemplate() {
  vyDialogTemplate dialog;
  dialog.size = QSize(516, 33);
  dialog.style = WS_CHILD;
  return dialog;
}

// Registered while the module's statics are initialised, so before any contact strip can be
// created. Its address is used as well: CSearchForContact::CreateEditor finds the module holding
// the template by it.
const vyDialogTemplates::Registration contactTemplate(kContactTemplate, ContactTemplate());

// The lines of an editor's window that take typing: the window itself, or
// the field of a combo (not those of the pop-ups that drop down from it).
QList<QLineEdit*> TypedLines(QWidget* window) {
  if (!window) return {};
  if (auto* line = qobject_cast<QLineEdit*>(window)) return {line};
  QList<QLineEdit*> lines = window->findChildren<QLineEdit*>();
  // findChildren goes down the whole tree, so it also returns lines inside pop-ups. A pop-up is a
  // top-level window of its own, so its lines report another window() than the combo does and are
  // dropped here.
  lines.removeIf([window](const QLineEdit* line) { return line->window() != window->window(); });
  return lines;
}

}  // namespace

// ---------------------------------------------------------------- defaults

HRESULT CDefaultValues::Load(vyMiddleLayer::IPropertyTypeInfoCollection* infos,
                             vyObjectFactory::IObjectFactory* factory) {
  // Emptied before the arguments are checked, so a failed call never leaves the defaults of an
  // earlier load. A failure inside the loop does leave the entries added so far; GetDefaultValue
  // therefore keeps the object only when Load succeeds.
  Clear();
  if (!infos || !factory) return E_POINTER;
  long count = 0;
  HRESULT hr = infos->get_Count(&count);
  // An empty collection is no failure: the success code is returned, the map stays empty and no
  // lookup service is created.
  if (FAILED(hr) || count < 1) return hr;
  CComPtr<vyMiddleLayer::IControlFile> controlFile;
  hr = factory->CreateObject(vyMiddleLayer::CLSID_LookupListService, IIDOf<vyMiddleLayer::IControlFile>,
                             reinterpret_cast<void**>(&controlFile));
  if (FAILED(hr)) return hr;
  if (!controlFile) return E_FAIL;
  VARIANT_BOOL opened = VARIANT_FALSE;
  hr = controlFile->Open(0, &opened);
  if (FAILED(hr)) return hr;
  CComQIPtr<vyMiddleLayer::ILookupListService> lists(controlFile.p);
  // Not returned at once, since the control file is open by now: the failed hr keeps the loop from
  // running and control still reaches Close below.
  if (!lists) hr = E_NOINTERFACE;
  for (long index = 0; SUCCEEDED(hr) && index < count; ++index) {
    CComPtr<vyMiddleLayer::IPropertyTypeInfo> info;
    hr = infos->Item(index, &info);
    short list = 0;
    if (SUCCEEDED(hr)) hr = info->get_LookupId(&list);
    // A failure also takes this continue; the loop condition then sees the failed hr and ends the
    // load. With list number 0 the property has no custom list, hr is still a success and the next
    // property follows.
    if (FAILED(hr) || list == 0) continue;
    CComBSTR text;
    CComBSTR name;
    hr = lists->GetDefaultText(list, &text);
    if (SUCCEEDED(hr)) hr = info->get_PropertyName(&name);
    if (SUCCEEDED(hr)) Add(name, text);
  }
  (void)controlFile->Close();
  // Other success codes, such as S_FALSE from the last call, are turned into S_OK.
  return FAILED(hr) ? hr : S_OK;
}

// The two vectors are parallel: entry i of one belongs to entry i of the other, so they must only
// grow and be emptied together. A property added twice is kept twice, and Find gives the first
// text.
void CDefaultValues::Add(const CComBSTR& property, const CComBSTR& text) {
  names_.push_back(property);
  texts_.push_back(text);
}

CComBSTR CDefaultValues::Find(const CComBSTR& property) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == property) return texts_[i];
  return CComBSTR();
}

void CDefaultValues::Clear() {
  names_.clear();
  texts_.clear();
}

// ---------------------------------------------------------------- editors

bool CSearchFor::Show(bool show) {
  // Hiding keeps the window and its contents, so a column chosen again shows what was left in it.
  if (!show) {
    if (window_) window_->ShowWindow(SW_HIDE);
    return false;
  }
  if (window_) {
    window_->ShowWindow(SW_SHOW);
    return false;
  }
  // When no window could be made window_ stays null, so the next Show(true) tries again instead of
  // showing nothing for good.
  window_ = CreateEditor();
  if (!window_) return false;
  // A paste cut to the length is said.
  for (QLineEdit* line : TypedLines(window_->GetSafeHwnd())) {
    // SearchLength is virtual, so each kind of editor sets its own limit: 10 characters for a
    // date, 11 for a time, 60 for a contact, and 30 where nothing else is said.
    line->setMaxLength(SearchLength());
    (void)vydmPasteWatch::Of(line);
  }
  // The major help id fills the high 16 bits and the control id the low ones: major id 2 with
  // control 207 gives 131072 + 207 = 131279. The control id must therefore fit in 16 bits.
  window_->SetWindowContextHelpId((majorHelpId_ << 16) | controlId_);
  window_->ShowWindow(SW_SHOW);
  return true;
}

void CSearchFor::Enable(bool enable) {
  // An editor whose window is not made yet ignores the call, and the state is not remembered for
  // it.
  if (!window_) return;
  window_->EnableWindow(enable);
  vyShowReadOnly(window_->GetSafeHwnd(), !enable);
}

CSearchForEditLine::CSearchForEditLine(const QString& property, UINT controlId, UINT majorHelpId, CWnd* parent,
                                       std::unique_ptr<vyEditFormatter> formatter)
    : CSearchFor(property, controlId, majorHelpId, parent), formatter_(std::move(formatter)) {}

// Defined here, where the member types are complete; the header only declares them. Members are
// destroyed in reverse order of declaration, so the edit line goes before the exchange and the
// formatter it was given pointers to.
CSearchForEditLine::~CSearchForEditLine() = default;

CWnd* CSearchForEditLine::CreateEditor() {
  edit_ = std::make_unique<vydmEditLine>(Parent(), ControlId(),
                                         vydmControlAttribs(0, 0, 0, kEditorHeight, kSearchEditStyle),
                                         vydmDEXProxy(&value_), formatter_.get());
  return edit_.get();
}

void CSearchForEditLine::Clear() {
  value_.Set(QString());
  // Before the window is made only the exchange is emptied; the edit line made later starts from
  // that.
  if (edit_) edit_->Read();
}

QString CSearchForEditLine::Shown() const { return edit_ ? edit_->GetWindowText() : QString(); }

QString CSearchForEditLine::Refusal() const { return formatter_ ? formatter_->Refusal(Shown()) : QString(); }

CSearchForText::CSearchForText(const QString& property, UINT controlId, UINT majorHelpId, CWnd* parent, int maxLength)
    : CSearchForEditLine(property, controlId, majorHelpId, parent, std::make_unique<vyStrEditFormatter>(maxLength, 0, 0)) {}

// The length is held by the formatter alone, so the limit on typing and the formatter's own cannot
// differ. The cast relies on the constructor, which always passes a vyStrEditFormatter to the
// base.
int CSearchForText::SearchLength() const { return static_cast<const vyStrEditFormatter*>(Formatter())->MaxLength(); }

CWnd* CSearchForText::CreateEditor() {
  CWnd* window = CSearchForEditLine::CreateEditor();
  // Attach needs the edit line itself, which exists only once the base's CreateEditor has run;
  // Edit() is null before that.
  static_cast<vyStrEditFormatter*>(Formatter())->Attach(*Edit());
  return window;
}

// Typed text is escaped before it becomes a search value. The list and specification section
// editors skip this and pass their text as it is shown.
CComVariant CSearchForText::GetValue() const { return BstrValue(EscapeSearchText(Shown())); }

CSearchForDate::~CSearchForDate() = default;

CWnd* CSearchForDate::CreateEditor() {
  combo_ = std::make_unique<vydmCalendarCombo>(Parent(), ControlId(),
                                               vydmControlAttribs(0, 0, 0, kEditorHeight, kSearchComboStyle), &value_);
  return combo_.get();
}

void CSearchForDate::Clear() {
  value_.Set(QString());
  if (combo_) combo_->Read();
}

QString CSearchForDate::Refusal() const { return combo_ ? combo_->InvalidReason() : QString(); }

// The day shown, from its midnight; empty when no day is shown.
CComVariant CSearchForDate::GetValue() const {
  vyDate date;
  // The order of the tests matters: SetVal must have read the trimmed text before IsNull can say
  // whether it held a day. Text that is no date ends here as an empty variant; Refusal gives the
  // reason for it.
  if (!combo_ || !date.SetVal(combo_->Text().trimmed()) || date.IsNull()) return CComVariant();
  const QDate day = date.ToQDate();
  SYSTEMTIME time;
  time.wYear = static_cast<USHORT>(day.year());
  time.wMonth = static_cast<USHORT>(day.month());
  time.wDay = static_cast<USHORT>(day.day());
  return DateValue(time);
}

CSearchForTime::CSearchForTime(const QString& property, UINT controlId, UINT majorHelpId, CWnd* parent)
    : CSearchForEditLine(property, controlId, majorHelpId, parent, std::make_unique<vyTimeEditFormatter>(0)) {}

// The time shown, with no day; empty when no time is shown.
CComVariant CSearchForTime::GetValue() const {
  // Text that cannot be read as a time comes back as an invalid QTime, and so gives the same empty
  // variant as an empty field.
  const QTime shown = vyTimeEditFormatter::ReadTime(Shown().trimmed());
  if (!shown.isValid()) return CComVariant();
  SYSTEMTIME time;
  time.wHour = static_cast<USHORT>(shown.hour());
  time.wMinute = static_cast<USHORT>(shown.minute());
  time.wSecond = static_cast<USHORT>(shown.second());
  return DateValue(time);
}

CSearchForDropdown::~CSearchForDropdown() = default;

// Has to be called before the editor is first shown: CreateEditor copies the choices and the
// default into the list once, and a later call does not change a list already made.
void CSearchForDropdown::SetChoices(vyComUtils::IStringCollection* choices, const QString& defaultText) {
  choices_ = choices;
  defaultText_ = defaultText;
}

CWnd* CSearchForDropdown::CreateEditor() {
  list_ = std::make_unique<vydmDropDownList>(
      Parent(), ControlId(), vydmControlAttribs(0, 0, 0, kEditorHeight, kSearchListStyle), false, &value_);
  long count = 0;
  if (choices_ && SUCCEEDED(choices_->get_Count(&count))) {
    for (long i = 0; i < count; ++i) {
      CComBSTR choice;
      // A choice that cannot be fetched is left out and the rest are still added.
      if (SUCCEEDED(choices_->Item(i, &choice))) list_->AddString(Text(choice));
    }
  }
  // The default goes in after the choices are added, and Read then brings it into the list. A list
  // shown for the first time thus starts on its default.
  value_.Set(defaultText_);
  list_->Read();
  return list_.get();
}

void CSearchForDropdown::Clear() {
  // With a default, Clear changes nothing at all: a choice the user picked in its place stays too.
  if (!defaultText_.isEmpty()) return;
  value_.Set(QString());
  if (list_) list_->Read();
}

CComVariant CSearchForDropdown::GetValue() const { return BstrValue(list_ ? list_->Text() : value_.Get()); }

// ---------------------------------------------------------------- contacts

CCLContactCtrl::CCLContactCtrl(vyTask& task, UINT comboId, UINT majorHelpId, CWnd* parent,
                               qzContactComboDataSet& contacts)
    : vyDialog(kContactTemplate, parent), task_(task), comboId_(comboId), majorHelpId_(majorHelpId),
      contacts_(contacts) {
  OnMessage(WM_SIZE, [this](WPARAM, LPARAM) {
    Layout();
    return 0;
  });
}

CCLContactCtrl::~CCLContactCtrl() {
  // The sizer goes first, then the combo, then the proxy the combo was built on. The members left
  // follow in reverse order of declaration, stored_ before the source_ it points into.
  sizer_.reset();
  combo_.reset();
  proxy_.reset();
}

// The strip is made, hidden, when its column is chosen: its field takes
// no keys then (FALSE), which stay in the column list for Return or Tab to
// take on to the field, as from every other column's.
BOOL CCLContactCtrl::OnInitDialog() {
  vyDialog::OnInitDialog();
  CreateControls();
  // Layout returns at once without a combo, so the controls have to be made first.
  Layout();
  return FALSE;
}

void CCLContactCtrl::CreateControls() {
  CComPtr<IDataConnection> connection;
  ThrowIfFailed(qzVYOrmoSuiteManager::GetDataConnection(connection));
  const QString column = QStringLiteral("CONTACT");
  // The contact passes through a chain: source_ holds the single CONTACT value, stored_ gives
  // access to its column 0, proxy_ wraps that for contacts, and the combo works on proxy_. Each
  // link keeps a pointer to the one before, so they are made in this order.
  source_ = std::make_unique<vydmStringMemDataSource>(1, QStringList{column}, QStringList{QString()}, column);
  source_->SetWindowSize(1);
  stored_ = std::make_unique<vydmDEXProxy>(source_.get(), 0);
  proxy_ = std::make_unique<qzContactProxy>(stored_.get());
  combo_ = std::make_unique<qzContactDBCombo>(this, static_cast<unsigned short>(comboId_),
                                              vydmControlAttribs(0, 0, 0, kEditorHeight, kSearchComboStyle), contacts_,
                                              1, vydmDEXProxy(proxy_.get()));
  (void)combo_->ConstructDBCombo(kContactListButton, static_cast<unsigned short>(majorHelpId_));
  // Combo and proxy need each other. The combo takes the proxy when it is constructed, so the
  // proxy can be told of the combo only afterwards.
  proxy_->SetContactCombo(combo_.get());
  if (vydmDBComboBox* inner = combo_->GetQZDBCombo()) inner->SetWindowContextHelpId((majorHelpId_ << 16) | comboId_);
  (void)source_->MoveToTop();
  if (CWnd* button = GetDlgItem(kContactListButton)) {
    button->GetSafeHwnd()->setToolTip(hqmRCString("Letterview").Get(104));
    // Clicked, not tabbed to: Tab (and Return) go on from the field to
    // Search Now, as from every other column's field.
    button->GetSafeHwnd()->setFocusPolicy(Qt::ClickFocus);
  }
}

void CCLContactCtrl::Layout() {
  // WM_SIZE also leads here and can arrive before OnInitDialog has made the controls.
  if (!combo_) return;
  if (!sizer_) {
    // Made a line of text high, as every editor is; the panel draws the
    // others as high as they ask to be, and the strip's middle band keeps
    // the height its field has when first laid out: so the field takes the
    // height it asks for first.
    if (vydmDBComboBox* inner = combo_->GetQZDBCombo()) {
      QWidget* field = inner->GetSafeHwnd();
      field->resize(field->width(), field->sizeHint().height());
    }
    sizer_ = std::make_unique<ccSizer>(this, ccSizer::GRAV_FILL, 0, nullptr);
    ccSizerFactory factory(this);
    // Space is taken from the right in the order of these calls: 14 dialog units for the button,
    // then a gap of 3, and the combo gets the rest. The field thus ends 17 units short of the
    // right edge. The tree is built once; later sizes only run LayoutTree again.
    factory.Control(kContactListButton, ccSizer::GRAV_RIGHT, vyDialogUnitsX(14), sizer_.get());
    new ccSizer(this, ccSizer::GRAV_RIGHT, vyDialogUnitsX(3), sizer_.get());
    factory.GravMiddle(comboId_, sizer_.get());
  }
  sizer_->LayoutTree();
}

// The combo shows the contact stored (none after Clear), in place of what
// was typed there: a name typed, not picked, is searched for as it is and
// never stored.
void CCLContactCtrl::SetContactText(const QString& text) {
  if (!proxy_ || !combo_) return;
  (void)proxy_->SetValue(text, 0, true);
  // Setting the proxy's value does not replace typed text in the control; this Read does.
  if (TwoButtonXMLCombo* control = combo_->Control()) control->Read();
}

QString CCLContactCtrl::ContactText() const {
  // Taken from the control and not from the proxy, so a name typed but not picked is included.
  vydmDBComboBox* inner = combo_ ? combo_->GetQZDBCombo() : nullptr;
  return inner ? inner->CtrlValue() : QString();
}

CSearchForContact::CSearchForContact(const QString& property, UINT controlId, UINT majorHelpId, CWnd* parent,
                                     vyTask& task, qzContactComboDataSet& contacts)
    : CSearchFor(property, controlId, majorHelpId, parent), task_(task), contacts_(contacts) {}

CSearchForContact::~CSearchForContact() = default;

CWnd* CSearchForContact::CreateEditor() {
  // Made when the user chooses the column, whatever module's resources are
  // current then: the strip's template is found in this one.
  const vyResourceSwitch resources(GetModuleHandleFromAddress(&contactTemplate));
  control_ = std::make_unique<CCLContactCtrl>(task_, ControlId(), MajorHelpId(), Parent(), contacts_);
  if (!control_->Create(kContactTemplate, Parent())) {
    // Dropped so that Clear, GetValue and IgnoreFocusChange see no control, and the next Show
    // starts afresh.
    control_.reset();
    return nullptr;
  }
  return control_.get();
}

void CSearchForContact::IgnoreFocusChange(bool ignore) {
  // The strip can exist before its combo does, so both are checked.
  if (control_ && control_->Combo())
    if (vydmDBComboBox* inner = control_->Combo()->GetQZDBCombo()) inner->SetIgnoreFocusChange(ignore);
}

void CSearchForContact::Clear() {
  if (control_) control_->SetContactText(QString());
}

CComVariant CSearchForContact::GetValue() const {
  return BstrValue(EscapeSearchText(control_ ? control_->ContactText() : QString()));
}

CSearchForSpecSection::CSearchForSpecSection(const QString& property, UINT controlId, UINT majorHelpId, CWnd* parent,
                                             vyTask& task)
    : CSearchFor(property, controlId, majorHelpId, parent), task_(task) {}

CSearchForSpecSection::~CSearchForSpecSection() = default;

CWnd* CSearchForSpecSection::CreateEditor() {
  combo_ = std::make_unique<qzSpecSectionDBCombo>(Parent(), static_cast<unsigned short>(ControlId()),
                                                  vydmControlAttribs(0, 0, 0, kSpecSectionHeight, kSearchComboStyle),
                                                  task_, &objects_, 0, 0, vydmDEXProxy(&value_));
  vydmDBComboBox* inner = combo_->ConstructDBCombo();
  if (!inner) return nullptr;
  // SetJob may have been called before there was a combo; the job kept in job_ is handed over now.
  combo_->SetJob(job_);
  // The inner combo is the editor's window, not the qzSpecSectionDBCombo around it, so showing,
  // enabling and placing act on the inner one.
  return inner;
}

CComVariant CSearchForSpecSection::GetValue() const {
  vydmDBComboBox* inner = combo_ ? combo_->GetQZDBCombo() : nullptr;
  return BstrValue(inner ? inner->CtrlValue() : QString());
}

void CSearchForSpecSection::SetJob(long job) {
  job_ = job;
  if (combo_) combo_->SetJob(job);
}

// ---------------------------------------------------------------- driver

CSearchForControl::CSearchForControl(CWnd* panel, UINT majorHelpId, vyTask& task)
    : panel_(panel), majorHelpId_(majorHelpId), task_(task) {}

// The order is needed: the contact editors in columns_ hold references to *contacts_, and
// contacts_ is declared after columns_, so default destruction would remove the data set first.
// The address book's contact set is released last, and only if BuildColumns got as far as making
// the data set.
CSearchForControl::~CSearchForControl() {
  current_ = nullptr;
  columns_.clear();
  typeInfo_.Release();
  if (contacts_) {
    contacts_.reset();
    qzAddressBookInterface::Instance()->ReleaseContactSet();
  }
}

void CSearchForControl::LoadListTypeInfo() {
  QStringList names;
  for (const char* property : kListProperties) names << QString::fromLatin1(property);
  ThrowIfFailed(typeInfo_.Initialize(names));
}

void CSearchForControl::AddEditor(const QString& label, std::unique_ptr<CSearchFor> editor) {
  // try_emplace keeps the editor already under a label; a second one for the same label is
  // destroyed when this returns.
  columns_.try_emplace(label, std::move(editor));
}

// To be run once per object: the contact editors refer to *contacts_, which another run would
// replace. A failure to get the data connection or the type information ends it before any editor
// is made.
void CSearchForControl::BuildColumns() {
  CComPtr<IDataConnection> connection;
  ThrowIfFailed(qzVYOrmoSuiteManager::GetDataConnection(connection));
  LoadListTypeInfo();
  contacts_ = std::make_unique<qzContactComboDataSet>(task_, false, 0);

  const auto text = [this](const char* property) {
    return std::make_unique<CSearchForText>(QString::fromLatin1(property), kEditorId, majorHelpId_, panel_);
  };
  const auto date = [this](const char* property) {
    return std::make_unique<CSearchForDate>(QString::fromLatin1(property), kEditorId, majorHelpId_, panel_);
  };
  const auto contact = [this](const char* property) {
    return std::make_unique<CSearchForContact>(QString::fromLatin1(property), kEditorId, majorHelpId_, panel_, task_,
                                               *contacts_);
  };
  // These labels come from the terminology at run time, so code that needs a fixed name should go
  // by the property name instead.
  const auto term = [](const char* code) { return hqmRepTermCode(QString::fromLatin1(code)); };
  AddEditor(QString(), text(""));
  AddEditor(QStringLiteral("Comments"), text("Comments"));
  AddEditor(QStringLiteral("Subject"), text("Subject"));
  AddEditor(QStringLiteral("Resolution"), text("Resolution"));
  AddEditor(QStringLiteral("File Name"), text("FileName"));
  AddEditor(QStringLiteral("Date"), date("Date"));
  AddEditor(QStringLiteral("Due By"), date("DueBy"));
  AddEditor(QStringLiteral("Completed On"), date("CompletedOn"));
  AddEditor(QStringLiteral("Time"),
            std::make_unique<CSearchForTime>(QStringLiteral("Time"), kEditorId, majorHelpId_, panel_));
  AddEditor(QStringLiteral("From"), contact("From"));
  AddEditor(QStringLiteral("To"), contact("To"));
  AddEditor(QStringLiteral("Cc"), contact("Cc"));
  AddEditor(term("<602I>"),
            std::make_unique<CSearchForSpecSection>(QStringLiteral("SpecSection"), kEditorId, majorHelpId_, panel_, task_));
  const std::pair<const char*, const char*> lists[] = {
      {"<646I>", "Status"}, {"<600I>", "Urgency"}, {"<648I>", "SentVia"}, {"<647I>", "Type"}};
  // The list editors are remembered here because their choices can be set only after the type
  // information is fetched below.
  std::vector<CSearchForDropdown*> dropdowns;
  for (const auto& [code, property] : lists) {
    auto editor = std::make_unique<CSearchForDropdown>(QString::fromLatin1(property), kEditorId, majorHelpId_, panel_);
    dropdowns.push_back(editor.get());
    AddEditor(term(code), std::move(editor));
  }

  CComPtr<vyMiddleLayer::IPropertyTypeInfoCollection> infos;
  ThrowIfFailed(typeInfo_.GetTypeInfoCollection(qzVYOrmoSuiteManager::GetFactory(), {}, &infos));
  for (CSearchForDropdown* dropdown : dropdowns) {
    CComPtr<vyMiddleLayer::IPropertyTypeInfo> info;
    ThrowIfFailed(typeInfo_.Find(dropdown->GetName(), &info));
    CComPtr<vyComUtils::IStringCollection> choices;
    ThrowIfFailed(info->get_List(&choices));
    dropdown->SetChoices(choices, GetDefaultValue(dropdown->GetName()));
  }
  Select(QString());
  // The editor of the empty label is disabled here, and CSearchForControl::Enable passes it over,
  // so it stays so.
  if (current_) current_->Enable(false);
}

QString CSearchForControl::GetDefaultValue(const QString& property) {
  // Loaded on the first request and shared by the list columns. defaults_ is set only after a
  // complete load, so a failed one throws and the next request tries again.
  if (!defaults_) {
    auto defaults = std::make_unique<CDefaultValues>();
    CComPtr<vyMiddleLayer::IPropertyTypeInfoCollection> infos;
    ThrowIfFailed(typeInfo_.GetTypeInfoCollection(qzVYOrmoSuiteManager::GetFactory(), {}, &infos));
    ThrowIfFailed(defaults->Load(infos, qzVYOrmoSuiteManager::GetFactory()));
    defaults_ = std::move(defaults);
  }
  return Text(defaults_->Find(CComBSTR(property)));
}

QStringList CSearchForControl::GetLabels() const {
  QStringList labels;
  // The map's order gives the order of the labels: the empty one first, then by character code, so
  // "Cc" comes before "Comments" and that before "Completed On".
  for (const auto& [label, editor] : columns_) labels << label;
  return labels;
}

CSearchFor* CSearchForControl::Editor(const QString& label) const {
  const auto found = columns_.find(label);
  return found == columns_.end() ? nullptr : found->second.get();
}

// Gives the property name and not the label: with "Due By" selected it returns "DueBy".
QString CSearchForControl::GetColumn() const { return current_ ? current_->GetName() : QString(); }

CComVariant CSearchForControl::GetValue() const { return current_ ? current_->GetValue() : CComVariant(); }

QString CSearchForControl::Refusal() const { return current_ ? current_->Refusal() : QString(); }

void CSearchForControl::ClearAll() {
  // Hidden editors are cleared too, as are those without a window, so no old text turns up when
  // another column is chosen.
  for (const auto& [label, editor] : columns_) editor->Clear();
}

void CSearchForControl::Select(const QString& label) {
  // current_ is tested as well because currentLabel_ starts out empty: without it, the first
  // Select of the empty label in BuildColumns would return here and make no window.
  if (current_ && label == currentLabel_) return;
  try {
    if (current_) current_->Show(false);
    // An unknown label leaves no current editor: the old one is already hidden, and GetColumn,
    // GetValue and Refusal give empty results until a known label is selected.
    current_ = Editor(label);
    currentLabel_ = label;
    // Show is true only when the window was made just now, so place_ runs once per editor; later
    // selections show the window where it is.
    if (current_ && current_->Show(true) && place_) place_(current_->GetWindow());
  } catch (const letterview::ComError& error) {
    letterview::DisplayHRError(hqmRCString("Letterview").Get(112), error.Result());
  }
}

void CSearchForControl::SetJob(long job) {
  // Every editor is told to ignore focus changes before any job is set, since the contact editors
  // share the data set filtered below and a change there concerns all of them. Focus handling
  // comes back only after the last change.
  for (const auto& [label, editor] : columns_) editor->IgnoreFocusChange(true);
  for (const auto& [label, editor] : columns_) editor->SetJob(job);
  if (contacts_) contacts_->SetJobFilter(job);
  for (const auto& [label, editor] : columns_) editor->IgnoreFocusChange(false);
}

void CSearchForControl::Enable(bool enable) {
  for (const auto& [label, editor] : columns_)
    if (!label.isEmpty()) editor->Enable(enable);
}
