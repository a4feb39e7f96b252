// The entry form of the correspondence log.
#include "corrlog/view/CorrLogEntryDetailsDlg.h"

#include "ccledger/scrolldialog.h"
#include "com/bstr.h"
#include "com/runtime.h"
#include "com/variant.h"
#include "core/contacts/multicontacteditimpl.h"
#include "core/contacts/qzaddressbook.h"
#include "core/contacts/qzcontactcombodataset.h"
#include "core/contacts/qzcontactdbxmlcombo.h"
#include "core/contacts/qzmulticontacteditbox.h"
#include "core/dialogs/qzconfirmationcheckdialog.h"
#include "core/dialogs/qztaskframe.h"
#include "core/dialogs/qzwindowhelpers.h"
#include "core/lookups/qzextdbcombo.h"
#include "core/lookups/qzjobtext.h"
#include "core/lookups/qzspecsectiondbcombo.h"
#include "core/suite/qzpreferredjob.h"
#include "core/suite/qzsuitemanager.h"
#include "corrlog/view/InvalidEntry.h"
#include "corrlog/view/LetterviewConstants.h"
#include "corrlog/view/Letterview_i.h"
#include "hqm/rcstring.h"
#include "hqm/reportnames.h"
#include "mfc/datafailure.h"
#include "mfc/msgbox.h"
#include "mfc/vytask.h"
#include "suite/vyMiddleLayerBusiness.h"
#include "vycommon/customlists.h"
#include "vycommon/datetime.h"
#include "vydm/calendarcombo.h"
#include "vydm/dropdownlist.h"
#include "vydm/strformatter.h"
#include "vydm/windowstate.h"
#include "win/windef.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

#include <cmath>

using namespace entryform;

namespace {

// The dialog's id sits in the high word, leaving the low word free for a control's id, as in
// kEntryFormHelpBase + kJob.
constexpr DWORD kEntryFormHelpBase = kEntryFormDialogId << 16;
constexpr int kContactsLength = 2000;
// A longer text that no list row matches is not looked up as a job number; ResolveJobId reports it
// as not found.
constexpr int kLongestJobText = 12;
// From here to kEmailNotice these are "Phrasebank" message ids. Some of them serve as minor help
// ids too, so the two uses change together.
constexpr int kJobNotFound = 1707;
constexpr int kJobRequired = 604;
constexpr int kCancelChanges = 1708;
constexpr int kSaveChanges = 1709;
constexpr int kDocumentNotice = 1711;
constexpr int kEmailNotice = 1712;
// The entry type that switches the form to its short shape, without the From, To, Cc and Subject
// fields.
constexpr int kEmailEntry = 2;

// Layout in dialog units.
constexpr int kMarginY = 8;
constexpr int kMarginX = 5;
constexpr int kRowHeight = 12;
constexpr int kSpacing = 3;
constexpr int kLabelWidth = 55;
// The right column of the bottom block has the longer labels: at least this
// wide, and wider where the font needs it.
constexpr int kRightLabelWidth = 80;
constexpr int kButtonWidth = 14;
constexpr int kSubjectHeight = 24;
// Must match what LayOut stacks here: two rows with their spacing (2 x 15), a third row (12), a
// gap of 6 and the buttons (14) make 62.
constexpr int kBottomBlock = 62;
// The left column gets the smaller share because the right one has the longer labels.
constexpr int kBottomLeftPercent = 43;
constexpr int kPushButtonWidth = 50;
constexpr int kPushButtonHeight = 14;
constexpr int kMinimumWidth = 350;
constexpr int kMinimumHeightWithContacts = 270;
constexpr int kMinimumHeightEmail = 150;

const char kWindowStateKey[] = "CCorrLogEntryDetailsDlg";

// The rectangles are empty because LayOut places the items. The job, contact, list, section and
// date fields are missing here on purpose: CreateControls makes them in code.
vyDialogTemplate EntryFormTemplate() {
  vyDialogTemplate dialog;
  dialog.title = QStringLiteral("Correspondence Log - Entry Form");
  dialog.size = QSize(kMinimumWidth, kMinimumHeightWithContacts);
  dialog.style |= WS_THICKFRAME;
  const auto label = [](UINT id, const char* text) {
    return vyDialogItem{id, vyControlKind::Text, QRect(), QString::fromUtf8(text), WS_VISIBLE, {}};
  };
  // ES_WANTRETURN lets Enter start a new line in these boxes. PreTranslateMessage has to let the
  // key through for it to work.
  const DWORD multiLine = WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN;
  dialog.items = {
      label(1064, "<16F>:"),
      label(kFromLabel, "From:"),
      label(kToLabel, "To:"),
      label(kCcLabel, "Cc:"),
      label(kSubjectLabel, "Subject:"),
      {kSubject, vyControlKind::Edit, QRect(), QString(), multiLine, {}},
      label(248, "Comments:"),
      {kComments, vyControlKind::Edit, QRect(), QString(), multiLine, {}},
      label(250, "<646F>:"),
      label(1055, "<602F>:"),
      label(253, "Due by:"),
      label(254, "<647F>:"),
      label(1051, "<600F>:"),
      label(255, "<648F>:"),
      {IDOK, vyControlKind::DefPushButton, QRect(), QStringLiteral("&OK"), WS_VISIBLE | WS_TABSTOP, {}},
      {IDCANCEL, vyControlKind::PushButton, QRect(), QStringLiteral("Cancel"), WS_VISIBLE | WS_TABSTOP, {}},
      {IDHELP, vyControlKind::PushButton, QRect(), QStringLiteral("&Help"), WS_VISIBLE | WS_TABSTOP, {}},
  };
  return dialog;
}

// Registered during static initialisation, so that the template is known under its id before a
// form is constructed.
const vyDialogTemplates::Registration entryFormTemplate(kEntryFormDialogId, EntryFormTemplate());

// The label before each field.
UINT LabelOf(UINT field) {
  // LayOut and RightLabelWidth find labels through this table, so a new field with a label needs a
  // line here.
  switch (field) {
    case kJob: return 1064;
    case kFrom: return kFromLabel;
    case kTo: return kToLabel;
    case kCc: return kCcLabel;
    case kSubject: return kSubjectLabel;
    case kComments: return 248;
    case kStatus: return 250;
    case kSpecSection: return 1055;
    case kDueBy: return 253;
    case kType: return 254;
    case kUrgency: return 1051;
    case kSentVia: return 255;
    default: return 0;
  }
}

// A DATE counts days from 30 December 1899: 1 January 2024 gives 45292. A null date gives 0, which
// DateText turns back into an empty field.
DATE DateValue(const vyDate& date) {
  if (date.IsNull()) return 0;
  return static_cast<DATE>(QDate(1899, 12, 30).daysTo(date.ToQDate()));
}

QString DateText(const VARIANT& value) {
  CComVariant date;
  if (FAILED(date.ChangeType(VT_R8, &value))) return {};
  // The fraction is the time of day and is dropped: 45292.75 is shown as 1 January 2024.
  const double day = std::floor(date.dblVal);
  // Day 0 stands for "no date", the counterpart of DateValue's 0 for a null date.
  if (day == 0) return {};
  const QDate calendar = QDate(1899, 12, 30).addDays(static_cast<qint64>(day));
  return vyDate(calendar.month(), calendar.day(), calendar.year()).Format();
}

QString TextOf(const VARIANT& value) {
  CComVariant text;
  // Empty, null and unconvertible values all read as an empty text, so callers need not tell them
  // apart.
  if (value.vt == VT_EMPTY || value.vt == VT_NULL || FAILED(text.ChangeType(VT_BSTR, &value))) return {};
  return QString::fromStdU16String(text.bstrVal ? std::u16string(text.bstrVal) : std::u16string());
}

// Fields can be made of several widgets, so a child's focus counts as the field's. A null on
// either side is never a match.
bool Contains(QWidget* area, QWidget* widget) { return area && widget && (area == widget || area->isAncestorOf(widget)); }

QString PhrasebankText(UINT id, const QString& replacement = hqmReplacementNotSet()) {
  return hqmRCString("Phrasebank").Get(id, replacement);
}

QString LetterviewText(UINT id, const QString& replacement = hqmReplacementNotSet()) {
  return hqmRCString("Letterview").Get(id, replacement);
}

QWidget* WidgetOf(CWnd* window) { return window ? window->GetSafeHwnd() : nullptr; }

// A field's name as its label shows it, without the colon.
QString FieldName(CWnd* label) {
  // "&To:" becomes "To". A missing label gives an empty name.
  QString text = label ? label->GetWindowText() : QString();
  text.remove(QLatin1Char('&'));
  if (text.endsWith(QLatin1Char(':'))) text.chop(1);
  return text.trimmed();
}

}  // namespace

