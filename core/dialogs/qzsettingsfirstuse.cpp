// The first use of the module's data files: a new document file registers
// the module's two subscriptions with the address book's contact table; the
// first save after a new master file brings nine custom descriptions from
// their old default wording to the current one.

#include "core/dialogs/qzsettingsdlg.h"
#include "core/fieldcoreconstants.h"
#include "core/suite/qzcustomdescriptions.h"
#include "core/suite/qzstartup.h"
#include "core/suite/qzsuitemanager.h"
#include "com/bstr.h"
#include "com/ptr.h"
#include "hqm/messagebox.h"
#include "hqm/rcstring.h"
#include "suite/vyAddressBook.h"
#include "suite/vyComUtils.h"
#include "vycommon/paths.h"

#include <exception>

struct qzSettingsSubscription {
  const char* interfaceId;
  const char* description;
};

namespace {

const char* const kPublishingApplicationId = "{5E986E7E-85A2-4f97-A009-C9A517516C2B}";
const char* const kSubscriberClassId = "{90B1FEDC-1EA7-4CB9-A344-117663D441AC}";
const char* const kOwner = "QZ";
constexpr long kEnabled = 1;
// Preset into the index before Add and compared after it, so an Add that reports success but hands
// back no index still counts as a failure.
constexpr long kAddFailed = -1;

const qzSettingsSubscription kCanDelete{"{26CF969E-80D1-49A9-A17A-20EDD2C44ADF}", "QZ Contact Existence check"};
const qzSettingsSubscription kCompatibility{"{97184771-0B72-49ED-9A70-8E4FDF52B782}", "QZ AB Compatibility check"};

// One change of wording for a numbered field: oldText must match the stored description, apart
// from case, before newText replaces it.
struct DescriptionUpdate {
  short field;
  const char* oldText;
  const char* newText;
};

// The entries are applied from first to last and the run stops at the first one that fails, so a
// new entry placed early can hold back those after it.
const DescriptionUpdate kDescriptionUpdates[] = {
    {536, "potential CO", "potential"},     {537, "CO request", "submitted"},    {684, "CCO misc. text", "misc. text"},
    {594, "CCOD misc.", "back charge"},     {595, "CCOD misc. text", "misc. text"}, {596, "CCOD m. contact", "misc. contact"},
    {597, "CCOD misc. date", "misc. date"}, {598, "CCOD misc. list", "misc. list"}, {599, "CCOD m. amount", "misc. amount"},
};

// Creates a suite object through the factory shared by the suite manager. A missing factory and a
// success that yields a null pointer both become E_FAIL, so a caller that has checked the result
// may use the pointer without another test.
template <class I>
HRESULT CreateSuiteObject(const CLSID& clsid, CComPtr<I>& object) {
  IObjectFactory* factory = qzVYOrmoSuiteManager::m_spObjectFactory;
  if (!factory) return E_FAIL;
  const HRESULT hr = factory->CreateObject(clsid, IIDOf<I>, reinterpret_cast<void**>(&object));
  if (SUCCEEDED(hr) && !object) return E_FAIL;
  return hr;
}

// Puts the four identifying properties into a pair collection, one pair at
// a time through the same pair.
HRESULT FillPairs(vyComUtils::IPairCollection* pairs, vyComUtils::IPair* pair, const CComBSTR& publisher,
                  const CComBSTR& interfaceId, const CComBSTR& classId) {
  // A nullptr here marks a property that is sent with an empty text as its value; the key still
  // goes into the collection.
  const std::pair<const char*, const CComBSTR*> properties[] = {{"PublishingApplicationID", &publisher},
                                                                {"PublishingApplicationCategory", nullptr},
                                                                {"InterfaceID", &interfaceId},
                                                                {"ClassID", &classId}};
  for (const auto& [name, value] : properties) {
    if (HRESULT hr = pair->put_Key(CComBSTR(QString::fromLatin1(name))); FAILED(hr)) return hr;
    if (HRESULT hr = pair->put_Value(value ? CComVariant(*value) : CComVariant(QString())); FAILED(hr)) return hr;
    long index = kAddFailed;
    if (HRESULT hr = pairs->Add(pair, &index); FAILED(hr)) return hr;
    if (index == kAddFailed) return E_FAIL;
  }
  return S_OK;
}

}  // namespace

