/*
 * Each constructor makes a freshly named test folder, points the data folder at it and only then
 * opens its file, because opening takes a file code and no path.
 */
#include "recordsfixture.h"

#include "testsupport/testenv.h"
#include "vycommon/paths.h"

#include <QUuid>
#include <gtest/gtest.h>

MasterFolder::MasterFolder()
    : folder_(vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::WithoutBraces))) {
  vyPath::SetDataFolder(folder_);
  EXPECT_EQ(file_.OpenOrCreatePrenamed(QZM.Code()), vyioStatus::Success);
}

DocumentFolder::DocumentFolder()
    : folder_(vytest::MakeTestFolder(QUuid::createUuid().toString(QUuid::WithoutBraces))) {
  vyPath::SetDataFolder(folder_);
  EXPECT_EQ(files_.Open(QZD, 1), vyioStatus::Success);
}