CCorrLogEntryDetailsDlg::CCorrLogEntryDetailsDlg(ICorrLogEntry* entry, CWnd* parent, vyTask& task, bool viewOnly)
    : vyDialog(kEntryFormDialogId, parent), entry_(entry), parentWindow_(parent), task_(task), viewOnly_(viewOnly) {
  m_nIDHelp = kEntryFormDialogId;
  OnCommandId(IDHELP, [this] { vyHelp(this, kEntryFormDialogId).OnHelp(); });
  // A size message may come before the controls are made; LayOut returns at once in that case.
  OnMessage(WM_SIZE, [this](WPARAM, LPARAM) {
    LayOut();
    return 0;
  });
  // Closing the window is not the same as Cancel: with changes present, OnClose also offers to
  // save them.
  OnMessage(WM_CLOSE, [this](WPARAM, LPARAM) {
    OnClose();
    return 0;
  });
  // The state is saved while the window still has its geometry. A minimised window is left out, so
  // its reduced size does not replace the stored one.
  OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
    if (windowState_ && !IsIconic()) windowState_->Save();
    return 0;
  });
  // Setting the flag at each loss of focus allows one message for that move; the result handler
  // below clears it once it has shown one.
  OnMessage(vyWM_CHILDKILLFOCUS, [this](WPARAM wParam, LPARAM lParam) {
    showValidationMessage_ = true;
    return validator_.OnChildKillFocus(this, true, wParam, lParam);
  });
  // Takes a result for control 0 that carries a reason, and returns 1 when it has shown it.
  // Further reasons within the same focus change are passed over.
  OnMessage(vyWM_VALIDATIONRESULT, [this](WPARAM control, LPARAM lParam) -> LRESULT {
    const auto* reason = reinterpret_cast<const QString*>(lParam);
    if (control != 0 || !reason || reason->isEmpty() || !showValidationMessage_) return 0;
    letterview::ShowInvalidEntry(GetSafeHwnd(), *reason);
    showValidationMessage_ = false;
    return 1;
  });
}

CCorrLogEntryDetailsDlg::~CCorrLogEntryDetailsDlg() {
  // The focus watch goes first: destroying controls can move the focus, and OnFocusChanged would
  // then run on a form that is half gone. The field records follow, as their functions use the
  // controls, and contacts_ outlives the From, To and Cc fields built on it.
  QObject::disconnect(focusWatch_);
  fields_.clear();
  job_.reset();
  from_.reset();
  to_.reset();
  cc_.reset();
  section_.reset();
  dueBy_.reset();
  lists_.clear();
  windowState_.reset();
  contacts_.reset();
  qzAddressBookInterface::Instance()->ReleaseContactSet();
}

