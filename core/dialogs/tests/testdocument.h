// The document table of the dialog tests: a table of the document file with
// a number, a title and a job, shared by the tests and their reader process.
#pragma once

#include "vycommon/dictionary.h"

namespace qzdlgtest {

constexpr short kDocumentTable = 90;

inline void DeclareTestDocuments() {
  vyioFileDecl decl;
  decl.code = "QZD";
  decl.baseName = "document";
  decl.firstNumber = 1;
  decl.secondNumber = 1301;
  vyioTableDecl table;
  table.number = kDocumentTable;
  table.name = "TESTDOCUMENT";
  table.columns = {vyioColumnDecl::Alpha("DOCNUM", 12).Describe("Number"),
                   vyioColumnDecl::Alpha("TITLE", 40).Describe("Title"),
                   vyioColumnDecl::Alpha("JOB", 12).Describe("Job")};
  table.indexes = {{0, {"DOCNUM"}, true}};
  decl.tables = {table};
  vyioFileKinds::Declare(decl);
}

}  // namespace qzdlgtest
