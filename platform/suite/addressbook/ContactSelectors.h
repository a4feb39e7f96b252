// The address book's contact pickers: a window listing the contacts of the
// views the caller added (and of the built-in views it offers), from which
// the user picks one contact (the single selector) or several (the
// multiple selector).  A modal host dialog shows the window; OK and Cancel
// close the dialog through the control's result event.
#pragma once

#include "com/atlbase.h"
#include "com/connpt.h"
#include "suite/registration.h"
#include "suite/requireconnection.h"
#include "suite/vyAddressBookPickers.h"
#include "suite/vyAxControlUI.h"

#include <QStringList>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QWidget;

namespace vysuite::addressbook {

// The views, the window and the host contract that both pickers share.
class ContactPicker {
 public:
  // One line of the list: the name is shown, while the id travels with the item as user data and
  // identifies the choice, so equal names stay apart.
  struct Row {
    QString id;
    QString name;
  };

  // The multiple flag sets the list's selection mode: several rows at once or a single one.
  ContactPicker(bool multiple, QString caption);
  ~ContactPicker();

  HRESULT AddView(long view, BSTR caption, IUnknown* set, VARIANT_BOOL current);
  HRESULT SetBuiltInView(long view, VARIANT_BOOL shown);
  void SetPrompt(const QString& prompt) { prompt_ = prompt; }
  // Shares chosen_ with the result, so Chosen() gives these ids until the user presses OK, and
  // still does after Cancel.
  void SetPreSelection(const QStringList& ids) { chosen_ = ids; }
  // The ids chosen when the user pressed OK.
  const QStringList& Chosen() const { return chosen_; }
  // Builds the window on the first call and returns the same one later, ignoring the new
  // arguments. The picker keeps ownership. The callback gets IDOK or IDCANCEL.
  QWidget* Window(const std::function<void(long)>& close, const QString& folder);
  const QString& Caption() const { return caption_; }

 private:
  // The number identifies a built-in view for SetBuiltInView; in a caller's view it is only
  // stored.
  struct View {
    long number;
    QString caption;
    CComPtr<IUnknown> set;  // null: a built-in view
  };
  std::vector<Row> RowsOf(const View& view) const;
  void ShowView(int index);