BOOL CCorrLogEntryDetailsDlg::OnInitDialog() {
  vyDialog::OnInitDialog();
  LONG type = 0;
  // The type has to be known before CreateControls, which makes different fields for an e-mail
  // entry. Without an entry it stays 0 and the full form is shown.
  if (entry_) (void)entry_->get_EntryType(&type);
  emailMode_ = type == kEmailEntry;
  if (HICON icon = AppIcon(true)) SendMessage(WM_SETICON, ICON_SMALL, AsLParam(icon));
  // Both shapes share one template, so the items the e-mail form does not use are hidden here.
  if (emailMode_) {
    for (const UINT id : {kFromLabel, kCcLabel, kToLabel, kSubjectLabel, kSubject}) GetDlgItem(id)->ShowWindow(SW_HIDE);
  }
  CreateControls();
  // The two shapes differ in height and save their state under different keys: the full form adds
  // "WContacts" to the name.
  windowState_ = std::make_unique<vyPersistWindowState>(
      this, QString::fromLatin1(kWindowStateKey) + (emailMode_ ? QString() : QStringLiteral("WContacts")));
  // The descriptions are replaced before LayOut runs, because RightLabelWidth measures the labels'
  // final texts.
  ccReplaceCustomDescriptions(this);
  FillLists();
  const int minimumHeight = emailMode_ ? kMinimumHeightEmail : kMinimumHeightWithContacts;
  Dialog()->setMinimumSize(vyDialogUnitsX(kMinimumWidth), vyDialogUnitsY(minimumHeight));
  // The form starts at its smallest size, which remains when there is no saved state to restore.
  Dialog()->resize(Dialog()->minimumSize());
  (void)windowState_->Restore();
  LayOut();
  SetTabOrder();
  (void)LoadEntry(true, true);
  // Connected after LoadEntry, so that filling the form cannot be taken for the user leaving a
  // field.
  focusWatch_ = QObject::connect(qApp, &QApplication::focusChanged, Dialog(),
                                 vyGuarded(Dialog(), [this](QWidget* old, QWidget* now) { OnFocusChanged(old, now); }));
  if (job_) job_->GetDBCombo()->GetQZDBCombo()->SetFocus();
  // FALSE tells the dialog code that the focus is already set; TRUE would let it move to the first
  // control.
  return FALSE;
}

void CCorrLogEntryDetailsDlg::CreateControls() {
  CreateJobField();
  if (!emailMode_) {
    LONG job = 0;
    if (entry_) (void)entry_->get_JobID(&job);
    // The contact set needs a job at construction. It is chosen by the same rule as in LoadJob:
    // the entry's job, or the preferred one when the entry has none and prefill is on.
    if (job == 0 && qzPreferredJob::Instance()->UsePrefill()) job = qzPreferredJob::Instance()->JobIndex();
    contacts_ = std::make_unique<qzContactComboDataSet>(task_, false, job);
    // A throw can leave from_, to_ or cc_ null, which is why layout, loading and locking test them
    // before use.
    try {
      CreateContactFields();
    } catch (...) {
      // The other fields are still made when the address book fails.
    }
  }
  CreateFreeFields();
}

void CCorrLogEntryDetailsDlg::CreateJobField() {
  job_ = std::make_unique<qzExtJobDBCombo>(this, true, false, kJob, vydmControlAttribs(), task_, &objects_, 0,
                                           vydmDEXProxy(&jobValue_), false, false);
  CComPtr<IDataConnection> connection;
  (void)qzVYOrmoSuiteManager::GetDataConnection(connection);
  job_->SetDataConnection(connection);
  job_->CreateControls();
  qzJobDBCombo* combo = job_->GetDBCombo();
  // An empty job may be left in the field while the user works elsewhere; OnOK is the place that
  // refuses it.
  combo->SetRequired(false);
  combo->SetAllowQuickAdd(false);
  if (qzListButton* list = job_->GetListButton()) list->SetToolTipText(LetterviewText(103));
  job_->SetWindowContextHelpId(kEntryFormHelpBase + kJob);
  // A field record holds the id, the widget that owns the focus, a function for the shown text,
  // one that writes it to the entry, and the text last in step with the entry. That last one
  // starts empty and is filled at the end of LoadEntry.
  fields_.push_back({kJob, WidgetOf(job_.get()), [this] { return job_->GetDBCombo()->GetQZDBCombo()->CtrlValue(); },
                     [this] {
                       // This commit cannot fail. A job that is not acceptable has to be stopped
                       // by ValidateJob before it gets here.
                       OnJobChanged();
                       return S_OK;
                     },
                     {}});
}

void CCorrLogEntryDetailsDlg::CreateContactFields() {
  from_ = std::make_unique<qzContactDBXMLCombo>(this, kFrom, vydmControlAttribs(), *contacts_, 0,
                                                vydmDEXProxy(&fromValue_));
  (void)from_->ConstructDBCombo(kFromButton, kEntryFormDialogId);
  fields_.push_back({kFrom, WidgetOf(from_->Control()), [this] { return from_->Control()->CtrlValue(); },
                     [this] {
                       // Two steps: the control writes its value into fromValue_, which is then
                       // put into the entry. When the first step fails the commit stops, or an
                       // older value would be written. To and Cc work the same way.
                       if (!from_->Control()->WriteToDS()) return E_INVALIDARG;
                       return entry_->put_From(CComBSTR(fromValue_.Get()));
                     },
                     {}});
  to_ = std::make_unique<qzMultiContactEditBox>(this, kTo, kToButton, vydmControlAttribs(), vydmDEXProxy(&toValue_),
                                                *contacts_, kContactsLength);
  to_->SetFieldName(FieldName(GetDlgItem(kToLabel)));
  fields_.push_back({kTo, WidgetOf(to_->ImplWindow()), [this] { return to_->CtrlValue(); },
                     [this] {
                       if (!to_->WriteToDS()) return E_INVALIDARG;
                       return entry_->put_To(CComBSTR(toValue_.Get()));
                     },
                     {}});
  cc_ = std::make_unique<qzMultiContactEditBox>(this, kCc, kCcButton, vydmControlAttribs(), vydmDEXProxy(&ccValue_),
                                                *contacts_, kContactsLength);
  cc_->SetFieldName(FieldName(GetDlgItem(kCcLabel)));
  fields_.push_back({kCc, WidgetOf(cc_->ImplWindow()), [this] { return cc_->CtrlValue(); },
                     [this] {
                       if (!cc_->WriteToDS()) return E_INVALIDARG;
                       return entry_->put_Cc(CComBSTR(ccValue_.Get()));
                     },
                     {}});
}

