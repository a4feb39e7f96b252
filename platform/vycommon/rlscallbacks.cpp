/*
 * Calls a plug-in's exported functions by name. Each call builds the export's name, has Function
 * look it up, casts the address to the call-back's signature and calls it, or answers nothing when
 * there is no such export. The constructor loads the library and the destructor frees it, so an
 * address found here must not be kept beyond the object's life.
 */
#include "vycommon/rlscallbacks.h"

#include "vycommon/suitedll.h"

#include <cstring>

void RlsPutJobId(unsigned char (&record)[kRlsJobRecordSize], double jobId) {
  // The offset 86 is not a multiple of 8, so the number is copied bytewise, into bytes 86 to 93,
  // rather than written through a double pointer.
  std::memcpy(record + kRlsJobIdOffset, &jobId, sizeof jobId);
}

double RlsJobIdOf(const unsigned char* record) {
  double jobId = 0;
  if (record) std::memcpy(&jobId, record + kRlsJobIdOffset, sizeof jobId);
  return jobId;
}

vyRlsCallbacks::vyRlsCallbacks(const QString& component) : module_(xdll_load_dll(component)) {}

vyRlsCallbacks::~vyRlsCallbacks() {
  if (module_) (void)xdll_free_dll(module_);
}

// Lower-cases the whole name, so that code "QZM" finds "rls_cb_setup_qzm_1".
void* vyRlsCallbacks::Function(const QString& name) const {
  return xdll_get_function(module_, name.toLower().toLatin1().constData());
}

std::optional<RlsFileSetup> vyRlsCallbacks::SetUpFile(const QString& code) const {
  using Setup = unsigned char (*)(RlsSetupInfo*);
  auto setup = reinterpret_cast<Setup>(Function(QStringLiteral("rls_cb_setup_%1_1").arg(code)));
  if (!setup) return std::nullopt;
  RlsFileSetup result;
  result.query.queryPass = 1;
  result.queryAnswer = setup(&result.query);
  // The apply pass gets a fresh block with queryPass 0, which leaves the query's answers in
  // result.query untouched.
  RlsSetupInfo apply;
  result.applyAnswer = setup(&apply);
  return result;
}

std::optional<short> vyRlsCallbacks::WriteIndirect(const QString& code, RlsIndirectInfo& info) const {
  using Indirect = short (*)(RlsIndirectInfo*);
  auto write = reinterpret_cast<Indirect>(Function(QStringLiteral("rls_cb_indirect_%1_1").arg(code)));
  if (!write) return std::nullopt;
  return write(&info);
}

std::optional<short> vyRlsCallbacks::ActivateIndirectWrites(bool open) const {
  using Activate = short (*)(RlsActivateInfo*);
  auto activate = reinterpret_cast<Activate>(Function(QStringLiteral("rls_cb_activate_indirect_writes")));
  if (!activate) return std::nullopt;
  RlsActivateInfo info;
  info.open = open ? 1 : 0;
  return activate(&info);
}

std::optional<QString> vyRlsCallbacks::PreEditCustomList(const QString& product, short list) const {
  using PreEdit = bool (*)(CustomListInfo*);
  auto preEdit = reinterpret_cast<PreEdit>(Function(QStringLiteral("%1_%2_pre_edit_clist").arg(product).arg(list)));
  if (!preEdit) return std::nullopt;
  CustomListInfo info;
  // A call-back that answers false gives nothing, just as a missing one does.
  if (!preEdit(&info)) return std::nullopt;
  return info.text;
}
