// Command bars: an ordered set of named bars, each with its controls.
#include "office/office.h"

#include "com/atlbase.h"
#include "com/bstr.h"
#include "com/dispevents.h"
#include "com/variant.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace office {
namespace {

HRESULT PutText(const QString& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringFromQString(text);
  return S_OK;
}

// Going out, true must become VARIANT_TRUE, which is -1, not 1. The setters go the other way and
// take whatever differs from VARIANT_FALSE as true.
HRESULT PutBool(bool value, VARIANT_BOOL* out) {
  if (!out) return E_POINTER;
  *out = value ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT PutLong(long value, long* out) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

class CBar;
class CBars;

using ButtonPoint = IConnectionPointImpl<class CControl, &DIID_CommandBarButtonEvents>;
using ComboPoint = IConnectionPointImpl<class CControl, &DIID_CommandBarComboBoxEvents>;

// One class serves buttons and lists alike: type_ decides whether the list methods work and which
// of the two connection points Execute fires. The bar holds a control by reference while the
// control points back with a plain pointer, so they form no reference cycle; in return, that
// pointer must be cleared whenever the control leaves its bar.
class CControl : public CComObjectRootEx<CComSingleThreadModel>,
                 public IDispatchImpl<CommandBarControl>,
                 public IConnectionPointContainerImpl<CControl, ButtonPoint, ComboPoint>,
                 public ButtonPoint,
                 public ComboPoint {
 public:
  VY_COM_INTERFACES(CControl, VY_COM_ENTRY(CommandBarControl), VY_COM_ENTRY2(IDispatch, CommandBarControl),
                    VY_COM_ENTRY(IConnectionPointContainer))

  void Place(CBar* bar, long type) {
    bar_ = bar;
    type_ = type;
  }
  // From here on Execute and Delete answer E_FAIL instead of following a pointer to a bar that may
  // be gone; the properties still work.
  void Detach() { bar_ = nullptr; }

  HRESULT get_Type(long* type) override { return PutLong(type_, type); }
  HRESULT get_Tag(BSTR* tag) override { return PutText(tag_, tag); }
  HRESULT put_Tag(BSTR tag) override { return Set(tag_, QStringFromBSTR(tag)); }
  HRESULT get_Caption(BSTR* caption) override { return PutText(caption_, caption); }
  HRESULT put_Caption(BSTR caption) override { return Set(caption_, QStringFromBSTR(caption)); }
  HRESULT get_TooltipText(BSTR* text) override { return PutText(tooltip_, text); }
  HRESULT put_TooltipText(BSTR text) override { return Set(tooltip_, QStringFromBSTR(text)); }
  HRESULT get_Enabled(VARIANT_BOOL* enabled) override { return PutBool(enabled_, enabled); }
  HRESULT put_Enabled(VARIANT_BOOL enabled) override { return Set(enabled_, enabled != VARIANT_FALSE); }
  HRESULT get_Visible(VARIANT_BOOL* visible) override { return PutBool(visible_, visible); }
  HRESULT put_Visible(VARIANT_BOOL visible) override { return Set(visible_, visible != VARIANT_FALSE); }
  HRESULT get_BeginGroup(VARIANT_BOOL* begins) override { return PutBool(beginGroup_, begins); }
  HRESULT put_BeginGroup(VARIANT_BOOL begins) override { return Set(beginGroup_, begins != VARIANT_FALSE); }
  HRESULT get_Width(long* width) override { return PutLong(width_, width); }
  HRESULT put_Width(long width) override { return width < 0 ? E_INVALIDARG : Set(width_, width); }
  HRESULT get_Style(long* style) override { return PutLong(style_, style); }
  HRESULT put_Style(long style) override {
    return style < msoButtonAutomatic || style > msoButtonIconAndCaption ? E_INVALIDARG : Set(style_, style);
  }

  HRESULT Execute() override;
  HRESULT Delete() override;

  HRESULT AddItem(BSTR text) override {
    if (!IsList()) return E_NOTIMPL;
    items_ << QStringFromBSTR(text);
    return S_OK;
  }
  HRESULT Clear() override {
    if (!IsList()) return E_NOTIMPL;
    items_.clear();
    // The index has to go back to 0 with the items, or get_Text would reach into an empty list.
    listIndex_ = 0;
    return S_OK;
  }
  HRESULT get_ListCount(long* count) override {
    return IsList() ? PutLong(static_cast<long>(items_.size()), count) : E_NOTIMPL;
  }
  HRESULT get_List(long index, BSTR* text) override {
    if (!IsList()) return E_NOTIMPL;
    // Callers count items from 1, items_ from 0: with three items, 1 to 3 are valid and 3 reads
    // items_.at(2).
    if (index < 1 || index > items_.size()) return E_INVALIDARG;
    return PutText(items_.at(index - 1), text);
  }
  HRESULT get_ListIndex(long* index) override { return IsList() ? PutLong(listIndex_, index) : E_NOTIMPL; }
  HRESULT put_ListIndex(long index) override {
    if (!IsList()) return E_NOTIMPL;
    // Unlike in get_List, 0 is valid and means that nothing is chosen: with three items 0 to 3
    // pass and 4 is refused. Setting the index fires no event; Execute does that.
    if (index < 0 || index > items_.size()) return E_INVALIDARG;
    listIndex_ = index;
    return S_OK;
  }
  HRESULT get_Text(BSTR* text) override {
    if (!IsList()) return E_NOTIMPL;
    return PutText(listIndex_ > 0 ? items_.at(listIndex_ - 1) : QString(), text);
  }

 private:
  template <class T, class V>
  HRESULT Set(T& field, V value) {
    field = value;
    return S_OK;
  }
  bool IsList() const { return type_ == msoControlDropdown || type_ == msoControlComboBox; }

  CBar* bar_ = nullptr;
  long type_ = msoControlButton;
  QString tag_, caption_, tooltip_;
  bool enabled_ = true, visible_ = true, beginGroup_ = false;
  long width_ = 0, style_ = msoButtonAutomatic, listIndex_ = 0;
  QStringList items_;
};

// A bar keeps its controls in the order they were added and is attached while bars_ is set. Once
// detached it has no controls, its name and flags can still be read, and whatever needs the set
// answers E_FAIL.
class CBar : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<CommandBar> {
 public:
  VY_COM_INTERFACES(CBar, VY_COM_ENTRY(CommandBar), VY_COM_ENTRY2(IDispatch, CommandBar))

  void Place(CBars* bars, const QString& name, bool temporary) {
    bars_ = bars;
    name_ = name;
    temporary_ = temporary;
  }
  void Detach() {
    bars_ = nullptr;
    // Back pointers are cleared before the references go: a control held elsewhere, such as a
    // button on the program's list, outlives clear() and must not keep pointing at this bar. The
    // cast holds because AddControl puts nothing but CControl objects into controls_.
    for (auto& control : controls_) static_cast<CControl*>(control.p)->Detach();
    controls_.clear();
  }
  bool Temporary() const { return temporary_; }
  CBars* Owner() const { return bars_; }
  const std::vector<CComPtr<CommandBarControl>>& Controls() const { return controls_; }
  void Remove(CommandBarControl* control) {
    std::erase_if(controls_, [control](const CComPtr<CommandBarControl>& held) { return held.p == control; });
  }
  // Repeating Detach does no harm: the list is then empty and the pointer already null.
  void FinalRelease() { Detach(); }

  HRESULT get_Name(BSTR* name) override { return PutText(name_, name); }
  HRESULT get_Index(long* index) override;
  HRESULT get_Visible(VARIANT_BOOL* visible) override { return PutBool(visible_, visible); }
  HRESULT put_Visible(VARIANT_BOOL visible) override {
    if (!bars_) return E_FAIL;
    visible_ = visible != VARIANT_FALSE;
    return S_OK;
  }
  HRESULT get_Temporary(VARIANT_BOOL* temporary) override { return PutBool(temporary_, temporary); }
  HRESULT get_ControlCount(long* count) override { return PutLong(static_cast<long>(controls_.size()), count); }
  HRESULT get_Control(long index, CommandBarControl** control) override {
    if (!control) return E_POINTER;
    *control = nullptr;
    if (index < 1 || index > static_cast<long>(controls_.size())) return E_INVALIDARG;
    return controls_[index - 1].CopyTo(control);
  }
  HRESULT AddControl(long type, VARIANT_BOOL, CommandBarControl** control) override {
    if (!control) return E_POINTER;
    *control = nullptr;
    if (!bars_) return E_FAIL;
    if (type != msoControlButton && type != msoControlDropdown && type != msoControlComboBox) return E_INVALIDARG;
    CComObject<CControl>* made = nullptr;
    const HRESULT hr = CComObject<CControl>::CreateInstance(&made);
    if (FAILED(hr)) return hr;
    made->Place(this, type);
    // A created object starts with a reference count of zero. The CComPtr built here takes the
    // first reference, and CopyTo below adds the caller's.
    controls_.emplace_back(static_cast<CommandBarControl*>(made));
    // Lists stay off the program's list because their change event goes to their own listeners
    // alone, not to controls of the same tag.
    if (type == msoControlButton) RegisterButton(controls_.back());
    return controls_.back().CopyTo(control);
  }
  // Gives the first match in the order of adding; an empty tag matches every control of the type.
  // No match is S_FALSE, which is a success code, so callers must look at the returned pointer and
  // not rely on FAILED.
  HRESULT FindControl(long type, BSTR tag, CommandBarControl** control) override {
    if (!control) return E_POINTER;
    *control = nullptr;
    const QString wanted = QStringFromBSTR(tag);
    for (const auto& held : controls_) {
      long heldType = 0;
      // Declared inside the loop so that each pass starts with an empty string and frees it at the
      // end; get_Tag overwrites the pointer it is given without freeing anything.
      CComBSTR heldTag;
      held->get_Type(&heldType);
      held->get_Tag(&heldTag);
      if (heldType == type && (wanted.isEmpty() || heldTag.ToQString() == wanted)) return held.CopyTo(control);
    }
    return S_FALSE;
  }
  HRESULT Delete() override;
  HRESULT CloseByUser() override;

 private:
  void RegisterButton(CommandBarControl* button);

  CBars* bars_ = nullptr;
  QString name_;
  bool visible_ = false;
  bool temporary_ = false;
  std::vector<CComPtr<CommandBarControl>> controls_;
};

using BarsPoint = IConnectionPointImpl<class CBars, &DIID_CommandBarsEvents>;

// The sets of bars of one program (one per window in some programs).
// Its buttons stay on its list while they live, so that a button held by an
// add-in still hears the clicks of its tag after its window is gone.
struct Program {
  std::vector<CBars*> members;
  // These references keep a button alive after its bar has dropped it, until the last CBars
  // sharing this Program is gone.
  std::vector<CComPtr<CommandBarControl>> buttons;
};

// Holds the bars in order, with positions that callers count from 1. Sets that share a Program
// share the buttons that a tagged click reaches, but not their bars.
class CBars : public CComObjectRootEx<CComSingleThreadModel>,
              public IDispatchImpl<CommandBars>,
              public IConnectionPointContainerImpl<CBars, BarsPoint>,
              public BarsPoint {
 public:
  VY_COM_INTERFACES(CBars, VY_COM_ENTRY(CommandBars), VY_COM_ENTRY2(IDispatch, CommandBars),
                    VY_COM_ENTRY(IConnectionPointContainer))

  HRESULT FinalConstruct() {
    program_ = std::make_shared<Program>();
    program_->members.push_back(this);
    return S_OK;
  }
  void FinalRelease() {
    std::erase(program_->members, this);
    // Bars that callers still hold outlive the set, so their pointers back to it are cleared here;
    // the set's own references go with bars_ when the object is destroyed.
    for (auto& bar : bars_) static_cast<CBar*>(bar.p)->Detach();
  }
  // Belongs before the first AddControl: buttons already registered stay with the old Program,
  // which disappears if no other set shares it.
  void JoinProgramOf(CBars* other) {
    std::erase(program_->members, this);
    program_ = other->program_;
    program_->members.push_back(this);
  }
  void Register(CommandBarControl* button) { program_->buttons.emplace_back(button); }
  // The program's buttons tagged `tag`, on a bar or not.
  std::vector<CComPtr<CommandBarControl>> ButtonsTagged(const QString& tag) const {
    // The result holds references of its own, so Execute can walk it while handlers add buttons or
    // release bars.
    std::vector<CComPtr<CommandBarControl>> buttons;
    for (const auto& button : program_->buttons) {
      CComBSTR heldTag;
      button->get_Tag(&heldTag);
      if (heldTag.ToQString() == tag) buttons.push_back(button);
    }
    return buttons;
  }

  HRESULT get_Count(long* count) override { return PutLong(static_cast<long>(bars_.size()), count); }
  HRESULT get_Item(long index, CommandBar** bar) override {
    if (!bar) return E_POINTER;
    *bar = nullptr;
    if (index < 1 || index > static_cast<long>(bars_.size())) return E_INVALIDARG;
    return bars_[index - 1].CopyTo(bar);
  }
  HRESULT Add(BSTR name, long position, VARIANT_BOOL temporary, CommandBar** bar) override {
    if (!bar) return E_POINTER;
    *bar = nullptr;
    CComObject<CBar>* made = nullptr;
    const HRESULT hr = CComObject<CBar>::CreateInstance(&made);
    if (FAILED(hr)) return hr;
    made->Place(this, QStringFromBSTR(name), temporary != VARIANT_FALSE);
    // Positions out of range are pulled to the nearest end: with two bars, 0 becomes 1 and inserts
    // at the front, and 9 becomes 3 and appends at offset 2.
    const auto at = std::clamp<long>(position, 1, static_cast<long>(bars_.size()) + 1) - 1;
    const auto placed = bars_.emplace(bars_.begin() + at, static_cast<CommandBar*>(made));
    return placed->CopyTo(bar);
  }
  // Works in two passes because CBar::Delete would erase from bars_ during the walk. Detach leaves
  // the temporary flag alone, so the second pass still finds the same bars.
  HRESULT ForgetTemporary() override {
    for (auto& bar : bars_)
      if (static_cast<CBar*>(bar.p)->Temporary()) static_cast<CBar*>(bar.p)->Detach();
    std::erase_if(bars_, [](const CComPtr<CommandBar>& bar) { return static_cast<CBar*>(bar.p)->Temporary(); });
    return S_OK;
  }

  // The result is the index that get_Item takes, or 0 for a bar that is not in the set.
  long IndexOf(const CommandBar* bar) const {
    const auto found = std::find_if(bars_.begin(), bars_.end(), [bar](const auto& held) { return held.p == bar; });
    return found == bars_.end() ? 0 : static_cast<long>(found - bars_.begin()) + 1;
  }
  void Remove(CommandBar* bar) {
    std::erase_if(bars_, [bar](const CComPtr<CommandBar>& held) { return held.p == bar; });
  }
  void FireOnUpdate() { FireDispEvent(*BarsPoint::Point(), kBarsOnUpdate, {}); }

 private:
  std::vector<CComPtr<CommandBar>> bars_;
  std::shared_ptr<Program> program_;
};

HRESULT CControl::Execute() {
  if (!bar_) return E_FAIL;
  if (!enabled_ || !visible_) return E_ACCESSDENIED;
  CComPtr<CommandBarControl> self(this);  // a handler may delete the control
  if (type_ == msoControlButton) {
    VARIANT_BOOL cancelDefault = VARIANT_FALSE;
    VARIANT arguments[2];
    arguments[0].vt = VT_DISPATCH;
    // Listeners of other buttons with the same tag also receive this control, the one that was
    // clicked, and not their own button.
    arguments[0].pdispVal = static_cast<CommandBarControl*>(this);
    arguments[1].vt = VT_BOOL | VT_BYREF;
    arguments[1].pboolVal = &cancelDefault;
    // A tagged button's click reaches every button of that tag in the program.
    CBars* bars = bar_->Owner();
    if (tag_.isEmpty() || !bars) {
      FireDispEvent(*ButtonPoint::Point(), kButtonClick, arguments);
      return S_OK;
    }
    // The list is made once, before the first handler runs, so a handler that changes tags or
    // deletes buttons does not alter whom this click reaches. If two windows of a program each
    // have a button tagged "x", one click fires twice, once per button.
    for (const CComPtr<CommandBarControl>& button : bars->ButtonsTagged(tag_))
      FireDispEvent(*static_cast<CControl*>(button.p)->ButtonPoint::Point(), kButtonClick, arguments);
  } else {
    VARIANT argument;
    argument.vt = VT_DISPATCH;
    argument.pdispVal = static_cast<CommandBarControl*>(this);
    FireDispEvent(*ComboPoint::Point(), kComboChange, {&argument, 1});
  }
  return S_OK;
}

HRESULT CControl::Delete() {
  if (!bar_) return E_FAIL;
  // The bar may hold the last reference, so this one keeps the object alive until the method ends.
  // A deleted button remains on the program's list and still hears clicks of its tag.
  CComPtr<CommandBarControl> self(this);
  CBar* bar = bar_;
  bar_ = nullptr;
  bar->Remove(this);
  return S_OK;
}

// Defined after CBars, like the other methods that call into a class declared later, because it
// needs the complete type.
void CBar::RegisterButton(CommandBarControl* button) { bars_->Register(button); }

HRESULT CBar::get_Index(long* index) {
  if (!bars_) return E_FAIL;
  return PutLong(bars_->IndexOf(this), index);
}

HRESULT CBar::Delete() {
  if (!bars_) return E_FAIL;
  CComPtr<CommandBar> self(this);
  // Detach sets bars_ to null, so the pointer is saved first; it is needed to take the bar out of
  // the set.
  CBars* bars = bars_;
  Detach();
  bars->Remove(this);
  return S_OK;
}

HRESULT CBar::CloseByUser() {
  if (!bars_) return E_FAIL;
  // Cleared before the event, so that a listener that reads Visible already gets false.
  visible_ = false;
  bars_->FireOnUpdate();
  return S_OK;
}

}  // namespace

// A non-null `sameProgram` must be a set made by this function, since the cast takes it for a
// CBars unchecked. With null the new set keeps a program of its own.
HRESULT CreateCommandBars(CommandBars** bars, CommandBars* sameProgram) {
  if (!bars) return E_POINTER;
  *bars = nullptr;
  CComObject<CBars>* made = nullptr;
  const HRESULT hr = CComObject<CBars>::CreateInstance(&made);
  if (FAILED(hr)) return hr;
  if (sameProgram) made->JoinProgramOf(static_cast<CBars*>(sameProgram));
  // This is the object's first reference; it passes to the caller, who has to release it.
  made->AddRef();
  *bars = made;
  return S_OK;
}

}  // namespace office