void CCorrLogEntryDetailsDlg::CreateFreeFields() {
  const auto text = [this](UINT id) { return GetDlgItem(id)->GetWindowText(); };
  // The e-mail form has no record for the hidden Subject, so it is neither checked nor written
  // there.
  if (!emailMode_) {
    subject_.SubclassDlgItem(kSubject, this);
    subjectFormat_.Attach(subject_);
    fields_.push_back({kSubject, WidgetOf(GetDlgItem(kSubject)), [text] { return text(kSubject); },
                       [this, text] { return entry_->put_Subject(CComBSTR(text(kSubject))); },
                       {}});
  }
  comments_.SubclassDlgItem(kComments, this);
  commentsFormat_.Attach(comments_);
  fields_.push_back({kComments, WidgetOf(GetDlgItem(kComments)), [text] { return text(kComments); },
                     [this, text] { return entry_->put_Comments(CComBSTR(text(kComments))); },
                     {}});

  using Setter = HRESULT (ICorrLogEntry::*)(BSTR);
  // The setter is passed as a pointer to member, so one function serves the four lists. The
  // captured `list` stays valid when lists_ grows, because the vector holds pointers to the lists.
  const auto addList = [this](UINT id, bool allowTyping, Setter put) {
    lists_.push_back(std::make_unique<vydmDropDownList>(this, id, vydmControlAttribs(), allowTyping));
    vydmDropDownList* list = lists_.back().get();
    fields_.push_back({id, WidgetOf(list), [list] { return list->Text(); },
                       [this, list, put] { return (entry_.p->*put)(CComBSTR(list->Text())); },
                       {}});
  };
  // The order in which records are added matters: SetTabOrder and CommitPendingFields both follow
  // it.
  addList(kStatus, false, &ICorrLogEntry::put_Status);

  section_ = std::make_unique<qzSpecSectionDBCombo>(this, kSpecSection, vydmControlAttribs(), task_, &objects_, 0, 0,
                                                    vydmDEXProxy(&sectionValue_));
  (void)section_->ConstructDBCombo();
  // The section's shown text goes straight to the entry, not by way of sectionValue_.
  fields_.push_back({kSpecSection, WidgetOf(section_->GetQZDBCombo()),
                     [this] { return section_->GetQZDBCombo()->CtrlValue(); },
                     [this] { return entry_->put_SpecSection(CComBSTR(section_->GetQZDBCombo()->CtrlValue())); },
                     {}});

  dueBy_ = std::make_unique<vydmCalendarCombo>(this, kDueBy, vydmControlAttribs());
  dueBy_->SetWindowContextHelpId(kEntryFormHelpBase + kDueBy);
  fields_.push_back({kDueBy, WidgetOf(dueBy_.get()), [this] { return dueBy_->Text(); },
                     [this] {
                       // An empty field is a null date and is written as 0. A text that is no date
                       // is refused before the entry is touched.
                       const QString shown = dueBy_->Text().trimmed();
                       vyDate date;
                       if (!shown.isEmpty() && !date.SetVal(shown)) return E_INVALIDARG;
                       return entry_->put_DueBy(DateValue(date));
                     },
                     {}});
  // Type is the one list that takes typed text; the other three take a choice.
  addList(kType, true, &ICorrLogEntry::put_Type);
  addList(kUrgency, false, &ICorrLogEntry::put_Urgency);
  addList(kSentVia, false, &ICorrLogEntry::put_SentVia);
}

// Null for a field that is not a drop-down list. LoadEntry and SetFieldReadOnly use that as a
// test, while FillLists dereferences the result and so needs CreateFreeFields to have run.
vydmDropDownList* CCorrLogEntryDetailsDlg::List(UINT id) const {
  for (const auto& list : lists_) {
    if (list->GetDlgCtrlID() == id) return list.get();
  }
  return nullptr;
}

void CCorrLogEntryDetailsDlg::FillLists() {
  FillList(*List(kType), 647);
  FillList(*List(kSentVia), 648);
  FillList(*List(kUrgency), 600);
  FillList(*List(kStatus), 646);
}

// The list's first text is the field's default: shown, not listed.
void CCorrLogEntryDetailsDlg::FillList(vydmDropDownList& list, short customList) {
  const QString text = xk_get_custom_list(customList);
  if (text.isEmpty()) {
    list.SetText(QString());
    return;
  }
  // With "Low,Low,High" the field shows Low and the list offers Low and High. Items are not
  // trimmed, so a blank after a comma stays part of the item.
  const QStringList items = text.split(QLatin1Char(','));
  for (qsizetype at = 1; at < items.size(); ++at) list.AddString(items[at]);
  list.SetText(items.first());
}

int CCorrLogEntryDetailsDlg::RightLabelWidth() {
  // The constant is a lower limit. Custom descriptions may be longer, so the widest of the three
  // labels decides, and the three fields then begin at the same x.
  int width = vyDialogUnitsX(kRightLabelWidth);
  for (const UINT id : {kSpecSection, kType, kSentVia}) {
    if (CWnd* label = GetDlgItem(LabelOf(id)); label && label->GetSafeHwnd())
      width = std::max(width, label->GetSafeHwnd()->sizeHint().width());
  }
  return width;
}

