/*
 * Builds the host's sorted list of custom-log tasks from the company's dictionary and, on request,
 * first installs the shipped default logs. LoadTasks drives it: CheckForDefault decides under a
 * lock whether the company has never used custom logs, CopyDefaultDictionary then swaps in the
 * shipped dictionary, and the list is read from whichever dictionary is in place. A failed install
 * does not stop the load. The exported version function stands apart from the list.
 */
#include "customlogs/customlogtasklist.h"

#include "customlogs/defaultdictionarycopy.h"
#include "core/suite/qzlocks.h"
#include "customlogs/logcolumntype.h"
#include "customlogs/logdictionary.h"
#include "customlogs/logmanager.h"
#include "customlogs/logmessages.h"
#include "vycommon/datafile.h"
#include "vycommon/paths.h"
#include "vycommon/rundict.h"
#include "mfc/version.h"
#include "win/module.h"
#include "win/resources.h"

#include <QFileInfo>
#include <QLibrary>
#include <algorithm>
#include <cstring>

// Number 0 gives it the bare base ids and "CL0000". LoadTasks drops logs numbered 0, so no listed
// task shares them.
const qzCustomLogTaskInfo qzCustomLogTaskList::m_InvalidTaskInfo(QString(), 0);

namespace {

// The default dictionary the program ships.
QString ShippedDictionary() {
  return vyPath::Join(vyPath::DefaultData(QStringLiteral("Logs")), QString::fromLatin1(kDictionaryFileName));
}

// A company left without its default logs by a check that could not be
// made is told why (where the program ships any).
void TellSkipped(const QString& why) {
  if (QFileInfo::exists(ShippedDictionary())) ShowDefaultLogsNotInstalled(ShippedDictionary(), why);
}

}  // namespace

// A link at its name, whatever it leads to, is never followed.
QString qzCustomLogTaskList::WhyDictionaryNotOpened() {
  const QString own = vyPath::Dictionaries(QString::fromLatin1(kDictionaryFileName));
  QString inTheWay = vyioInTheWay(own);
  if (inTheWay.endsWith(u'.')) inTheWay.chop(1);
  if (!inTheWay.isEmpty()) return QStringLiteral("the company's custom-log dictionary cannot be opened: %1").arg(inTheWay);
  return QStringLiteral("the company's custom-log dictionary \"%1\" cannot be opened").arg(own);
}

// Both ids and the security id derive from the log's number: 7 gives the two bases plus 7 and
// "CL0007". Four digits is a minimum width, so 12345 gives "CL12345".
qzCustomLogTaskInfo::qzCustomLogTaskInfo(const QString& name, unsigned short number)
    : m_sTaskName(name),
      m_nEntryTaskID(static_cast<short>(LogManager::kEntryTaskBase + number)),
      m_nPrintTaskID(static_cast<short>(LogManager::kPrintTaskBase + number)),
      m_sSecurityID(QStringLiteral("CL%1").arg(number, 4, 10, QLatin1Char('0'))) {}

bool qzCustomLogTaskInfo::operator==(const qzCustomLogTaskInfo& other) const {
  // Uses the same case-insensitive comparison as operator<, so sorting and equality agree:
  // "Permits" equals "permits".
  return m_sTaskName.compare(other.m_sTaskName, Qt::CaseInsensitive) == 0;
}

bool qzCustomLogTaskInfo::operator<(const qzCustomLogTaskInfo& other) const {
  return m_sTaskName.compare(other.m_sTaskName, Qt::CaseInsensitive) < 0;
}

bool qzCustomLogTaskList::LoadTasks(DefaultLogOption option) {
  // Cleared first, so a failed open leaves an empty list and not the previous one.
  m_Tasks.clear();
  DeclareCustomLogFile();
  if (option == CheckDefault) CheckForDefault();
  const short handle = OpenDictionary("");
  if (handle == 0) return false;
  {
    // The inner scope ends the LogDictionary before its handle is closed below.
    LogDictionary dictionary(handle);
    for (unsigned short n = 1; n <= static_cast<unsigned short>(dictionary.LogCount()); ++n) {
      QString name;
      if (dictionary.GetLogName(n, name) != kLogOk) continue;
      // Log positions run from 1, but the ids come from the log's own number, so a task keeps its
      // ids wherever it sorts.
      if (const unsigned short number = dictionary.GetLogNumber(name)) m_Tasks.emplace_back(name, number);
    }
  }
  (void)xio_cls_file(handle);
  std::sort(m_Tasks.begin(), m_Tasks.end());
  return true;
}