// Builds the subscription in memory and stores it only with the final Save, so an early return on
// a failed step leaves nothing saved by this method. The result is the HRESULT of the first step
// that failed.
long qzSettingsDlg::RegisterSubscription(const qzSettingsSubscription& data) {
  const CComBSTR publisher(QString::fromLatin1(kPublishingApplicationId));
  const CComBSTR interfaceId(QString::fromLatin1(data.interfaceId));
  const CComBSTR classId(QString::fromLatin1(kSubscriberClassId));
  if (!publisher || !interfaceId || !classId) return E_FAIL;

  CComPtr<vyAddressBook::IABSubscription> subscription;
  if (HRESULT hr = CreateSuiteObject(vyAddressBook::CLSID_ABSubscription, subscription); FAILED(hr)) return hr;
  CComPtr<vyComUtils::IPairCollection> pairs;
  CComPtr<vyComUtils::IPair> pair;
  if (HRESULT hr = CreateSuiteObject(vyComUtils::CLSID_PairCollection, pairs); FAILED(hr)) return hr;
  if (HRESULT hr = CreateSuiteObject(vyComUtils::CLSID_Pair, pair); FAILED(hr)) return hr;
  if (HRESULT hr = FillPairs(pairs, pair, publisher, interfaceId, classId); FAILED(hr)) return hr;
  CComVariant collection(static_cast<IDispatch*>(pairs.p));
  // In the fallback the braced list makes all four calls, from left to right, before the loop
  // looks at the first result; the loop then returns the first failure among them.
  if (FAILED(subscription->LoadFromPairs(collection))) {
    // The subscription takes no collection: the values one by one instead.
    for (HRESULT hr : {subscription->NewObject(), subscription->put_PublishingApplicationID(publisher),
                       subscription->put_InterfaceID(interfaceId), subscription->put_ClassID(classId)})
      if (FAILED(hr)) return hr;
  }
  // Owner, description and the enabled flag are not among the pairs, so they are set here
  // whichever way the identifying values went in.
  if (HRESULT hr = subscription->put_Owner(CComBSTR(QString::fromLatin1(kOwner))); FAILED(hr)) return hr;
  if (HRESULT hr = subscription->put_Description(CComBSTR(QString::fromLatin1(data.description))); FAILED(hr)) return hr;
  if (HRESULT hr = subscription->put_Enabled(kEnabled); FAILED(hr)) return hr;
  return subscription->Save();
}

// Turns the outcome of RegisterSubscription into true or false and tells the user about a failure.
// A standard exception is treated as E_FAIL, so the user sees the same message for it as for a
// failed call.
bool qzSettingsDlg::Subscribe(const qzSettingsSubscription& subscription) {
  long hr = E_FAIL;
  try {
    hr = RegisterSubscription(subscription);
  } catch (const std::exception&) {
    hr = E_FAIL;
  }
  if (SUCCEEDED(hr)) return true;
  // The pre and post calls bracket the modal message; a return added between them would skip the
  // closing call.
  TaskWindowLookup::PreModalDialogCall(nullptr, this);
  hqmRCString message("Fieldcore");
  message.Set(kCannotLaunch, QStringLiteral("QZ Settings."));
  DisplayErrorMessage(message, hr, 0);
  TaskWindowLookup::PostModalDialogCall();
  return false;
}

bool qzSettingsDlg::SubscribeCanDeleteToABTable() { return Subscribe(kCanDelete); }

bool qzSettingsDlg::SubscribeCompatibilityToABTable() { return Subscribe(kCompatibility); }

// Runs the table against the data folder through one handle. It returns nothing and shows nothing:
// if the handle or the folder cannot be opened, the descriptions simply stay as they are.
void qzSettingsDlg::UpdateCustomDescriptions() {
  xcf_handle handle = nullptr;
  if (xcf_init_handle(&handle) != 0) return;
  if (xcf_open(handle, vyPath::DataFolder(), 1, 1) == 0) {
    bool changed = false;
    // A non-zero status ends the loop, but entries changed before it are still written below,
    // because the changed flag stays set.
    for (const DescriptionUpdate& update : kDescriptionUpdates) {
      if (_UpdateCustomDescriptionField(handle, update.field, QString::fromLatin1(update.oldText),
                                        QString::fromLatin1(update.newText), &changed) != 0)
        break;
    }
    // Written only after a change, and before the close; with nothing to replace the file is left
    // alone.
    if (changed) static_cast<void>(xcf_write(handle));
    static_cast<void>(xcf_close(handle));
  }
  static_cast<void>(xcf_term_handle(&handle));
}

// Returns 0 both when the field was updated and when it was left alone; only the changed flag
// tells the two apart. Any other value is the status of the failed read or put.
short qzSettingsDlg::_UpdateCustomDescriptionField(xcf_handle handle, short field, const CString& oldText,
                                                   const CString& newText, bool* changed) {
  xc_section_def definition;
  if (const short status = xcf_info_get_section(handle, field, 0, definition)) return status;
  // Case is ignored: for field 536 a stored "Potential CO" is replaced by "potential", while
  // "Prospect" is kept. An empty description passes this test and is filled in below.
  if (!definition.description.isEmpty() && definition.description.compare(oldText, Qt::CaseInsensitive) != 0)
    return 0;  // the company's own wording stays
  // With no description there may be no usable format either, so type, width, punctuation,
  // alignment and capitals are taken from the field's xk_ values. A section that had the old
  // wording keeps its own format.
  if (definition.description.isEmpty()) {
    definition.type = xk_type(field);
    definition.width = xk_width(field);
    definition.punctuation = xk_punctuation(field);
    definition.rightJustify = xk_right_justify(field);
    definition.capitals = xk_capitals(field);
  }
  // Cut to the permitted length, so a longer new text in the table would be stored shortened.
  definition.description = newText.left(kCustomDescriptionLength);
  if (changed) *changed = true;
  return xcf_info_put_section(handle, field, 0, definition);
}
