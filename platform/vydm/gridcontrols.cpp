#include "vydm/gridcontrols.h"

#include "vycommon/customlists.h"
#include "vycommon/decimalround.h"
#include "vycommon/paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

bool vydmIsChecked(const QString& value) {
  const QString plain = value.trimmed().toLower();
  return plain == u"yes" || plain == u"y" || plain == u"true" || plain == u"1";
}

// ---- check boxes

vydmCheckBox::vydmCheckBox(CWnd* parent, UINT id, const vydmControlAttribs& attribs, const QString& caption,
                           const vydmDEXProxy& dex)
    : dex_(dex) {
  auto* box = new QCheckBox(caption);
  box->setGeometry(attribs.rect);
  box->setAutoFillBackground(true);
  TakeWindow(box, parent, id, attribs.style);
  QObject::connect(box, &QCheckBox::clicked, box, [this](bool checked) {
    if (!reading_) OnClicked(checked);
  });
  if (vydmDataSource* source = dex_.Source()) source->AddListener(this);
  Read();
}

vydmCheckBox::~vydmCheckBox() {
  if (vydmDataSource* source = dex_.Source()) source->RemoveListener(this);
}

QCheckBox* vydmCheckBox::ImplWindow() const { return qobject_cast<QCheckBox*>(GetSafeHwnd()); }

bool vydmCheckBox::IsChecked() const { return ImplWindow() && ImplWindow()->isChecked(); }

void vydmCheckBox::Click() {
  if (ImplWindow() && ImplWindow()->isEnabled()) ImplWindow()->click();
}

void vydmCheckBox::Read() {
  if (!ImplWindow()) return;
  reading_ = true;
  ImplWindow()->setChecked(vydmIsChecked(dex_.Value()));
  reading_ = false;
}

void vydmCheckBox::OnClicked(bool checked) {
  if (!dex_.SetValue(checked ? QStringLiteral("Yes") : QStringLiteral("No"), 0, true)) Read();
}

QString vydmCheckBox::CellText(const QString& value) const {
  return vydmIsChecked(value) ? QStringLiteral("X") : QString();
}

vydmBmpCheckBox::vydmBmpCheckBox(CWnd* parent, UINT id, const vydmControlAttribs& attribs, const QString& caption,
                                 const vydmDEXProxy& dex, UINT checkedBitmap, UINT clearedBitmap)
    : vydmCheckBox(parent, id, attribs, caption, dex), checked_(checkedBitmap), cleared_(clearedBitmap) {}

void vydmBmpCheckBox::OnClicked(bool) {
  Read();  // the picture follows the row, not the click
  vydmDataSource* source = dex_.Source();
  if (source && source->Callbacks()) (void)source->Callbacks()->FireCtl(this, GetDlgCtrlID(), vydmCTL_EVT_CLICKED, source);
}

QString vydmBmpCheckBox::CellText(const QString& value) const {
  return vydmIsChecked(value) ? QStringLiteral("@") : QString();
}

// ---- multi-line text

namespace {
// Alt+Down and Alt+Up in the line open or close the box.
class DropKeys : public QObject {
 public:
  explicit DropKeys(vydmMultiLineEditCombo& combo) : combo_(combo) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!(key->modifiers() & Qt::AltModifier) || (key->key() != Qt::Key_Down && key->key() != Qt::Key_Up)) return false;
    combo_.DropDown(!combo_.IsDroppedDown());
    return true;
  }

 private:
  vydmMultiLineEditCombo& combo_;
};

QString OnOneLine(const QString& text) {
  QString line = text;
  line.replace(QLatin1String("\r\n"), QLatin1String(" "));
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return line;
}
}  // namespace

vydmMultiLineEditCombo::vydmMultiLineEditCombo(CWnd* parent, UINT id, const vydmControlAttribs& attribs,
                                               const vydmDEXProxy& dex, int maxLength, int)
    : dex_(dex), maxLength_(maxLength > 0 ? maxLength : 32767) {
  auto* window = new QWidget;
  auto* layout = new QHBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  edit_ = new QLineEdit(window);
  edit_->setMaxLength(maxLength_);
  button_ = new QToolButton(window);
  button_->setArrowType(Qt::DownArrow);
  button_->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(edit_, 1);
  layout->addWidget(button_);
  window->setFocusProxy(edit_);
  window->setGeometry(attribs.rect);
  box_ = new QPlainTextEdit(window);
  box_->setWindowFlags(Qt::Popup);
  box_->setTabChangesFocus(true);
  TakeWindow(window, parent, id, attribs.style);
  QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this](const QString& text) {
    if (!reading_) OnEdited(text);
  });
  keys_ = std::make_unique<DropKeys>(*this);
  edit_->installEventFilter(keys_.get());
  QObject::connect(button_, &QToolButton::clicked, window, [this] { DropDown(!IsDroppedDown()); });
  QObject::connect(box_, &QPlainTextEdit::textChanged, box_, [this] {
    if (reading_ || readOnly_) return;
    QString text = box_->toPlainText();
    if (text.size() > maxLength_) {
      text.truncate(maxLength_);
      Show(text);
    }
    OnEdited(text);
  });
  if (vydmDataSource* source = dex_.Source()) source->AddListener(this);
  Read();
}