void CCorrLogEntryDetailsDlg::LayOut() {
  if (!job_ || !Dialog()) return;
  // The upper fields are stacked from the top and the bottom block is measured from the lower
  // edge; Comments takes the height left between them.
  const QSize size = Dialog()->size();
  const int left = vyDialogUnitsX(kMarginX);
  const int width = size.width() - 2 * left;
  const int labelWidth = vyDialogUnitsX(kLabelWidth);
  const int row = vyDialogUnitsY(kRowHeight);
  const int spacing = vyDialogUnitsY(kSpacing);
  const int button = vyDialogUnitsX(kButtonWidth);
  int top = vyDialogUnitsY(kMarginY);

  const auto place = [this](UINT id, const QRect& rect) {
    if (CWnd* window = GetDlgItem(id)) window->MoveWindow(rect);
  };
  // `fieldWidth` includes the label: the control itself gets what remains after `label`.
  const auto labelled = [&](UINT id, CWnd* field, int x, int y, int fieldWidth, int height, int label) {
    place(LabelOf(id), QRect(x, y, label, height));
    if (field) field->MoveWindow(QRect(x + label, y, fieldWidth - label, height));
  };
  labelled(kJob, job_.get(), left, top, width, row, labelWidth);
  top += row + spacing;
  if (!emailMode_) {
    if (from_) {
      place(kFromLabel, QRect(left, top, labelWidth, row));
      from_->Control()->Move(left + labelWidth, top, width - labelWidth, row);
    }
    // The row is kept even when the From field could not be made, so the fields below stay where
    // they are.
    top += row + spacing;
    for (auto [id, box] : {std::pair{kTo, to_.get()}, std::pair{kCc, cc_.get()}}) {
      place(LabelOf(id), QRect(left, top, labelWidth, row));
      if (box) {
        // The box ends one spacing before the button, which is aligned to the right edge.
        box->ImplWindow()->MoveWindow(QRect(left + labelWidth, top, width - labelWidth - button - spacing, row));
        if (box->FindButton()) box->FindButton()->MoveWindow(QRect(left + width - button, top, button, row));
      }
      top += row + spacing;
    }
    const int subject = vyDialogUnitsY(kSubjectHeight);
    // Centres the one-row label beside the taller box: (24 - 12) / 2 puts it 6 units lower.
    place(kSubjectLabel, QRect(left, top + (subject - row) / 2, labelWidth, row));
    place(kSubject, QRect(left + labelWidth, top, width - labelWidth, subject));
    top += subject + spacing;
  }
  // At the smallest full size, in dialog units: bottom is 270 - 8 - 62 = 200 and top has reached
  // 95, so Comments gets 200 - 3 - 95 = 102. The std::max below keeps it at one row or more.
  const int bottom = size.height() - vyDialogUnitsY(kMarginY) - vyDialogUnitsY(kBottomBlock);
  place(248, QRect(left, top, labelWidth, row));
  place(kComments, QRect(left + labelWidth, top, width - labelWidth, std::max(row, bottom - spacing - top)));

  // With 350 units of width, 340 lie between the margins: the left column gets 146, the right one
  // starts at 156 and is 189 wide.
  const int leftWidth = width * kBottomLeftPercent / 100;
  const int rightX = left + leftWidth + vyDialogUnitsX(kMarginX);
  const int rightWidth = left + width - rightX;
  int y = bottom;
  for (const UINT id : {kStatus, kDueBy, kUrgency}) {
    // Due by is a calendar combo and not in lists_, so List() would not find it. The section combo
    // is treated alike below.
    CWnd* field = id == kDueBy ? static_cast<CWnd*>(dueBy_.get()) : List(id);
    labelled(id, field, left, y, leftWidth, row, labelWidth);
    y += row + spacing;
  }
  y = bottom;
  const int rightLabelWidth = RightLabelWidth();
  for (const UINT id : {kSpecSection, kType, kSentVia}) {
    CWnd* field = id == kSpecSection ? static_cast<CWnd*>(section_->GetQZDBCombo()) : List(id);
    labelled(id, field, rightX, y, rightWidth, row, rightLabelWidth);
    y += row + spacing;
  }
  // Replaces the spacing added after the third row by a gap of 6 units above the buttons.
  y += vyDialogUnitsY(6) - spacing;
  const int pushWidth = vyDialogUnitsX(kPushButtonWidth);
  const int pushHeight = vyDialogUnitsY(kPushButtonHeight);
  int x = left + width - pushWidth;
  // Placed from the right edge leftwards, so on screen they read OK, Cancel, Help.
  for (const UINT id : {IDHELP, IDCANCEL, IDOK}) {
    place(id, QRect(x, y, pushWidth, pushHeight));
    x -= pushWidth + spacing;
  }
}

void CCorrLogEntryDetailsDlg::SetTabOrder() {
  std::vector<QWidget*> order;
  for (const Field& field : fields_) {
    // Comments is left out at its own place and put in directly before Status, wherever its record
    // stands in fields_.
    if (field.id == kComments) continue;
    if (field.id == kStatus) order.push_back(WidgetOf(GetDlgItem(kComments)));
    order.push_back(field.area);
  }
  for (const UINT id : {IDOK, IDCANCEL, IDHELP}) order.push_back(WidgetOf(GetDlgItem(id)));
  for (size_t at = 1; at < order.size(); ++at) {
    // A pair with a missing widget is skipped, since there is nothing to link.
    if (order[at - 1] && order[at]) QWidget::setTabOrder(order[at - 1], order[at]);
  }
}

