// A company that fills job fields with the last job used: its "Use last
// job" setting turned on in its master file, and the last job read anew, as
// the next task started reads it.
#pragma once

#include "com/runtime.h"
#include "core/suite/qzpreferredjob.h"
#include "testsupport/testenv.h"
#include "vycommon/header.h"
#include "vycommon/values.h"

#include <QDir>
#include <gtest/gtest.h>

namespace vytest {

inline void UseTheLastJob(vyioDataFile& master) {
  vyioHeader header(master, 1);
  vyBool use(true);
  header.AttachColumn(QStringLiteral("SPREJOB"), use);
  ASSERT_EQ(vyioStatus::Success, header.Update());
  ASSERT_EQ(S_OK, RegisterServerLibrary(QDir(ComponentFolder()).filePath(QStringLiteral("QZSettings.so"))));
  qzPreferredJob::DeleteInstance();
  ASSERT_TRUE(qzPreferredJob::Instance()->UsePrefill());
}

}  // namespace vytest
