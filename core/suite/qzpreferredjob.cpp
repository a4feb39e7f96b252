/*
 * Holds the last picked job behind one lazily made instance and mirrors it to the user's
 * preferences. The constructor asks the settings service whether prefilling is wanted and then
 * loads the stored job. UpdatePreferredJob and Clear set the members first and then write them all
 * out. A load that finds the entry incomplete or made for another data folder goes through Clear,
 * so it overwrites the stored entry too.
 */
#include "core/suite/qzpreferredjob.h"

#include "com/ptr.h"
#include "com/runtime.h"
#include "suite/QZSettings.h"
#include "suite/keyformat.h"
#include "suite/preferences.h"
#include "vycommon/paths.h"

#include <exception>
#include <optional>

namespace {

const QString kPreferenceKey = QStringLiteral("Corvell\\LastJobUsed");

// The job number as the user sees it (cut to the longest job number).
QString shownNumber(const QString& stored) {
  return vysuite::KeyFormat::Of(vysuite::kJobNumberKind).Format(stored.left(vysuite::kJobNumberLength));
}

// Whether the company wants job fields prefilled; nothing when the settings
// service cannot say.
std::optional<bool> companyWantsPrefill() {
  try {
    CComPtr<QZSettings::ISettings> settings;
    VARIANT_BOOL use = VARIANT_FALSE;
    if (FAILED(CoCreateInstance(QZSettings::CLSID_Settings, nullptr, CLSCTX_ALL, &settings)) ||
        FAILED(settings->LoadValues()) || FAILED(settings->get_UsePreferredJob(&use)))
      return std::nullopt;
    return use == VARIANT_TRUE;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

qzPreferredJob* qzPreferredJob::m_pInstance = nullptr;
const CString qzPreferredJob::m_sDataFolderRegKey = QStringLiteral("Data Folder");
const CString qzPreferredJob::m_sJobIndexRegKey = QStringLiteral("Job Index");
const CString qzPreferredJob::m_sJobNumberRegKey = QStringLiteral("Job Number");
const CString qzPreferredJob::m_sJobDescriptionRegKey = QStringLiteral("Job Description");
const CString qzPreferredJob::m_sNoJob = QStringLiteral("None");

qzPreferredJob::qzPreferredJob() : m_sJobDescription(m_sNoJob) {
  const auto wanted = companyWantsPrefill();
  // No answer and an answer of no differ: without an answer the stored job is left alone, while a
  // no goes on to the read, which clears it.
  if (!wanted) return;  // prefill stays off, nothing is read
  m_bUsePrefill = *wanted;
  _ReadJobFromRegistry();
}

qzPreferredJob::~qzPreferredJob() = default;

qzPreferredJob* qzPreferredJob::Instance() {
  if (!m_pInstance) m_pInstance = new qzPreferredJob();
  return m_pInstance;
}

// Pointers handed out by Instance() dangle after this; the next Instance() asks the settings
// service and reads the preferences afresh.
void qzPreferredJob::DeleteInstance() {
  delete m_pInstance;
  m_pInstance = nullptr;
}

CString qzPreferredJob::JobDescriptionNumber() const {
  if (m_sJobDescription == m_sNoJob) return m_sNoJob;
  return m_sJobDescription + QStringLiteral(" (") + shownNumber(m_sJobNumber) + u')';
}

void qzPreferredJob::UpdatePreferredJob(long index, CString description, CString number) {
  if (!m_bUsePrefill) return;
  m_lJobIndex = index;
  m_sJobDescription = description;
  m_sJobNumber = number;
  _WriteJobToRegistry();
}

// Works with prefilling off too, unlike UpdatePreferredJob; _ReadJobFromRegistry needs that to
// wipe a job stored while the setting was on.
void qzPreferredJob::Clear() {
  m_lJobIndex = 0;
  m_sJobNumber.clear();
  m_sJobDescription = m_sNoJob;
  _WriteJobToRegistry();
}

void qzPreferredJob::_ReadJobFromRegistry() {
  using vysuite::UserPreferences;
  if (!m_bUsePrefill) {
    Clear();
    return;
  }
  const auto folder = UserPreferences::Text(kPreferenceKey, m_sDataFolderRegKey);
  // A job remembered for another data folder is forgotten.
  if (!folder || folder->compare(vyPath::DataFolder(), Qt::CaseInsensitive) != 0) {
    Clear();
    return;
  }
  const auto index = UserPreferences::Number(kPreferenceKey, m_sJobIndexRegKey);
  const auto number = UserPreferences::Text(kPreferenceKey, m_sJobNumberRegKey);
  // Checked before a member is set, so a half-stored job is not taken over.
  if (!index || !number) {
    Clear();
    return;
  }
  m_lJobIndex = *index;
  // Undoes the formatting that _WriteJobToRegistry applied, since the member holds the plain
  // number.
  m_sJobNumber = vysuite::KeyFormat::Of(vysuite::kJobNumberKind).Unformat(*number).left(vysuite::kJobNumberLength);
  const auto description = UserPreferences::Text(kPreferenceKey, m_sJobDescriptionRegKey);
  // Index and number are already set here, so a missing description has to clear them again.
  if (description)
    m_sJobDescription = *description;
  else
    Clear();
}

void qzPreferredJob::_WriteJobToRegistry() {
  using vysuite::UserPreferences;
  UserPreferences::Remove(QStringLiteral("Corvell"), QStringLiteral("Last Job Used"));
  // Stamps the entry with the current folder, which the next read compares, ignoring case.
  UserPreferences::SetText(kPreferenceKey, m_sDataFolderRegKey, vyPath::DataFolder());
  UserPreferences::SetNumber(kPreferenceKey, m_sJobIndexRegKey, m_lJobIndex);
  UserPreferences::SetText(kPreferenceKey, m_sJobNumberRegKey, shownNumber(m_sJobNumber));
  UserPreferences::SetText(kPreferenceKey, m_sJobDescriptionRegKey, m_sJobDescription);
}
