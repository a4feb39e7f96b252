// The host's first start, as a newcomer meets it: the default data folder is
// the sample company, and the entry form started from the desktop offers
// its jobs.

#include "desktopsession.h"

#include "host/componenttable.h"

#include "mfc/afxwin.h"
#include "testsupport/testenv.h"
#include "testsupport/useractions.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QMainWindow>
#include <QTableView>
#include <QToolButton>

namespace {

constexpr UINT kJobField = 1056;  // the entry form's job field

// The texts of the rows of the drop-down list that is open.
QStringList OpenListRows() {
  QStringList rows;
  QWidget* popup = QApplication::activePopupWidget();
  auto* table = popup ? popup->findChild<QTableView*>() : nullptr;
  if (!table) return rows;
  const QAbstractItemModel* model = table->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    QStringList cells;
    for (int column = 0; column < model->columnCount(); ++column)
      if (!table->isColumnHidden(column)) cells << model->index(row, column).data().toString();
    rows << cells.join(QLatin1Char(' ')).trimmed();
  }
  return rows;
}

TEST(FirstRun, TheEntryFormsJobListOffersTheSampleCompanysJobs) {
  // A user who has never run the host: no default data folder yet.
  {
    vytest::DesktopSession host{vytest::DesktopSession::AsTheHost{}};
    ASSERT_TRUE(host.Started()) << host.Error().toStdString();
    EXPECT_TRUE(host.MadeTheSampleCompany());
    EXPECT_TRUE(vytest::SaveScreenshot(host.Desktop().MainWindow(), "firstrun-desktop.png"));

    // The form opens modally: what the user does in it is armed first.
    QStringList offered;
    bool looked = false;
    vytest::user::OnNextModal([&](QWidget* form) {
      CWnd* job = CWnd::FromHandle(form)->GetDlgItem(kJobField);
      auto* dropButton = job ? job->GetSafeHwnd()->findChild<QToolButton*>() : nullptr;
      if (dropButton) {
        vytest::user::Click(dropButton);
        if (vytest::user::WaitFor([] { return QApplication::activePopupWidget() != nullptr; })) {
          offered = OpenListRows();
          EXPECT_TRUE(vytest::SaveScreenshot(QApplication::activePopupWidget(), "firstrun-entryform-joblist.png"));
        }
        EXPECT_TRUE(vytest::SaveScreenshot(form, "firstrun-entryform-jobs.png"));
        vytest::user::Key(Qt::Key_Escape);  // the list closes
      }
      looked = true;
      vytest::user::ClickButton(form, QStringLiteral("Cancel"));  // the unchanged form closes
    }, 15000);
    ASSERT_TRUE(host.ChooseTask(QStringLiteral("Correspondence Log Entry Details")));
    ASSERT_TRUE(vytest::user::WaitFor([&] { return looked; }, 15000));
    // The open jobs, by name; the closed one is not offered.
    EXPECT_EQ(offered, QStringList({"Harbour Offices (J-100)", "Mill Street Lofts (J-200)", "Riverside Clinic (J-300)"}));
    EXPECT_TRUE(vytest::user::WaitForNoModal());
  }
}

// The Component Report, opened from the View menu with the keys, shows
// every column of the components it lists at the desktop's opening size,
// the ProgID and the state whole.
TEST(FirstRun, TheComponentReportShowsEveryColumnAtTheDesktopsSize) {
  vytest::DesktopSession host{vytest::DesktopSession::AsTheHost{}};
  ASSERT_TRUE(host.Started()) << host.Error().toStdString();
  ComponentReportTable* table = host.Desktop().ComponentTable();
  const auto toggle = [] {
    vytest::user::Key(Qt::Key_V, Qt::AltModifier);
    ASSERT_TRUE(vytest::user::WaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    vytest::user::Key(Qt::Key_Return);  // "Component Report", the menu's one item
  };
  toggle();
  ASSERT_TRUE(vytest::user::WaitFor([table] { return table->isVisible(); }));
  EXPECT_TRUE(vytest::SaveScreenshot(host.Desktop().MainWindow(), "firstrun-componentreport.png"));
  ASSERT_GT(table->rowCount(), 0);
  const QHeaderView* header = table->horizontalHeader();
  const QAbstractItemView* view = table;  // where the width a column's texts need is public
  for (int column = 0; column < table->columnCount(); ++column) {
    SCOPED_TRACE(table->horizontalHeaderItem(column)->text().toStdString());
    const int left = header->sectionViewportPosition(column);
    EXPECT_GE(left, 0);
    EXPECT_LE(left + header->sectionSize(column), table->viewport()->width());
    if (column != ComponentReportTable::kClassColumn)
      EXPECT_GE(header->sectionSize(column), view->sizeHintForColumn(column));  // its texts whole
  }
  toggle();  // hidden again, as the next start finds it
  EXPECT_TRUE(vytest::user::WaitFor([table] { return !table->isVisible(); }));
}

}  // namespace
