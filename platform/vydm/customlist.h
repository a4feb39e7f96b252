// A drop-down list bound to a column of a data source: it shows the focus
// row's value of the column and puts the user's pick into the row as the
// column's new value.  Made over a choice exchange, it offers the
// exchange's choices (and owns the exchange); it then also lets the user
// type a text of his own unless its settings (ImplControl) forbid it; a
// list that takes no typing opens on Down (in a grid cell too), as every
// list does on Alt+Down, Alt+Up and F4.
#pragma once

#include "vydm/datasource.h"
#include "vydm/grid.h"

#include <memory>

class vydmDEXtoDSChoiceCol;
class vyDropEditList;

class QComboBox;

class vydmCustomListDropdownCtrl : public CWnd, public vydmDataSourceListener, public vydmGridCellControl {
 public:
  vydmCustomListDropdownCtrl(CWnd* parent, UINT id, const vydmControlAttribs& attribs, vydmDataSource* source,
                             int column);
  vydmCustomListDropdownCtrl(CWnd* parent, UINT id, const vydmControlAttribs& attribs, vydmDEXtoDSChoiceCol* dex,
                             int = 0);
  ~vydmCustomListDropdownCtrl() override;
  vyDropEditList* ImplControl() const { return settings_.get(); }
  int CellColumn() const override { return column_; }
  void ReadCell() override { ShowValue(); }
  bool IsClosedList() const override;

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

  void Build(const vydmControlAttribs& attribs, CWnd* parent, UINT id);

  vydmDataSource* source_;
  int column_;
  bool showing_ = false;
  std::unique_ptr<vydmDEXtoDSChoiceCol> dex_;
  std::unique_ptr<vyDropEditList> settings_;
  std::unique_ptr<QObject> keys_;
};