HRESULT CCorrLogEntryDetailsDlg::LoadEntry(bool applyReadOnly, bool load) {
  CComQIPtr<vyMiddleLayerBusiness::INamedProperty> properties(entry_.p);
  if (!properties) return E_NOINTERFACE;
  // While set, commits made during loading do not mark the form as changed.
  loading_ = true;
  const auto read = [&](const char16_t* name, bool& readOnly, CComVariant& value) {
    VARIANT_BOOL locked = VARIANT_FALSE;
    value.Clear();
    // One call gives both the value and whether the property is locked. A view-only form overrides
    // the lock and treats every field as read-only.
    const HRESULT hr = properties->GetProperty(CComBSTR(name), &locked, &value);
    readOnly = viewOnly_ || locked != VARIANT_FALSE;
    return hr;
  };
  bool readOnly = false;
  CComVariant value;
  const bool newEntry = IsNewEntry();
  if (!emailMode_) {
    const std::pair<const char16_t*, UINT> contacts[] = {{u"FromXML", kFrom}, {u"ToXML", kTo}, {u"CcXML", kCc}};
    for (const auto& [name, id] : contacts) {
      // A contact property that cannot be read is skipped, and so is Subject. A failing JobID or
      // one of the later properties ends the load with its error.
      if (FAILED(read(name, readOnly, value))) continue;
      if (load) {
        if (id == kFrom && from_) {
          // The value goes into the bound variable first; Read() then makes the control take it
          // from there. To and Cc follow the same order.
          fromValue_.Set(TextOf(value));
          from_->Control()->Read();
        } else if (id == kTo && to_) {
          toValue_.Set(TextOf(value));
          to_->Read();
        } else if (id == kCc && cc_) {
          ccValue_.Set(TextOf(value));
          cc_->Read();
        }
      }
      if (applyReadOnly) SetFieldReadOnly(id, readOnly);
    }
    if (SUCCEEDED(read(u"Subject", readOnly, value))) {
      if (load) GetDlgItem(kSubject)->SetWindowText(TextOf(value));
      if (applyReadOnly) SetFieldReadOnly(kSubject, readOnly);
    }
  }
  // The job is loaded before SpecSection, so the section field already belongs to the right job
  // when its text is set.
  HRESULT hr = read(u"JobID", readOnly, value);
  if (FAILED(hr)) return hr;
  LoadJob(applyReadOnly, load, readOnly, TextOf(value));

  const std::pair<const char16_t*, UINT> others[] = {{u"Comments", kComments}, {u"Status", kStatus},
                                                     {u"DueBy", kDueBy},       {u"Urgency", kUrgency},
                                                     {u"SpecSection", kSpecSection}, {u"Type", kType},
                                                     {u"SentVia", kSentVia}};
  for (const auto& [name, id] : others) {
    hr = read(name, readOnly, value);
    if (FAILED(hr)) return hr;
    if (load) {
      if (id == kDueBy) {
        dueBy_->SetText(DateText(value));
      } else if (id == kSpecSection) {
        section_->GetQZDBCombo()->SetText(TextOf(value));
      } else if (vydmDropDownList* list = List(id)) {
        // A new entry takes the list's default, which the field shows.
        const QString text = TextOf(value);
        if (text.isEmpty() && newEntry && !readOnly && !list->Text().isEmpty()) {
          (void)FieldOf(id)->commit();
        } else {
          // A stored entry without a value clears the default that FillList put there; otherwise
          // the form would show something the entry does not hold.
          list->SetText(text);
        }
      } else {
        GetDlgItem(id)->SetWindowText(TextOf(value));
      }
    }
    if (applyReadOnly) SetFieldReadOnly(id, readOnly);
  }
  // The baseline is what the fields show, not the raw property values. A control that formats its
  // text would otherwise count as changed straight after loading.
  for (Field& field : fields_) field.synced = field.shown();
  loading_ = false;
  return S_OK;
}

void CCorrLogEntryDetailsDlg::LoadJob(bool applyReadOnly, bool load, bool readOnly, const QString& value) {
  if (load) {
    // An empty or non-numeric text gives 0, meaning the entry has no job. The preferred job may
    // then step in; if there is none, the field is left alone.
    long job = value.toLong();
    if (job == 0 && qzPreferredJob::Instance()->UsePrefill()) job = qzPreferredJob::Instance()->JobIndex();
    if (job != 0) {
      // The look-up below leaves the field as it is when it cannot read.
      if (jobShownBefore_ == job) job_->GetDBCombo()->GetQZDBCombo()->SetText(textShownBefore_);
      job_->GetDBCombo()->SetComboValue(QString::number(job));
      jobValue_.Set(job_->GetDBCombo()->GetQZDBCombo()->CtrlValue());
      // Besides filtering contacts and sections, this puts a prefilled job into the entry.
      // loading_ is set at this point, so the form does not count as changed.
      OnJobChanged();
    }
  }
  if (applyReadOnly) SetFieldReadOnly(kJob, readOnly);
}

void CCorrLogEntryDetailsDlg::SetFieldReadOnly(UINT id, bool readOnly) {
  switch (id) {
    case kJob:
      // The job's bound value, its combo and its list button are separate, so each has to be
      // locked for the field to be read-only.
      jobValue_.SetReadOnly(readOnly);
      job_->GetDBCombo()->SetReadOnly(readOnly);
      job_->OnReadOnlyChanged(readOnly);
      if (job_->GetListButton()) job_->GetListButton()->EnableWindow(!readOnly);
      return;
    case kFrom:
      if (from_) from_->Control()->SetReadOnly(readOnly);
      return;
    case kTo:
      if (to_) to_->SetReadOnly(readOnly);
      return;
    case kCc:
      if (cc_) cc_->SetReadOnly(readOnly);
      return;
    case kSubject:
      // Subject is disabled as a whole, unlike Comments, which turns read-only.
      GetDlgItem(kSubject)->EnableWindow(!readOnly);
      return;
    case kComments:
      comments_.SetReadOnly(readOnly);
      return;
    case kSpecSection:
      section_->SetReadOnly(readOnly);
      return;
    case kDueBy:
      dueBy_->SetReadOnly(readOnly);
      return;
    default:
      // Covers the four drop-down lists; an id that belongs to no list is ignored.
      if (vydmDropDownList* list = List(id)) list->SetReadOnly(readOnly);
  }
}

// The pointer leads into fields_, so it must not be kept across an addition to that vector.
CCorrLogEntryDetailsDlg::Field* CCorrLogEntryDetailsDlg::FieldOf(UINT id) {
  for (Field& field : fields_) {
    if (field.id == id) return &field;
  }
  return nullptr;
}

CCorrLogEntryDetailsDlg::Field* CCorrLogEntryDetailsDlg::FieldHolding(QWidget* widget) {
  for (Field& field : fields_) {
    if (Contains(field.area, widget)) return &field;
  }
  return nullptr;
}

