#include "vycommon/settingsiniread.h"

#include "vycommon/descriptor.h"

#include <atomic>
#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vyioSettingsFiles {
namespace {

// QSettings keeps what it read of a file by the file's name, and takes it
// again for a file of that name whose size and time of change are the
// same.  The name of a file in memory is that of its descriptor, which
// comes again: each text is given a time of change no other has had in
// this process, so that it is always read.
bool GiveATimeOfItsOwn(int file) {
  static std::atomic<qint64> given{0};
  const struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(++given), 0}};
  return ::futimens(file, times) == 0;
}

}  // namespace

std::optional<IniSettings> ReadIniText(const QByteArray& text, QString* why) {
  IniSettings read;
  if (text.isEmpty()) return read;
  const vyDescriptor memory(::memfd_create("vysettings", MFD_CLOEXEC));
  if (!memory.Valid() || !vyWriteAll(memory.Get(), text) || !GiveATimeOfItsOwn(memory.Get())) {
    *why = vySystemError(errno);
    return std::nullopt;
  }
  const QSettings settings(QStringLiteral("/proc/self/fd/%1").arg(memory.Get()), QSettings::IniFormat);
  for (const QString& key : settings.allKeys()) read.values.emplace_back(key, settings.value(key));
  read.status = settings.status();
  return read;
}

}  // namespace vyioSettingsFiles
