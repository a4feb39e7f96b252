// What the upgrade tests share: a fresh data folder per test, the module's
// files opened by code, records written and read by field name, and the
// upgrade library loaded by name as the suite's upgrade run loads it.
#pragma once

#include "mfc/version.h"
#include "suite/options.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"
#include "vycommon/rundict.h"
#include "vycommon/suitedll.h"
#include "vycommon/upgradefile.h"
#include "vycommon/xio.h"

#include <QUuid>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace upgradetest {

using Fields = std::map<QString, x_value_def>;

inline x_value_def Text(const QString& text) {
  x_value_def value;
  value.text = text;
  return value;
}

inline x_value_def Number(double number) {
  x_value_def value;
  value.number = number;
  value.word = static_cast<short>(number);
  return value;
}

inline HMODULE Library(const char* name) {
  static std::map<QString, HMODULE> libraries;
  HMODULE& module = libraries[QString::fromLatin1(name)];
  if (!module) module = xdll_load_dll(QString::fromLatin1(name));
  return module;
}

template <class Function>
Function Export(const char* library, const char* name) {
  return reinterpret_cast<Function>(xdll_get_function(Library(library), name));
}

inline void SetOldVersion(UpgradeCallInfo& info, const vyBase::Version& version) {
  std::memcpy(info.oldVersion, version.AllParts().data(), sizeof info.oldVersion);
}

class UpgradeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::Id128));
    vyPath::SetDataFolder(folder_);
    (void)vysuite::SetApplicationInstalled(folder_, "JC", false);
  }
  void TearDown() override {
    for (const auto& [code, number] : files_) (void)xio_close_file(number);
  }

  const QString& Folder() const { return folder_; }

  short File(const char* code) {
    short& number = files_[QString::fromLatin1(code)];
    if (!number) EXPECT_EQ(0, xio_open_prenamed_file(QString::fromLatin1(code), 0, 0, 0, 0, true, &number)) << code;
    return number;
  }

  short Field(short file, short table, const char* name) {
    const short field = xio_num(file, 2, table, QString::fromLatin1(name));
    EXPECT_NE(0, field) << name;
    return field;
  }

  void Put(short file, short table, const Fields& fields) {
    for (const auto& [name, value] : fields)
      ASSERT_EQ(0, xio_put_field(file, Field(file, table, name.toLatin1().constData()), value)) << name.toStdString();
  }

  void Write(const char* code, short table, const Fields& fields) {
    const short file = File(code);
    ASSERT_EQ(0, xio_init_record(file, table));
    Put(file, table, fields);
    ASSERT_EQ(0, xio_wr_record(file, table));
  }

  // Reads the record with that key (primary index) into the buffer; its status.
  short Read(const char* code, short table, const Fields& key) {
    const short file = File(code);
    (void)xio_init_record(file, table);
    Put(file, table, key);
    return xio_rd_record(file, table, 0, 0);
  }

  x_value_def Get(const char* code, short table, const char* name) {
    x_value_def value;
    (void)xio_get_field(File(code), Field(File(code), table, name), value);
    return value;
  }

  // Every record of a table, the named fields of each.
  std::vector<std::vector<QString>> All(const char* code, short table, const std::vector<const char*>& names) {
    std::vector<std::vector<QString>> rows;
    const short file = File(code);
    for (short status = xio_rd_first(file, table); status == 0; status = xio_rd_next(file, table)) {
      std::vector<QString> row;
      for (const char* name : names) {
        const x_value_def value = Get(code, table, name);
        row.push_back(value.text.isEmpty() ? QString::number(value.number) : value.text);
      }
      rows.push_back(row);
    }
    return rows;
  }

  // One call of the upgrade entry over a file that is both the old and the
  // new file (the record being converted is in its buffer); the file is that
  // of fileCode, else of code.
  short Call(const char* code, bool filePass, short stage, short recordType, const vyBase::Version& old,
             const char* fileCode = nullptr) {
    UpgradeCallInfo info;
    info.filePass = filePass ? 1 : 0;
    info.stage = stage;
    info.recordType = recordType;
    std::strncpy(info.code, code, sizeof info.code - 1);
    SetOldVersion(info, old);
    info.oldFile = info.newFile = File(fileCode ? fileCode : code);
    using Entry = short (*)(UpgradeCallInfo*);
    auto entry = Export<Entry>("Fieldbase", "x_upgrade_dllcall");
    EXPECT_NE(nullptr, entry);
    return entry ? entry(&info) : short(-1);
  }

 private:
  QString folder_;
  std::map<QString, short> files_;
};

}  // namespace upgradetest
