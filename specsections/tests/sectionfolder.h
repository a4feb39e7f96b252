// A fresh data folder whose master file holds the given standard
// specification sections (value, description), and the sections on file.
#pragma once

#include "core/records/sectionrecords.h"
#include "qzfilespecs.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"
#include "vycommon/xio.h"

#include <QUuid>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace sectiontest {

using Sections = std::vector<std::pair<QString, QString>>;

// Writes the sections in the master file of the data folder in use (made
// when it is missing).
inline void WriteSections(const Sections& sections) {
  short file = 0;
  ASSERT_EQ(0, xio_open_prenamed_file(QStringLiteral("QZM"), 0, 0, 0, 0, true, &file));
  for (const auto& [value, description] : sections) {
    ASSERT_EQ(0, xio_init_record(file, QZM_SPEC_SECTION));
    x_value_def text;
    text.text = value;
    ASSERT_EQ(0, xio_put_field(file, xio_num(file, 2, QZM_SPEC_SECTION, "SSVALUE"), text));
    text.text = description;
    ASSERT_EQ(0, xio_put_field(file, xio_num(file, 2, QZM_SPEC_SECTION, "SSDESC"), text));
    ASSERT_EQ(0, xio_wr_record(file, QZM_SPEC_SECTION));
  }
  (void)xio_close_file(file);
}

inline void MakeSectionFolder(const Sections& sections) {
  vyPath::SetDataFolder(vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::Id128)));
  WriteSections(sections);
}

// The sections on file, in value order, read through a file of their own.
inline Sections ReadSections() {
  Sections read;
  vyioDataFile master;
  if (master.OpenOrCreatePrenamed(QStringLiteral("QZM")) != 0) return read;
  SpecSection section(master, 0);
  for (vyioStatus::Status status = section.FetchFirst(false); status == vyioStatus::Success;
       status = section.FetchNext(false)) {
    read.emplace_back(section.Data().SSVALUE.Value(), section.Data().SSDESC.Value());
  }
  return read;
}

}  // namespace sectiontest
