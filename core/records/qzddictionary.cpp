/*
 * Gathers the tables declared in the other sources into one list and wraps it with the file's
 * identity and schema version.
 */
#include "core/records/qzddictionary.h"

#include "core/contacts/doccontacttable.h"

std::vector<vyioTableDecl> qzdDictionary::Tables() {
  std::vector<vyioTableDecl> tables = DocumentTables();
  for (auto& table : ChangeManagementTables()) tables.push_back(std::move(table));
  tables.push_back(CorrespondenceLogTable());
  return tables;
}

vyioFileDecl qzdDictionary::FileDecl() {
  vyioFileDecl decl;
  decl.code = QStringLiteral("QZD");
  decl.baseName = QStringLiteral("document");
  // Code and numbers equal those of the QZD constant in qzspecs.cpp, so they change together.
  decl.firstNumber = 1;
  decl.secondNumber = 1301;
  decl.tables = Tables();
  decl.schemaVersion = kSchemaVersion;
  return decl;
}
