// Layout of the resources that the build compiles into a module.  The build
// generates, for each module with resources, one source file that defines the
// exported function vyModuleResources() returning this table.
#pragma once

extern "C" {

struct VyStringBlock {
  unsigned short blockId;   // id / 16 + 1
  const char16_t* data;     // 16 entries: length, then that many units
  unsigned size;            // units in data
};

struct VyVersionResource {
  unsigned short fileVersion[4];
  unsigned short productVersion[4];
  unsigned short language;
  const char16_t* productName;
  const char16_t* fileDescription;
  const char16_t* internalName;
  const char16_t* originalFilename;
  const char16_t* companyName;
  const char16_t* legalCopyright;
};

struct VyModuleResources {
  const VyStringBlock* blocks;  // sorted by blockId
  unsigned blockCount;
  const VyVersionResource* version;  // nullptr when the module has none
};

using VyModuleResourcesFn = const VyModuleResources* (*)();
}