const qzCustomLogTaskInfo& qzCustomLogTaskList::GetTaskInfo(unsigned short index) const {
  // The reference points into m_Tasks, so it must not be kept across another LoadTasks.
  return index < m_Tasks.size() ? m_Tasks[index] : m_InvalidTaskInfo;
}

short qzCustomLogTaskList::OpenDictionary(const char* folder) {
  xio_open_dict_def open;
  // The folder is put straight before the file code, so a folder that is not empty must end in a
  // separator.
  open.name = QString::fromUtf8(folder) + QString::fromLatin1(kLogFileCode);
  open.mode = 1;
  return xio_open_dictionary(open) == 0 ? open.handle : short(0);
}

void qzCustomLogTaskList::CheckForDefault() {
  if (xio_file_exists(QString::fromLatin1(kLogFileCode))) return;
  // The lock object lives until the function returns, so the unused check and the replacement both
  // happen while it is held.
  qzSystemFileLock lock(kDictionaryLockName);
  if (lock.Status() != qzSystemFileLock::Held) {
    TellSkipped(lock.Why());
    return;
  }
  const short handle = OpenDictionary("");
  if (handle == 0) {
    TellSkipped(WhyDictionaryNotOpened());
    return;
  }
  // The temporary LogDictionary is gone by the end of this statement, before the handle is closed.
  const bool unused = LogDictionary(handle).IsUnused();
  (void)xio_cls_file(handle);
  if (unused) CopyDefaultDictionary();
}

void qzCustomLogTaskList::CopyDefaultDictionary() {
  const QString shipped = ShippedDictionary();
  if (!QFileInfo::exists(shipped)) return;  // a program without default logs
  // The shipped folder is only read: the copy taken into the company is
  // the one opened.
  DefaultDictionaryCopy copy;
  QString why;
  if (!copy.Take(shipped, &why)) {
    ShowDefaultLogsNotInstalled(shipped, why);
    return;
  }
  const short handle = OpenDictionary(copy.Folder().toUtf8().constData());
  if (handle == 0) {
    ShowDefaultLogsNotInstalled(shipped, QStringLiteral("it cannot be read as a custom-log dictionary"));
    return;
  }
  xio_file_def offered;
  (void)xio_get_def(handle, offered, 1);
  (void)xio_cls_file(handle);
  // The default is taken only when it records the data version this
  // library writes (the version of the company's own dictionary).
  const short current = OpenDictionary("");
  if (current == 0) return;
  xio_file_def own;
  (void)xio_get_def(current, own, 1);
  (void)xio_cls_file(current);
  if (offered.version != own.version) return;
  // Both dictionaries are closed by now, so this function holds neither file open while the copy
  // is moved over the company's dictionary.
  if (!copy.PutInPlace(vyPath::Dictionaries(QString::fromLatin1(kDictionaryFileName)), &why))
    ShowDefaultLogsNotInstalled(shipped, why);
}

extern "C" void x_dll_version(char* name, short nameSize, char* version, short versionSize) {
  QString product = QStringLiteral("Corvell Custom Logs Functions");
  QString fileVersion = QStringLiteral("XX.XX.XX");
  // Looking up this function's own address finds the module that contains it, which need not be
  // the host's executable. Without version info the defaults above stand.
  if (const auto info = GetModuleVersionInfo(GetModuleHandleFromAddress(reinterpret_cast<const void*>(&x_dll_version)))) {
    product = info->productName;
    const auto& parts = info->fileVersion;
    fileVersion = vyBase::Version(parts[0], parts[1], parts[2], parts[3]).ToString(true, false);
  }
  auto copy = [](const QString& text, char* buffer, short size) {
    if (!buffer || size <= 0) return;
    // One byte is kept for the terminator: a size of 8 yields "Corvell" and the zero. A null
    // buffer or a size of 0 or less is left untouched.
    const QByteArray bytes = text.toUtf8().left(size - 1);
    std::memcpy(buffer, bytes.constData(), static_cast<size_t>(bytes.size()));
    buffer[bytes.size()] = '\0';
  };
  copy(product, name, nameSize);
  copy(fileVersion, version, versionSize);
}
