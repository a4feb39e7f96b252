// The body of a component's x_dll_version: the product name and the file
// version ("20.03.01") from the version resource of the library that holds
// `anchor`, or the component's name and "XX.XX.XX" when it has none.  Each
// text is cut to 255 bytes and to the caller's buffer, never in the middle of
// a character; a null buffer or a size of 0 gets nothing.
#pragma once

#include "mfc/version.h"
#include "win/module.h"
#include "win/resources.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstring>

namespace vyDllVersion {

inline void CopyOut(const QString& text, char* buffer, short size) {
  if (!buffer || size <= 0) return;
  QByteArray bytes = text.toUtf8().left(255);
  qsizetype length = std::min<qsizetype>(bytes.size(), size - 1);
  while (length > 0 && length < bytes.size() && (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80) --length;
  std::memcpy(buffer, bytes.constData(), static_cast<size_t>(length));
  buffer[length] = '\0';
}

inline void Fill(const void* anchor, const char* component, char* productName, short productNameSize, char* version,
                 short versionSize) {
  QString product = QString::fromLatin1(component);
  QString fileVersion = QStringLiteral("XX.XX.XX");
  if (HMODULE module = GetModuleHandleFromAddress(anchor)) {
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

}  // namespace vyDllVersion