// Leaving a field writes it to the entry, as the data manager's commit does;
// the job field is checked first.  Moving to Cancel or Help leaves the
// field pending; so does moving to OK, which checks and writes every field.
void CCorrLogEntryDetailsDlg::OnFocusChanged(QWidget* old, QWidget* now) {
  // Checks and commits can show messages or set the focus, which would call this again;
  // committing_ stops that.
  if (committing_ || !Dialog() || !Dialog()->isVisible()) return;
  Field* left = FieldHolding(old);
  // Moving between the parts of one field does not count as leaving it.
  if (!left || Contains(left->area, now)) return;
  for (const UINT id : {IDOK, IDCANCEL, IDHELP}) {
    if (Contains(WidgetOf(GetDlgItem(id)), now)) return;
  }
  if (!Dialog()->isAncestorOf(now) && now != nullptr) return;  // a box or picker of the form's own
  // A null `now`, as when the application loses the focus, gets this far too, so the field is
  // checked and written then.
  committing_ = true;
  // Refusing the job puts the focus back and writes nothing, so the text stays pending.
  if (left->id == kJob && !ValidateJob()) {
    job_->GetDBCombo()->GetQZDBCombo()->SetFocus();
  } else if (VerifyField(*left, now)) {
    (void)CommitField(*left);
  }
  committing_ = false;
}

// The field's own check of what it shows, through the validator: a text it
// refuses is kept, the user is told why, and the focus goes back to it.
bool CCorrLogEntryDetailsDlg::VerifyField(const Field& field, QWidget* gained) {
  if (viewOnly_ || !field.area) return true;
  // Sends the message the form handles for real focus changes, so both ways share one check.
  // SendMessage returns after the handling, so the struct may live on the stack. A result of 0
  // means nothing was refused.
  vyChildKillFocus focus{field.area, gained};
  return SendMessage(vyWM_CHILDKILLFOCUS, reinterpret_cast<WPARAM>(&focus), 0) == 0;
}

bool CCorrLogEntryDetailsDlg::CommitField(Field& field) {
  const QString shown = field.shown();
  // Text equal to the last written one is not written again, and a view-only form writes nothing.
  // Both count as success.
  if (shown == field.synced || viewOnly_) return true;
  // On failure `synced` keeps its old text, so the field stays pending and Changed() goes on
  // reporting it.
  if (FAILED(field.commit())) return false;
  // The text is read again rather than taken from `shown`, because the commit may have altered
  // what the control displays.
  field.synced = field.shown();
  if (!loading_) changed_ = true;
  return true;
}

bool CCorrLogEntryDetailsDlg::CommitPendingFields() {
  committing_ = true;
  bool all = true;
  // Runs in the order of fields_, starting with the job, and stops at the first refusal. Fields
  // written before that stay written in the entry.
  for (Field& field : fields_) {
    // The job has its own check in place of the validator's, as in OnFocusChanged.
    if (field.id == kJob && !ValidateJob()) {
      all = false;
      break;
    }
    // OK is named as the widget gaining the focus, as if the user had moved there from the field.
    if (field.id != kJob && !VerifyField(field, WidgetOf(GetDlgItem(IDOK)))) {
      all = false;
      break;
    }
    if (!CommitField(field)) {
      if (field.area) field.area->setFocus();
      all = false;
      break;
    }
  }
  committing_ = false;
  return all;
}

bool CCorrLogEntryDetailsDlg::Changed() const {
  // changed_ stands for values already put into the entry; the loop finds text that is still
  // waiting in a field.
  if (changed_) return true;
  for (const Field& field : fields_) {
    if (field.shown() != field.synced) return true;
  }
  return false;
}

// Has three kinds of result: empty when the field is empty, "0" when the text matches no job,
// otherwise the job's id. It tries the list's current row, then the search source, then the text
// as a job number, so callers must tell empty from "0".
QString CCorrLogEntryDetailsDlg::ResolveJobId() const {
  qzJobDBCombo* combo = job_->GetDBCombo();
  const QString text = combo->GetQZDBCombo()->CtrlValue().trimmed();
  if (text.isEmpty()) return {};
  vydmBufferedFileDataSource* list = combo->GetDataBuffer();
  // The list's row counts only while the field shows that row's job.
  if (list && list->HasFocusRow() &&
      list->ColValue(list->IndexForColumn(QStringLiteral("JNAME"))).compare(text, Qt::CaseInsensitive) == 0) {
    return list->ColValue(list->IndexForColumn(QStringLiteral("JID")));
  }
  // The search source is brought in line with the field before its row is read; otherwise the row
  // could belong to an earlier text.
  combo->SynchSearchDataSource();
  vydmBufferedFileDataSource* search = combo->SearchDataSource();
  if (search && search->HasFocusRow()) return search->ColValue(search->IndexForColumn(QStringLiteral("JID")));
  if (text.size() > kLongestJobText) return QStringLiteral("0");
  QString number = qzJobDBCombo::GetJobNumberFromControl(text);
  // When the combo's own parsing finds no number, the text with its number format removed is
  // tried.
  if (number.isEmpty()) number = qzjobtext::UnformatNumber(text);
  const QString id = combo->FindJobIdByNumber(number);
  return id.isEmpty() ? QStringLiteral("0") : id;
}

bool CCorrLogEntryDetailsDlg::ValidateJob() {
  const QString text = job_->GetDBCombo()->GetQZDBCombo()->CtrlValue().trimmed();
  Field* field = FieldOf(kJob);
  // An empty text passes, so the user can move on without a job.
  if (!text.isEmpty() && ResolveJobId() == QStringLiteral("0")) {
    ShowJobNotFound(text);
    return false;
  }
  // The combo's own check runs when the text differs from the last written one, so a job already
  // accepted is not questioned again each time the field is left.
  if (!text.isEmpty() && field && text != field->synced &&
      job_->GetDBCombo()->OnJobComboLoseFocus(nullptr, true, QStringLiteral("correspondence log entry")) != kJobAccepted)
    return false;
  return true;
}

