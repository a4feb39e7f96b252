/*
 * Builds the SDM kind with its single table in memory, then hands it to vyioFileKinds.
 */
#include "vycommon/globalfiles.h"

#include "vycommon/dictionary.h"

#include <mutex>

void vyioDeclareGlobalFiles() {
  static std::once_flag declared;
  // Threads arriving together wait here until the declaration is done; if it throws, the next call
  // tries again.
  std::call_once(declared, [] {
    vyioFileDecl design;
    design.code = QStringLiteral("SDM");
    design.baseName = QStringLiteral("global");
    vyioTableDecl order;
    order.number = 2;
    order.name = QStringLiteral("LOGORDER");
    order.columns = {vyioColumnDecl::Short("LCID"), vyioColumnDecl::Short("LCSEQ"), vyioColumnDecl::Alpha("LCNAME", 8)};
    order.indexes = {{0, {"LCID", "LCSEQ", "LCNAME"}, true}, {2, {"LCID", "LCNAME"}, false}};
    design.tables = {order};
    vyioFileKinds::Declare(design);
  });
}
