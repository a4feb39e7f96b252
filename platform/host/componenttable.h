// The component report as a table: a row for each class a component serves
// (one row for a component that serves none, or cannot be loaded), with the
// component, its version, the class, its ProgID and what the host found.
#pragma once

#include "host/componentcatalog.h"

#include <QTableWidget>

class ComponentReportTable : public QTableWidget {
 public:
  enum Column { kComponentColumn, kVersionColumn, kClassColumn, kProgIdColumn, kStateColumn, kColumnCount };

  explicit ComponentReportTable(QWidget* parent = nullptr);
  // Replaces the rows with those of the components.
  void ShowComponents(const QList<ComponentInfo>& components);

 private:
  void AddRow(const ComponentInfo& component, const ComClassInfo* cls);
};
