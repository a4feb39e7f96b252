// A second user of a data file, in a process of its own, for the
// cross-process tests.  It reads commands from its standard input, one a
// line, and answers each with one line "ok <status>" (or "row <values>"):
//
//   open <folder>          open the test file of that data folder
//   lock <id>              fetch person <id> with lock
//   unlock                 give the lock back
//   insert <id> <name>     insert a person
//   read <id>              fetch person <id>: "row <id> <name>" or "ok <status>"
//   begin <group>          start a transaction of the group
//   commit <group>         commit it
//   saveloop <folder> <group> <first id>
//                          open the test file and the second test file of
//                          the folder in the group, answer, then save
//                          person n to both files in one group
//                          transaction, n = first id, first id + 1, ...
//                          until killed
//   upgrade <folder> <path>
//                          upgrade the data file at the path to its
//                          dictionary in that data folder (x_upgrade_file)
//   quit
//
// It stays alive until it is told to quit or is killed.

#include "../testfiles.h"
#include "vycommon/paths.h"
#include "vycommon/upgradefile.h"
#include "vycommon/xio.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

using namespace vytestfiles;

namespace {

[[noreturn]] void SaveForever(QTextStream& out, short group, long id) {
  vyioDataFile first(0, 0, 0, group);
  vyioDataFile second(0, 0, 0, group);
  auto status = first.OpenOrCreatePrenamed("TST");
  if (status == vyioStatus::Success) status = second.OpenOrCreatePrenamed(kSecondKind);
  out << "ok " << status << Qt::endl;
  for (;; ++id) {
    if (xio_start_transaction(group) != vyioStatus::Success) continue;
    const QByteArray name = QByteArray::number(id);  // names are a unique key
    if (AddPeople(first, {{id, name.constData(), "Twice", 1}}) == vyioStatus::Success &&
        AddPeople(second, {{id, name.constData(), "Twice", 1}}) == vyioStatus::Success) {
      (void)xio_commit_transaction(group);
    } else {
      xio_rollback_transaction(group);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  DeclareTestKind();
  QTextStream in(stdin);
  QTextStream out(stdout);
  std::unique_ptr<vyioDataFile> file;
  std::unique_ptr<vyioCursor> cursor;
  Person person;
  auto answer = [&](int status) {
    out << "ok " << status << Qt::endl;
  };
  while (!in.atEnd()) {
    const QStringList words = in.readLine().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) continue;
    const QString& command = words[0];
    if (command == u"quit") break;
    if (command == u"saveloop" && words.size() == 4) {
      vyPath::SetDataFolder(words[1]);
      SaveForever(out, static_cast<short>(words[2].toInt()), words[3].toLong());
    }
    if (command == u"upgrade" && words.size() == 3) {
      vyPath::SetDataFolder(words[1]);
      answer(x_upgrade_file(0, words[2], 1));
      continue;
    }
    if (command == u"open" && words.size() == 3) {
      vyPath::SetDataFolder(words[1]);
      file = std::make_unique<vyioDataFile>(0, 0, 0, static_cast<short>(words[2].toInt()));
      const auto status = file->OpenOrCreatePrenamed("TST");
      cursor = std::make_unique<vyioCursor>(*file, kPeople, 0);
      person.Bind(*cursor);
      answer(status);
    } else if (!cursor) {
      answer(vyioStatus::FileNotOpen);
    } else if (command == u"lock" && words.size() == 2) {
      person.id = words[1].toLong();
      answer(cursor->FetchEQ(true));
    } else if (command == u"unlock") {
      answer(cursor->Unlock(vyioCursor::UnlockAll));
    } else if (command == u"insert" && words.size() == 3) {
      cursor->Initialize();
      person.id = words[1].toLong();
      person.name = words[2];
      answer(cursor->Insert());
    } else if (command == u"read" && words.size() == 2) {
      person.id = words[1].toLong();
      const auto status = cursor->FetchEQ(false);
      if (status == vyioStatus::Success)
        out << "row " << person.id.Value() << ' ' << person.name.Format() << Qt::endl;
      else
        answer(status);
    } else if (command == u"begin" && words.size() == 2) {
      answer(xio_start_transaction(static_cast<short>(words[1].toInt())));
    } else if (command == u"commit" && words.size() == 2) {
      answer(xio_commit_transaction(static_cast<short>(words[1].toInt())));
    } else {
      answer(vyioStatus::Failed);
    }
  }
  cursor.reset();
  file.reset();
  return 0;
}
