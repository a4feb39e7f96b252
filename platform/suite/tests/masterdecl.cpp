/*
 * Registers one file kind with vyioFileKinds, built from the inside out: the key table's columns
 * and index first, then the file that holds it.
 */
#include "masterdecl.h"

#include "vycommon/dictionary.h"

namespace suitetest {

void DeclareMasterFile() {
  vyioTableDecl keys;
  keys.number = 5;
  keys.name = QStringLiteral("keyfactory");
  keys.columns = {vyioColumnDecl::Alpha(QStringLiteral("KFNAME"), 30), vyioColumnDecl::Long(QStringLiteral("KFID"))};
  keys.indexes = {{0, {QStringLiteral("KFNAME")}, true}};
  vyioFileDecl master;
  master.code = QStringLiteral("QZM");
  master.baseName = QStringLiteral("master");
  master.tables = {keys};
  vyioFileKinds::Declare(master);
}

}  // namespace suitetest
