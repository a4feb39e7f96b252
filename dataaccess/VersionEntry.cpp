// x_dll_version: the product name and file version from the library's own
// version resource, for the suite's host.
#include "mfc/version.h"
#include "win/module.h"
#include "win/resources.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstring>

namespace {

// An address inside this library (an exported name could stand for another
// library's export of the same name).
const char anchor = 0;

// Copies text into a caller's buffer of `size` bytes with its terminating
// zero, never cutting a character in two.
void CopyOut(const QString& text, char* buffer, short size) {
  if (!buffer || size <= 0) return;
  QByteArray bytes = text.toUtf8().left(255);
  qsizetype length = std::min<qsizetype>(bytes.size(), size - 1);
  while (length > 0 && length < bytes.size() && (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80) --length;
  std::memcpy(buffer, bytes.constData(), static_cast<size_t>(length));
  buffer[length] = '\0';
}

}  // namespace

extern "C" void x_dll_version(char* productName, short productNameSize, char* version, short versionSize) {
  QString product = QStringLiteral("Alterstore");
  QString fileVersion = QStringLiteral("XX.XX.XX");
  if (HMODULE module = GetModuleHandleFromAddress(&anchor)) {
    if (const std::optional<ModuleVersionInfo> info = GetModuleVersionInfo(module)) {
      product = info->productName;
      const vyBase::Version parsed(info->fileVersion[0], info->fileVersion[1], info->fileVersion[2],
                                   info->fileVersion[3]);
      fileVersion = parsed.ToString(true, false);
    }
  }
  CopyOut(product, productName, productNameSize);
  CopyOut(fileVersion, version, versionSize);
}
