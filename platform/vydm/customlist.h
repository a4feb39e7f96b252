// A drop-down list bound to a column of a data source: it shows the focus
// row's value of the column and puts the user's pick into the row as the
// column's new value.
#pragma once

#include "vydm/datasource.h"
#include "vydm/grid.h"

class QComboBox;

class vydmCustomListDropdownCtrl : public CWnd, public vydmDataSourceListener {
 public:
  vydmCustomListDropdownCtrl(CWnd* parent, UINT id, const vydmControlAttribs& attribs, vydmDataSource* source,
                             int column);
  ~vydmCustomListDropdownCtrl() override;

  void SetChoices(const QStringList& choices);
  QStringList Choices() const;
  // Picks a choice as the user would.
  bool Choose(const QString& text);
  QComboBox* ImplWindow() const;
  vydmDataSource* DataSource() const { return source_; }
  int Column() const { return column_; }

  void OnDataSourceChanged(vydmDataSource* source, Change change) override;

 private:
  void ShowValue();

  vydmDataSource* source_;
  int column_;
  bool showing_ = false;
};
