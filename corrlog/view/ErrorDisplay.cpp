#include "corrlog/view/ErrorDisplay.h"

#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/errorinfo.h"
#include "com/ptr.h"
#include "hqm/messagebox.h"
#include "hqm/rcstring.h"
#include "mfc/msgbox.h"
#include "vyComErrorImpl.h"
#include "vycommon/abort.h"
#include "vycommon/busyfiles.h"
#include "vycommon/datafile.h"
#include "vycommon/dictionary.h"
#include "vycommon/paths.h"
#include "vycommon/status.h"
#include "win/resources.h"

namespace letterview {

namespace {

// Letterview's strings: the caption, the advice line given with an
// HRESULT that has no text of the suite's own, and the refusals of a save
// and of a deletion.
constexpr unsigned kCaption = 106;
constexpr unsigned kAdviceLine = 116;
constexpr unsigned kSaveRefused = 115;
constexpr unsigned kDeletionRefused = 120;

bool HasComUtilsText(HRESULT hr) {
  return static_cast<quint32>(hr) >= static_cast<quint32>(kFirstComUtilsResult) &&
         static_cast<quint32>(hr) <= static_cast<quint32>(kLastComUtilsResult);
}

// The description of an HRESULT that the error display adds to a message.
QString Description(HRESULT hr) {
  if (HasComUtilsText(hr)) return vyErrorText::Lookup(vyErrorText::Source::ComUtils, hr, 0, nullptr);
  return LetterviewString(kAdviceLine);
}

}  // namespace

QString JoinedReason(const QString& message, const QString& reason) {
  return reason.isEmpty() ? message : message + QStringLiteral("  ") + reason;
}

QString TakeErrorDescription() {
  CComPtr<IErrorInfo> info;
  CComBSTR description;
  if (GetErrorInfo(0, &info) != S_OK || !info || FAILED(info->GetDescription(&description))) return {};
  return description.ToQString().trimmed();
}

QString WhyDataFilesRefuse(HRESULT hr) {
  if (SUCCEEDED(hr)) return {};
  QStringList paths;
  for (const char* code : {"QZD", "QZM"}) {
    const QString file = vyioFileKinds::FileName(QString::fromLatin1(code));
    if (!file.isEmpty()) paths << vyPath::Join(vyPath::DataFolder(), file);
  }
  for (const QString& path : paths)
    if (const QString why = vyioInTheWay(path); !why.isEmpty()) return why;
  // A file another program holds: which one, as the layer's status cannot
  // tell (a read that the hold kept out comes back as the failure of the
  // move that needed it).
  if (const QString held = vyioBusyFileAmong(paths); !held.isEmpty()) return vyioBusySentence(held);
  return {};
}

QString LetterviewString(unsigned id) {
  const std::optional<std::u16string_view> text = FindString(theModule.GetModuleInstance(), id);
  return text ? QString::fromUtf16(text->data(), static_cast<qsizetype>(text->size())) : QString();
}

QString ErrorText(const QString& message, HRESULT hr) { return JoinedReason(message, Description(hr)); }

void DisplayHRError(const QString& message, HRESULT hr) {
  if (hr == kAbortResult) {
    try {
      x_abort(message);
    } catch (const x_abort_exception&) {
      // The abort has run; its exception ends here, at the module's edge.
    }
    return;
  }
  (void)MessageBoxW(nullptr, ErrorText(message, hr), LetterviewString(kCaption), MB_OK);
}

void DisplayHRError(unsigned stringId, HRESULT hr) { DisplayHRError(LetterviewString(stringId), hr); }

void DisplayRefusedSave(HRESULT hr, const QString& layerWords) {
  const QString refused = LetterviewString(kSaveRefused);
  const QString why = WhyDataFilesRefuse(hr);
  if (why.isEmpty()) return DisplayHRError(JoinedReason(refused, layerWords), hr);
  // A data file that could not be read or written (the layer's abort among
  // them) is said in a box, never as the suite's abort alone.
  (void)MessageBoxW(nullptr, JoinedReason(refused, why), LetterviewString(kCaption), MB_OK);
}

void DisplayRefusedDeletion(HRESULT hr, const QString& layerWords) {
  QString why = WhyDataFilesRefuse(hr);
  if (why.isEmpty()) why = layerWords;
  if (why.isEmpty()) why = Description(hr);
  hqmRCString message("Letterview");
  message.Set(kDeletionRefused, why);
  (void)message.Display(hqmStyleOK);
}

}  // namespace letterview