  bool multiple_;
  QString caption_;
  QString prompt_;
  QString folder_;
  // Combo box rows are matched to this vector by index, so its order must not change once the
  // window exists.
  std::vector<View> views_;
  // Index into views_ of the view shown first; 0 unless AddView was told otherwise.
  int current_ = 0;
  QStringList chosen_;
  // Owns the two widgets below through Qt's parent chain; both pointers stay null until Window has
  // run.
  std::unique_ptr<QWidget> window_;
  QComboBox* viewList_ = nullptr;
  QListWidget* contacts_ = nullptr;
};

template <class T>
using PickerEventsPoint = IConnectionPointImpl<T, &DIID__IAxControlUIEvents>;

// What the pickers and the set-up forms answer the host.
template <class T>
class PickerControlImpl : public IQueryUIControl,
                          public IConnectionPointContainerImpl<T, PickerEventsPoint<T>>,
                          public PickerEventsPoint<T> {
 public:
  HRESULT get_MayClose(VARIANT_BOOL* answer) override { return Yes(answer); }
  HRESULT get_Resizable(VARIANT_BOOL* answer) override { return Yes(answer); }
  HRESULT get_PlacementName(BSTR* name, VARIANT_BOOL* use) override {
    *name = SysAllocStringFromQString(QStringLiteral("Contacts"));
    *use = VARIANT_FALSE;
    return S_OK;
  }
  HRESULT get_PreferredSize(long* unit, long* width, long* height, VARIANT_BOOL* valid) override {
    *unit = 0;
    *width = 360;
    *height = 320;
    *valid = VARIANT_TRUE;
    return S_OK;
  }
  // The class T supplies DataFolder() and a Form() with Caption and Window; the cast to T reaches
  // them without virtual calls.
  HRESULT get_Caption(BSTR* caption) override {
    *caption = SysAllocStringFromQString(static_cast<T*>(this)->Form().Caption());
    return S_OK;
  }
  HRESULT get_Window(HWND* window) override {
    // The callback keeps a bare pointer to the control. In the selectors this holds because the
    // window belongs to picker_, a member of that control.
    T* self = static_cast<T*>(this);
    *window = self->Form().Window([self](long result) { self->Close(result); }, self->DataFolder());
    return S_OK;
  }
  HRESULT get_MayCancel(VARIANT_BOOL* answer) override { return Yes(answer); }

  // Tells the host to close with the result.
  void Close(long result) {
    // The result travels as the single argument of the event, a VT_I4 variant that stays on the
    // stack until the sinks have returned.
    CComVariant argument(result);
    DISPPARAMS params{};
    params.rgvarg = &argument;
    params.cArgs = 1;
    // The results of Invoke are ignored, so a sink that answers with a failure does not keep the
    // others from hearing.
    for (const CComPtr<IDispatch>& sink : PickerEventsPoint<T>::template SinksAs<IDispatch>())
      sink->Invoke(kAxEventResult, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
  }

 private:
  static HRESULT Yes(VARIANT_BOOL* answer) {
    *answer = VARIANT_TRUE;
    return S_OK;
  }
};

}  // namespace vysuite::addressbook

// Picks one contact. The caller adds views, the host shows the window through IQueryUIControl, and
// after OK get_SelectedObject looks the chosen id up again and returns the contact object itself.
class CSingleContactSelector : public CComObjectRootEx<CComSingleThreadModel>,
                               public CComCoClass<CSingleContactSelector, &vyAddressBook::CLSID_SingleContactSelector>,
                               public IDispatchImpl<vyAddressBook::ISingleContactSelector>,
                               public vysuite::addressbook::PickerControlImpl<CSingleContactSelector>,
                               public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyAddressBook::CLSID_SingleContactSelector, "Brackwater.AddressBook.SingleContactSelector",
                              "Address Book Single Contact Selector")
  VY_COM_INTERFACES(CSingleContactSelector, VY_COM_ENTRY(vyAddressBook::ISingleContactSelector),
                    VY_COM_ENTRY2(IDispatch, vyAddressBook::ISingleContactSelector), VY_COM_ENTRY(IQueryUIControl),
                    VY_COM_ENTRY(IConnectionPointContainer), VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  HRESULT AddView(long view, BSTR caption, BSTR, vyMiddleLayerBusiness::IPersistentObjectSet* set,
                  VARIANT_BOOL current) override;
  HRESULT put_BuiltInView(long view, VARIANT_BOOL shown) override { return picker_.SetBuiltInView(view, shown); }
  HRESULT put_Prompt(BSTR prompt) override;
  HRESULT get_SelectedObject(IDispatch** contact) override;

  vysuite::addressbook::ContactPicker& Form() { return picker_; }

 private:
  vysuite::addressbook::ContactPicker picker_{false, QStringLiteral("Select Contact")};
};

// Picks several contacts and returns their ids, not objects. It sets no prompt, so its window
// keeps the label "Look in:".
class CMultipleContactSelector
    : public CComObjectRootEx<CComSingleThreadModel>,
      public CComCoClass<CMultipleContactSelector, &vyAddressBook::CLSID_MultipleContactSelector>,
      public IDispatchImpl<vyAddressBook::IMultipleContactSelector>,
      public vysuite::addressbook::PickerControlImpl<CMultipleContactSelector>,
      public vysuite::RequireDataConnectionImpl {
 public:
  VY_SUITE_CLASS_REGISTRATION(vyAddressBook::CLSID_MultipleContactSelector,
                              "Brackwater.AddressBook.MultipleContactSelector", "Address Book Multiple Contact Selector")
  VY_COM_INTERFACES(CMultipleContactSelector, VY_COM_ENTRY(vyAddressBook::IMultipleContactSelector),
                    VY_COM_ENTRY2(IDispatch, vyAddressBook::IMultipleContactSelector), VY_COM_ENTRY(IQueryUIControl),
                    VY_COM_ENTRY(IConnectionPointContainer), VY_COM_ENTRY(vyDataConnection::IRequireDataConnection))

  HRESULT AddView(long view, BSTR caption, BSTR, vyMiddleLayerBusiness::IPersistentObjectSet* set,
                  VARIANT_BOOL current) override;
  HRESULT put_BuiltInView(long view, VARIANT_BOOL shown) override { return picker_.SetBuiltInView(view, shown); }
  HRESULT put_PreSelection(vyComUtils::IStringCollection* ids) override;
  // Makes a new collection at each call, which the caller has to release.
  HRESULT get_Selection(vyComUtils::IStringCollection** ids) override;

  vysuite::addressbook::ContactPicker& Form() { return picker_; }

 private:
  vysuite::addressbook::ContactPicker picker_{true, QStringLiteral("Select Contacts")};
};
