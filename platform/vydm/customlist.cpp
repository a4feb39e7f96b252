#include "vydm/customlist.h"

#include <QComboBox>

vydmCustomListDropdownCtrl::vydmCustomListDropdownCtrl(CWnd* parent, UINT id, const vydmControlAttribs& attribs,
                                                       vydmDataSource* source, int column)
    : source_(source), column_(column) {
  auto* box = new QComboBox;
  box->setEditable(false);
  box->setGeometry(attribs.rect);
  TakeWindow(box, parent, id, attribs.style);
  QObject::connect(box, &QComboBox::activated, box, [this](int index) {
    if (!showing_ && source_ && index >= 0) source_->SetNewValue(column_, ImplWindow()->itemText(index));
  });
  if (source_) source_->AddListener(this);
}

vydmCustomListDropdownCtrl::~vydmCustomListDropdownCtrl() {
  if (source_) source_->RemoveListener(this);
}

QComboBox* vydmCustomListDropdownCtrl::ImplWindow() const { return qobject_cast<QComboBox*>(GetSafeHwnd()); }

void vydmCustomListDropdownCtrl::SetChoices(const QStringList& choices) {
  showing_ = true;
  ImplWindow()->clear();
  ImplWindow()->addItems(choices);
  showing_ = false;
  ShowValue();
}

QStringList vydmCustomListDropdownCtrl::Choices() const {
  QStringList choices;
  for (int at = 0; at < ImplWindow()->count(); ++at) choices << ImplWindow()->itemText(at);
  return choices;
}

bool vydmCustomListDropdownCtrl::Choose(const QString& text) {
  const int index = ImplWindow()->findText(text);
  if (index < 0) return false;
  ImplWindow()->setCurrentIndex(index);
  emit ImplWindow()->activated(index);
  return true;
}

void vydmCustomListDropdownCtrl::ShowValue() {
  if (!source_ || !ImplWindow()) return;
  showing_ = true;
  ImplWindow()->setCurrentIndex(ImplWindow()->findText(source_->NewValueAsString(column_)));
  showing_ = false;
}

void vydmCustomListDropdownCtrl::OnDataSourceChanged(vydmDataSource*, Change) { ShowValue(); }
