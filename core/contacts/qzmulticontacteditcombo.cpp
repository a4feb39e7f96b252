#include "core/contacts/qzmulticontacteditcombo.h"

#include "core/contacts/multicontacteditimpl.h"
#include "core/contacts/qzmulticontacteditbox.h"
#include "core/contacts/xmldocuments.h"
#include "vydm/vywin.h"

#include <QHBoxLayout>
#include <QWidget>

qzMultiContactEditCombo::qzMultiContactEditCombo(CWnd* parent, UINT id, UINT buttonId,
                                                 const vydmControlAttribs& attribs, const vydmDEXProxy& exchange,
                                                 int maximumLength, qzContactComboDataSet& dataSet, int)
    : exchange_(exchange) {
  auto* window = new QWidget;
  window->setGeometry(attribs.rect);
  TakeWindow(window, parent, id, attribs.style);
  // The field and its button fill the cell side by side.
  field_ = std::make_unique<qzMultiContactEditBox>(this, id, buttonId, vydmControlAttribs(0, 0, 0, 0, WS_CHILD | WS_VISIBLE),
                                                   exchange_, dataSet, maximumLength);
  auto* layout = new QHBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  QWidget* edit = field_->ImplWindow()->GetSafeHwnd();
  layout->addWidget(edit, 1);
  if (vyBmpButton* button = field_->FindButton()) layout->addWidget(button->GetSafeHwnd());
  window->setFocusProxy(edit);
  if (vydmDataSource* source = exchange_.Source()) source->AddListener(this);
}

qzMultiContactEditCombo::~qzMultiContactEditCombo() {
  if (vydmDataSource* source = exchange_.Source()) source->RemoveListener(this);
}

bool qzMultiContactEditCombo::WriteToDS() { return field_->WriteToDS(); }

void qzMultiContactEditCombo::ReadCell() { field_->Read(); }

QString qzMultiContactEditCombo::CellText(const QString& value) const {
  CContactsXML contacts;
  if (value.isEmpty() || !contacts.LoadXML(value)) return QString();
  QString names;
  QString id;
  QString name;
  for (int i = 0; contacts.GetContact(i, &id, &name); ++i) names += name + QStringLiteral("; ");
  return names;
}

void qzMultiContactEditCombo::OnDataSourceChanged(vydmDataSource*, Change change) {
  const QWidget* edit = field_->ImplWindow()->GetSafeHwnd();
  if (change != Change::Values || !edit || !edit->hasFocus()) field_->Read();
}