vydmMultiLineEditCombo::~vydmMultiLineEditCombo() {
  if (vydmDataSource* source = dex_.Source()) source->RemoveListener(this);
  if (edit_) edit_->removeEventFilter(keys_.get());
}

void vydmMultiLineEditCombo::Show(const QString& text) {
  reading_ = true;
  text_ = text;
  if (edit_) {
    if (edit_->text() != OnOneLine(text)) edit_->setText(OnOneLine(text));
    edit_->setReadOnly(readOnly_ || text.contains(QLatin1Char('\n')));
  }
  if (box_ && box_->toPlainText() != text) box_->setPlainText(text);
  reading_ = false;
}

void vydmMultiLineEditCombo::Write(const QString& text) {
  text_ = text.left(maxLength_);
  if (!dex_.SetValue(text_, 0, true)) Read();
}

void vydmMultiLineEditCombo::Type(const QString& text) {
  if (readOnly_) return;
  Show(text.left(maxLength_));
  OnEdited(text.left(maxLength_));
}

void vydmMultiLineEditCombo::Read() { Show(dex_.Value()); }

void vydmMultiLineEditCombo::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  if (box_) box_->setReadOnly(readOnly);
  Show(CurrentText());
}

void vydmMultiLineEditCombo::ReplaceDropButton(QWidget* button) {
  if (!button_ || !GetSafeHwnd()) return;
  auto* layout = static_cast<QHBoxLayout*>(GetSafeHwnd()->layout());
  button->setParent(GetSafeHwnd());
  delete layout->replaceWidget(button_, button);
  button_->hide();
  button->show();
}

QRect vydmMultiLineEditCombo::DropRect() const {
  QWidget* window = GetSafeHwnd();
  return QRect(window->mapToGlobal(QPoint(0, window->height())),
               QSize(std::max(window->width(), 240), 6 * window->fontMetrics().height()));
}

void vydmMultiLineEditCombo::DropDown(bool drop) {
  if (!box_ || !GetSafeHwnd()) return;
  if (!drop) {
    box_->hide();
    Show(CurrentText());
    return;
  }
  if (box_->toPlainText() != CurrentText()) {
    reading_ = true;
    box_->setPlainText(CurrentText());
    reading_ = false;
  }
  box_->setGeometry(DropRect());
  box_->show();
  box_->setFocus();
}

QLineEdit* vydmMultiLineEditCombo::Edit() const { return edit_; }

QPlainTextEdit* vydmMultiLineEditCombo::Box() const { return box_; }

bool vydmMultiLineEditCombo::IsDroppedDown() const { return box_ && box_->isVisible(); }

QString vydmMultiLineEditCombo::CellText(const QString& value) const { return OnOneLine(value); }

void vydmMultiLineEditCombo::OnDataSourceChanged(vydmDataSource*, Change change) {
  const bool typing = edit_ && (edit_->hasFocus() || IsDroppedDown());
  if (change != Change::Values || !typing) Read();
}

// ---- choices

vydmDEXtoDSCustomListCol::vydmDEXtoDSCustomListCol(vydmDataSource* source, const QString& columnId, long list, int)
    : vydmDEXtoDSChoiceCol(source, source ? source->IndexForColumn(columnId) : -1, {}), list_(list) {
  SetChoices(xk_read_custom_list(vyPath::DataFolder(), list).value_or(QStringList()));
}

vyDropEditList::vyDropEditList(QComboBox* box) : box_(box) {}

void vyDropEditList::SetAllowEntry(bool allow) {
  if (box_) box_->setEditable(allow);
}

bool vyDropEditList::AllowEntry() const { return box_ && box_->isEditable(); }

void vyDropEditList::SetAllowBlank(bool allow) {
  if (!box_) return;
  const int blank = box_->findText(QString());
  if (allow && blank < 0) box_->addItem(QString());
  if (!allow && blank >= 0) box_->removeItem(blank);
}

bool vyDropEditList::AllowBlank() const { return box_ && box_->findText(QString()) >= 0; }

// ---- numbers

QString vyNumEditFormatter::Format(const QString& text) const {
  const QString plain = Unformat(text);
  if (plain.isEmpty() && (format_ & vyNUM_BLANK)) return {};
  bool number = false;
  const double value = plain.isEmpty() ? 0.0 : plain.toDouble(&number);
  if (!plain.isEmpty() && !number) return text;
  return vyDecimal::Fixed(value, decimals_);
}

QString vyNumEditFormatter::Unformat(const QString& text) const {
  QString plain = text.trimmed();
  plain.remove(QLatin1Char(','));
  return plain;
}

bool vyNumEditFormatter::IsValid(const QString& text) const {
  const QString plain = Unformat(text);
  if (plain.isEmpty()) return true;
  bool number = false;
  (void)plain.toDouble(&number);
  const qsizetype point = plain.indexOf(QLatin1Char('.'));
  return number && (point < 0 || plain.size() - point - 1 <= decimals_);
}
