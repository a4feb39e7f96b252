#include "host/componenttable.h"

#include "host/hostreport.h"

#include <QHeaderView>

namespace {

QTableWidgetItem* cell(const QString& text, const QString& toolTip = QString()) {
  auto* item = new QTableWidgetItem(text);
  item->setToolTip(toolTip.isEmpty() ? text : toolTip);
  return item;
}

QTableWidgetItem* stateCell(const QString& text, bool sound) {
  QTableWidgetItem* item = cell(text);
  if (!sound) item->setForeground(QColor(0xb0, 0x1c, 0x1c));
  return item;
}

// A class by its description, with the description whole and the CLSID
// in its tip (the column may show the description cut short); the CLSID
// alone when it has none.
QTableWidgetItem* classCell(const ComClassInfo& cls) {
  const QString clsid = GuidToString(cls.clsid);
  return cls.description.isEmpty() ? cell(clsid) : cell(cls.description, cls.description + u'\n' + clsid);
}

}  // namespace

ComponentReportTable::ComponentReportTable(QWidget* parent) : QTableWidget(0, kColumnCount, parent) {
  setObjectName(QStringLiteral("componentReport"));
  setHorizontalHeaderLabels({QStringLiteral("Component"), QStringLiteral("Version"), QStringLiteral("Class"),
                             QStringLiteral("ProgID"), QStringLiteral("State")});
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAlternatingRowColors(true);
  setWordWrap(false);
  verticalHeader()->hide();
  // Every column shows whole but the classes' descriptions, which take
  // what is left (cut short where they must be): the ProgID and the state
  // are what a report is read for.
  horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  horizontalHeader()->setSectionResizeMode(kClassColumn, QHeaderView::Stretch);
  horizontalHeader()->setStretchLastSection(false);
}

void ComponentReportTable::ShowComponents(const QList<ComponentInfo>& components) {
  setRowCount(0);
  for (const ComponentInfo& component : components) {
    if (component.classes.isEmpty() || !ComponentStateIsSound(component)) AddRow(component, nullptr);
    for (const ComClassInfo& cls : component.classes) AddRow(component, &cls);
  }
}

void ComponentReportTable::AddRow(const ComponentInfo& component, const ComClassInfo* cls) {
  const int row = rowCount();
  insertRow(row);
  setItem(row, kComponentColumn, cell(component.name, component.path));
  setItem(row, kVersionColumn, cell(component.fileVersion));
  if (!cls) {
    setItem(row, kClassColumn, cell(QString()));
    setItem(row, kProgIdColumn, cell(QString()));
    setItem(row, kStateColumn, stateCell(ComponentStateText(component), ComponentStateIsSound(component)));
    return;
  }
  setItem(row, kClassColumn, classCell(*cls));
  setItem(row, kProgIdColumn, cell(cls->progId));
  setItem(row, kStateColumn, stateCell(ClassStateText(*cls), ClassStateIsSound(*cls)));
}
