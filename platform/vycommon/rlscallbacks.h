// The data manager's call-backs into a plug-in, found by name in the
// plug-in's library: how a file's records are secured (record-level
// security), the write of a record's security id into another file, and
// the default text of a custom list before it is first edited.
//
//   rls_cb_setup_<code>_1(RlsSetupInfo*)        -> unsigned char
//   rls_cb_indirect_<code>_1(RlsIndirectInfo*)  -> short status
//   rls_cb_activate_indirect_writes(RlsActivateInfo*) -> short status
//   <product>_<list>_pre_edit_clist(CustomListInfo*)  -> bool
//
// (<code> and <product> in lower case: "rls_cb_setup_qzm_1", "qz_639_pre_edit_clist".)
#pragma once

#include "win/windef.h"

#include <QString>
#include <optional>
#include <string>

struct RlsSetupInfo {
  short queryPass = 0;          // nonzero: the query pass; 0: the apply pass
  short securedByOwnTable = 0;  // out (query): 1 the plug-in's own table secures the file's records, 0 indirectly
  std::string tableName;        // out (query): that table's name
  short reserved = 0;           // out (query): set to 0
};

// The offset of the job id (an 8-byte number) in a master-file job record
// buffer handed to an indirect write.
inline constexpr int kRlsJobIdOffset = 86;
inline constexpr int kRlsJobRecordSize = kRlsJobIdOffset + 8;

struct RlsIndirectInfo {
  const unsigned char* record = nullptr;  // the record buffer whose security changed
  std::string securityId;                 // its new security id
  short operation = 0;                    // 1: write the id
  short status = 0;                       // out
};

struct RlsActivateInfo {
  short open = 0;  // nonzero: open for indirect writes; 0: close
};

struct CustomListInfo {
  QString text;  // out: the list's items, separated by commas
};

// Fills a job record buffer for an indirect write.
void RlsPutJobId(unsigned char (&record)[kRlsJobRecordSize], double jobId);
double RlsJobIdOf(const unsigned char* record);

// What the two passes of a file's set-up gave.
struct RlsFileSetup {
  unsigned char queryAnswer = 0;
  unsigned char applyAnswer = 0;
  RlsSetupInfo query;
};

// The data manager's side: loads a plug-in by name and calls its
// call-backs.  Each call answers nothing when the plug-in does not export
// the call-back.
class vyRlsCallbacks {
 public:
  explicit vyRlsCallbacks(const QString& component);
  ~vyRlsCallbacks();
  vyRlsCallbacks(const vyRlsCallbacks&) = delete;
  vyRlsCallbacks& operator=(const vyRlsCallbacks&) = delete;

  bool Loaded() const { return module_ != nullptr; }

  // The query pass, then the apply pass.
  std::optional<RlsFileSetup> SetUpFile(const QString& code) const;
  std::optional<short> WriteIndirect(const QString& code, RlsIndirectInfo& info) const;
  std::optional<short> ActivateIndirectWrites(bool open) const;
  // The default text of a product's custom list.
  std::optional<QString> PreEditCustomList(const QString& product, short list) const;

 private:
  void* Function(const QString& name) const;

  HMODULE module_ = nullptr;
};
