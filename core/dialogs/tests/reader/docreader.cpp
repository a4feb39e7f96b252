// A second process for the dialog tests: prints the title of a document of
// the test table in a data folder ("<missing>" when there is none).
//   fieldcore_docreader <data folder> <number>

#include "../testdocument.h"
#include "vycommon/cursor.h"
#include "vycommon/paths.h"
#include "vycommon/textvalues.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) return 2;
  qzdlgtest::DeclareTestDocuments();
  vyPath::SetDataFolder(QString::fromLocal8Bit(argv[1]));
  vyioDataFile file;
  if (file.OpenPrenamed("QZD") != vyioStatus::Success) return 3;
  vyAlpha number;
  vyAlpha title;
  vyioCursor cursor(file, qzdlgtest::kDocumentTable, 0);
  cursor.AttachColumn("DOCNUM", number);
  cursor.AttachColumn("TITLE", title);
  number = QString::fromLocal8Bit(argv[2]);
  const bool found = cursor.FetchEQ() == vyioStatus::Success;
  std::printf("%s\n", found ? title.Format().toUtf8().constData() : "<missing>");
  return 0;
}
