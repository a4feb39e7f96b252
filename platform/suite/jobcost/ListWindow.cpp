/*
 * Lets the user pick an extra, cost code, category or commitment from a modal list. Each list
 * method turns its arguments into column criteria and names a table and code column; Pick reads
 * the rows, shows them in CodePicker and replaces the caller's string. That string works both
 * ways: its old text marks the starting row, and it comes back as the picked code, or empty after
 * a cancel.
 */
#include "suite/jobcost/ListWindow.h"

#include "com/bstr.h"
#include "suite/lookup/rowbinding.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using vysuite::jc::Criteria;

using vysuite::lookup::TextValue;

// The picker itself: a table of codes and descriptions.
class CodePicker : public QDialog {
 public:
  // Copies the texts into table items, so the rows need not outlive the constructor. The title
  // also heads the code column.
  CodePicker(const QString& title, const std::vector<vysuite::jc::Row>& rows, const QString& codeColumn,
             const QString& current) {
    setObjectName(QStringLiteral("JobCostListWindow"));
    setWindowTitle(title);
    table_ = new QTableWidget(int(rows.size()), 2, this);
    table_->setHorizontalHeaderLabels({title, QStringLiteral("Description")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    for (int row = 0; row < int(rows.size()); ++row) {
      const auto& source = rows[size_t(row)];
      table_->setItem(row, 0, new QTableWidgetItem(source.Text(codeColumn)));
      table_->setItem(row, 1, new QTableWidgetItem(source.Text(QStringLiteral("Description"))));
      // Ignores case, so "ab1" finds "AB1". Without a match no row is selected here.
      if (source.Text(codeColumn).compare(current, Qt::CaseInsensitive) == 0) table_->selectRow(row);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click acts as OK; the clicked cell is current by then, so Picked finds its row.
    connect(table_, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    layout->addWidget(buttons);
    resize(360, 260);
  }
  QTableWidget* Table() const { return table_; }
  QString Picked() const {
    const int row = table_->currentRow();
    // Without a current row the text is empty, so OK then has the same outcome as Cancel.
    return row < 0 || !table_->item(row, 0) ? QString() : table_->item(row, 0)->text();
  }

 private:
  QTableWidget* table_;
};

}  // namespace

// The string behind selection must be null or a valid BSTR on entry, because it is read and later
// freed.
HRESULT CJCListWindow::Pick(const char* table, const Criteria& criteria, const QString& codeColumn,
                            const QString& title, BSTR* selection) {
  if (!selection) return E_POINTER;
  HRESULT hr = S_OK;
  const auto rows = vysuite::jc::TableStore(DataFolder(), vysuite::jc::TableNamed(table)).Select(criteria, &hr);
  // Leaves before the window opens, with the caller's selection untouched.
  if (FAILED(hr)) return hr;
  CodePicker picker(title, rows, codeColumn, QStringFromBSTR(*selection));
  const QString picked = picker.exec() == QDialog::Accepted ? picker.Picked() : QString();
  // The old text was copied for the picker, so it can go now. SysFreeString accepts null.
  SysFreeString(*selection);
  *selection = SysAllocStringFromQString(picked);
  return S_OK;
}

HRESULT CJCListWindow::ExtraList(BSTR job, BSTR* selection) {
  Criteria criteria;
  // An empty job adds no criterion, so the extras of all jobs are listed.
  if (!QStringFromBSTR(job).isEmpty()) criteria.emplace_back(QStringLiteral("JobID"), TextValue(job));
  return Pick(vysuite::jc::kExtras, criteria, QStringLiteral("ExtraID"), QStringLiteral("Extra"), selection);
}

HRESULT CJCListWindow::CostCodeList(BSTR job, BSTR extra, long, BSTR* selection) {
  // Unlike in ExtraList, an empty job or extra stays in the criteria as a value to match. The
  // unnamed number is ignored.
  const Criteria criteria{{QStringLiteral("JobID"), TextValue(job)}, {QStringLiteral("ExtraID"), TextValue(extra)}};
  return Pick(vysuite::jc::kCostCodes, criteria, QStringLiteral("CostCodeID"), QStringLiteral("Cost Code"),
              selection);
}

HRESULT CJCListWindow::CategoryList(BSTR job, BSTR extra, BSTR costCode, BSTR* selection) {
  // Without both a job and a cost code the standard categories are offered. The extra has no say
  // in this: job "J1" with an empty cost code still gets the standard list.
  if (QStringFromBSTR(job).isEmpty() || QStringFromBSTR(costCode).isEmpty())
    return Pick(vysuite::jc::kStdCategories, {}, QStringLiteral("STDCategoryID"), QStringLiteral("Category"),
                selection);
  const Criteria criteria{{QStringLiteral("JobID"), TextValue(job)},
                          {QStringLiteral("ExtraID"), TextValue(extra)},
                          {QStringLiteral("CostCodeID"), TextValue(costCode)}};
  return Pick(vysuite::jc::kCategories, criteria, QStringLiteral("CategoryID"), QStringLiteral("Category"),
              selection);
}

// Adds a criterion only for a filter in use: vendor "V1" with openOnly 1 and committedOnly 0 gives
// VendorID "V1" and Closed 0. The unnamed numbers are ignored.
HRESULT CJCListWindow::CommitmentList(long, BSTR vendor, long openOnly, long, long committedOnly, BSTR* selection) {
  Criteria criteria;
  if (!QStringFromBSTR(vendor).isEmpty()) criteria.emplace_back(QStringLiteral("VendorID"), TextValue(vendor));
  // Any nonzero value turns the filter on, -1 as well as 1.
  if (openOnly) criteria.emplace_back(QStringLiteral("Closed"), vyioValue::FromInteger(0));
  if (committedOnly) criteria.emplace_back(QStringLiteral("CommittedToJC"), vyioValue::FromInteger(1));
  return Pick(vysuite::jc::kCommitments, criteria, QStringLiteral("CommitmentID"), QStringLiteral("Commitment"),
              selection);
}
