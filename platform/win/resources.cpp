// String tables and version resources, read from the table that the build
// compiles into each module (see resource_table.h).
#include "win/resources.h"

#include "win/module.h"
#include "win/resource_table.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned kEntriesPerBlock = 16;

// A module that does not export the table function gives null, which the callers below treat as a
// module without resources.
const VyModuleResources* resourcesOf(HMODULE module) {
  auto table = reinterpret_cast<VyModuleResourcesFn>(GetProcAddress(module, "vyModuleResources"));
  return table ? table() : nullptr;
}

QString textOf(const char16_t* text) {
  return text ? QString::fromUtf16(text) : QString();
}

void copyVersion(const unsigned short (&from)[4], WORD (&to)[4]) { std::copy(from, from + 4, to); }

}  // namespace

// The binary search needs the table sorted by ascending blockId. It stops at the first block not
// below the wanted one, hence the second check of the id. The view points straight into the
// module's table and must not outlive it.
std::optional<std::u16string_view> FindStringBlock(HMODULE module, unsigned blockId) {
  const VyModuleResources* resources = resourcesOf(module);
  if (!resources || !resources->blocks) return std::nullopt;
  const VyStringBlock* begin = resources->blocks;
  const VyStringBlock* end = begin + resources->blockCount;
  const VyStringBlock* block = std::lower_bound(
      begin, end, blockId, [](const VyStringBlock& b, unsigned id) { return b.blockId < id; });
  if (block == end || block->blockId != blockId) return std::nullopt;
  return std::u16string_view(block->data, block->size);
}

// Id 35 lies in block 35 / 16 + 1 = 3 as entry 35 % 16 = 3, so the loop steps over entries 0, 1
// and 2 to reach its length unit.
std::optional<std::u16string_view> FindString(HMODULE module, UINT id) {
  const auto block = FindStringBlock(module, id / kEntriesPerBlock + 1);
  if (!block) return std::nullopt;
  std::size_t at = 0;
  for (unsigned entry = 0; entry < id % kEntriesPerBlock; ++entry) {
    if (at >= block->size()) return std::nullopt;
    // An entry takes its length unit plus its text: a length of 5 moves on by 6, an empty entry by
    // 1.
    at += 1 + (*block)[at];
  }
  if (at >= block->size()) return std::nullopt;
  const std::size_t length = (*block)[at];
  // The end is checked too, so a length that runs past the block yields nothing instead of a read
  // beyond it.
  if (length == 0 || at + 1 + length > block->size()) return std::nullopt;
  return block->substr(at + 1, length);
}

int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int max) {
  if (!buffer || max < 0) return 0;
  const auto text = FindString(module, id);
  // Here buffer is the address of a pointer, not room for text. The text has no terminator in the
  // table, so the caller must go by the returned length.
  if (max == 0) {
    *reinterpret_cast<const WCHAR**>(buffer) = text ? text->data() : nullptr;
    return text ? static_cast<int>(text->size()) : 0;
  }
  const std::size_t count = text ? std::min<std::size_t>(text->size(), max - 1) : 0;
  if (count) std::memcpy(buffer, text->data(), count * sizeof(WCHAR));
  buffer[count] = 0;
  return static_cast<int>(count);
}

int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int max) {
  if (!buffer || max <= 0) return 0;
  const auto text = FindString(module, id);
  QByteArray utf8 = text ? QString::fromUtf16(text->data(), text->size()).toUtf8() : QByteArray();
  // For a lone two-byte character and max 2, count starts at 1, byte 1 is a continuation byte, and
  // the loop backs up to 0: the result is empty.
  std::size_t count = std::min<std::size_t>(utf8.size(), max - 1);
  // Never end inside a character: back up over continuation bytes.
  if (count < static_cast<std::size_t>(utf8.size())) {
    while (count > 0 && (static_cast<unsigned char>(utf8[count]) & 0xC0) == 0x80) --count;
  }
  if (count) std::memcpy(buffer, utf8.constData(), count);
  buffer[count] = 0;
  return static_cast<int>(count);
}

// The texts are copied into QStrings, so the result does not depend on the module staying loaded.
std::optional<ModuleVersionInfo> GetModuleVersionInfo(HMODULE module) {
  const VyModuleResources* resources = resourcesOf(module);
  if (!resources || !resources->version) return std::nullopt;
  const VyVersionResource& version = *resources->version;
  ModuleVersionInfo info;
  copyVersion(version.fileVersion, info.fileVersion);
  copyVersion(version.productVersion, info.productVersion);
  info.language = version.language;
  info.productName = textOf(version.productName);
  info.fileDescription = textOf(version.fileDescription);
  info.internalName = textOf(version.internalName);
  info.originalFilename = textOf(version.originalFilename);
  info.companyName = textOf(version.companyName);
  info.legalCopyright = textOf(version.legalCopyright);
  return info;
}

QString ProgramName() {
  const auto version = GetModuleVersionInfo(nullptr);
  return version && !version->productName.isEmpty() ? version->productName : QCoreApplication::applicationName();
}

// The width is a minimum and the fourth part is left out: {1, 2, 345, 6} gives "01.02.345".
QString FormatShortVersion(const WORD version[4]) {
  return QStringLiteral("%1.%2.%3")
      .arg(version[0], 2, 10, QChar('0'))
      .arg(version[1], 2, 10, QChar('0'))
      .arg(version[2], 2, 10, QChar('0'));
}