void CCorrLogEntryDetailsDlg::OnJobChanged() {
  const QString id = ResolveJobId();
  // Different texts can lead to the same job. Stopping here avoids filtering and writing again,
  // and keeps the form from counting as changed.
  if (id == lastJobId_) return;
  lastJobId_ = id;
  // Both the empty result and "0" become 0, which means no job for the filters below.
  const long job = id.toLong();
  if (contacts_) contacts_->SetJobFilter(job);
  section_->SetJob(job);
  // Job 0 is not written: clearing the field leaves the entry's earlier job in place, and OnOK
  // will not accept the empty field.
  if (job != 0 && !viewOnly_) (void)entry_->put_JobID(job);
  if (!loading_) changed_ = true;
}

// Through the message service, as the office add-ins show their messages;
// without it the job is still refused.
void CCorrLogEntryDetailsDlg::ShowJobNotFound(const QString& text) {
  CComPtr<IDisplayAFXMessage> messages;
  if (FAILED(CoCreateInstance(CLSID_DisplayAFXMessage, nullptr, CLSCTX_INPROC_SERVER, &messages)) || !messages)
    return;
  short answer = -1;
  (void)messages->ShowMessage(CComBSTR(PhrasebankText(kJobNotFound, text)), MB_ICONSTOP, kMessageHelpMajor,
                              kJobNotFound, &answer);
}

bool CCorrLogEntryDetailsDlg::IsNewEntry() const {
  CComQIPtr<vyMiddleLayerBusiness::IPersistentObject> persistent(entry_.p);
  // Starts as stored, so an entry that cannot be asked is not treated as new and gets no list
  // defaults written into it.
  VARIANT_BOOL persisted = VARIANT_TRUE;
  return persistent && SUCCEEDED(persistent->IsPersisted(&persisted)) && persisted == VARIANT_FALSE;
}

void CCorrLogEntryDetailsDlg::ShowLoggingNotice() {
  // The two kinds of entry use different value names, notice texts and help ids, which keeps the
  // user's choice for one apart from the other.
  const QString valueName = LetterviewText(emailMode_ ? 102 : 101);
  const QString heading = LetterviewText(105);
  qzConfirmationCheckDialog notice(this, QStringLiteral("Correspondence Log\\Log Entry Form Dialog"), valueName,
                                   QStringLiteral("Do not show this message next time."));
  notice.SetHelpIDs(emailMode_ ? kEmailNotice : kDocumentNotice, 262, 263, 264, 265);
  notice.SetText(QStringLiteral("Correspondence Log Entry Form"), heading,
                 PhrasebankText(emailMode_ ? kEmailNotice : kDocumentNotice));
  (void)notice.DoConfirmation(0);
}

void CCorrLogEntryDetailsDlg::OnOK() {
  if (!CommitPendingFields()) return;
  const QString text = job_->GetDBCombo()->GetQZDBCombo()->CtrlValue().trimmed();
  // ValidateJob lets an empty job through, so it has to be refused here.
  if (text.isEmpty()) {
    (void)MessageBoxW(GetSafeHwnd(), PhrasebankText(kJobRequired), QString::fromLatin1(kMessageCaption),
                      MB_ICONSTOP | MB_TOPMOST);
    job_->GetDBCombo()->GetQZDBCombo()->SetFocus();
    return;
  }
  // Looked up once more from what the field shows now that the commits have run.
  if (ResolveJobId() == QStringLiteral("0")) {
    ShowJobNotFound(text);
    job_->GetDBCombo()->GetQZDBCombo()->SetFocus();
    return;
  }
  // A new entry gets the notice even when the user altered nothing.
  if (Changed() || IsNewEntry()) ShowLoggingNotice();
  committing_ = true;  // the fields are written; closing moves no more values
  // The text is copied while the control still exists.
  jobTextLeft_ = job_->GetDBCombo()->GetQZDBCombo()->CtrlValue();
  vyDialog::OnOK();
}

void CCorrLogEntryDetailsDlg::OnCancel() {
  // The question is asked when there are changes; answering No keeps the form open with its
  // contents untouched.
  if (Changed() && MessageBoxW(GetSafeHwnd(), PhrasebankText(kCancelChanges), QString::fromLatin1(kMessageCaption),
                               MB_ICONQUESTION | MB_YESNO | MB_TOPMOST) == IDNO) {
    return;
  }
  // Keeps the focus changes of closing from writing a pending field. Values of fields left earlier
  // are already in the entry and are not taken back here.
  committing_ = true;
  EndDialog(IDCANCEL);
}

void CCorrLogEntryDetailsDlg::OnClose() {
  // Nothing has changed, so OnCancel closes the form without a question.
  if (!Changed()) {
    OnCancel();
    return;
  }
  hqmRCString message("Phrasebank");
  message.AddString(kSaveChanges);
  message.SetMajorHelpId(kMessageHelpMajor);
  message.SetMinorHelpId(kSaveChanges);
  switch (message.Display(hqmStyleYesNoCancel)) {
    case hqmAnswerYes:
      // Yes goes through the full checks of OK, so a refused field or a missing job keeps the form
      // open.
      OnOK();
      return;
    case hqmAnswerCancel:
      return;
    default:
      changed_ = false;
      // Set before the focus moves to Cancel, so the field being left is not written after the
      // user chose to discard. An answer other than Yes or Cancel ends up here.
      committing_ = true;
      GetDlgItem(IDCANCEL)->SetFocus();
      EndDialog(IDCANCEL);
  }
}

BOOL CCorrLogEntryDetailsDlg::PreTranslateMessage(MSG* message) {
  if (message->message == WM_KEYDOWN && message->wParam == VK_RETURN) {
    QWidget* focus = QApplication::focusWidget();
    // Returning FALSE leaves Enter to the edit box. Subject is tested in the full form alone,
    // since the e-mail form hides it. In other places the key goes through TranslateReturnToTab
    // first.
    if (Contains(WidgetOf(GetDlgItem(kComments)), focus) ||
        (!emailMode_ && Contains(WidgetOf(GetDlgItem(kSubject)), focus)))
      return FALSE;  // a new line
  }
  (void)TranslateReturnToTab(message);
  return vyDialog::PreTranslateMessage(message);
}
