// The editors of the log window's search panel: one per searchable column
// of the entry grid, each giving the value the entry container's search
// filter reads for its property (texts as "%...%" patterns, dates and times
// as VT_DATE, list texts as they are).  CSearchForControl owns them, keyed
// by the label the panel's column list shows, and makes each editor's
// window the first time it is shown.
#pragma once

#include "corrlog/view/PropertyTypeInfoCache.h"
#include "mfc/afxframe.h"
#include "vydm/exchange.h"
#include "vydm/query.h"

#include "com/ptr.h"
#include "com/variant.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class ccSizer;
class qzContactComboDataSet;
class qzContactDBCombo;
class qzContactProxy;
class qzSpecSectionDBCombo;
class vydmCalendarCombo;
class vydmDropDownList;
class vydmEditLine;
class vydmStringMemDataSource;
class vyEditFormatter;
class vyTask;
namespace vyObjectFactory {
struct IObjectFactory;
}
namespace vyComUtils {
struct IStringCollection;
}
namespace vyMiddleLayer {
struct IPropertyTypeInfoCollection;
}

namespace searchpanel {
// Every editor is this control of the panel.
inline constexpr UINT kEditorId = 207;
// The contact editor's list button.
inline constexpr UINT kContactListButton = 235;
inline constexpr UINT kContactTemplate = 211;
inline constexpr int kTextLength = 30;
// What the other editors' searches use: a date as MM/DD/YYYY, a time as
// HH:MM:SS with AM or PM, a contact's name as long as the address book
// keeps one.
inline constexpr int kDateLength = 10;
inline constexpr int kTimeLength = 11;
inline constexpr int kContactNameLength = 60;
}  // namespace searchpanel

// Property name to default text, for the list columns whose custom list
// gives new entries a default.
class CDefaultValues {
 public:
  virtual ~CDefaultValues() = default;

  // Fills the map from the lists of the collection's properties: for each
  // property with a list number, the list's default text through the
  // suite's list object.  The first failure ends the load.
  HRESULT Load(vyMiddleLayer::IPropertyTypeInfoCollection* infos, vyObjectFactory::IObjectFactory* factory);
  void Add(const CComBSTR& property, const CComBSTR& text);
  // The text of a property; empty when it has none.
  CComBSTR Find(const CComBSTR& property) const;
  void Clear();

 private:
  std::vector<CComBSTR> names_;
  std::vector<CComBSTR> texts_;
};

// The base of the editors.
class CSearchFor {
 public:
  CSearchFor(const QString& property, UINT controlId, UINT majorHelpId, CWnd* parent)
      : property_(property), controlId_(controlId), majorHelpId_(majorHelpId), parent_(parent) {}
  virtual ~CSearchFor() = default;
  CSearchFor(const CSearchFor&) = delete;
  CSearchFor& operator=(const CSearchFor&) = delete;

  virtual QString GetName() const { return property_; }
  // Shows or hides the editor; true only when showing made its window now.
  virtual bool Show(bool show);
  virtual CWnd* GetWindow() const { return window_; }
  // A disabled editor looks it: it is drawn on the window's face colour.
  virtual void Enable(bool enable);
  virtual void IgnoreFocusChange(bool) {}
  virtual void Clear() = 0;
  virtual CComVariant GetValue() const = 0;
  virtual void SetJob(long) {}
  // The longest text the editor's search can use: typing (or a paste)
  // stops there.
  virtual int SearchLength() const { return searchpanel::kTextLength; }
  // Why the text the editor shows is nothing its column can be searched
  // for (a date that is no date), quoting it; empty when it is something
  // (or empty).
  virtual QString Refusal() const { return {}; }

 protected:
  // Makes the editor's control; its window, or null when it could not be made.
  virtual CWnd* CreateEditor() = 0;
  UINT ControlId() const { return controlId_; }
  UINT MajorHelpId() const { return majorHelpId_; }
  CWnd* Parent() const { return parent_; }

 private:
  QString property_;
  UINT controlId_;
  UINT majorHelpId_;
  CWnd* parent_;
  CWnd* window_ = nullptr;
};

// An edit line over an exchange of its own, with its formatter.
class CSearchForEditLine : public CSearchFor {
 public:
  CSearchForEditLine(const QString& property, UINT controlId, UINT majorHelpId, CWnd* parent,
                     std::unique_ptr<vyEditFormatter> formatter);
  ~CSearchForEditLine() override;
  void Clear() override;
  QString Refusal() const override;

 protected:
  CWnd* CreateEditor() override;
  vydmEditLine* Edit() const { return edit_.get(); }
  vyEditFormatter* Formatter() const { return formatter_.get(); }
  QString Shown() const;

 private:
  std::unique_ptr<vyEditFormatter> formatter_;
  vydmDEXtoTemplType<QString> value_;
  std::unique_ptr<vydmEditLine> edit_;
};

// A typed text, searched as held anywhere in the column.
class CSearchForText : public CSearchForEditLine {
 public:
  CSearchForText(const QString& property, UINT controlId, UINT majorHelpId, CWnd* parent,
                 int maxLength = searchpanel::kTextLength);
  CComVariant GetValue() const override;
  int SearchLength() const override;

 protected:
  CWnd* CreateEditor() override;
};

// A day, searched from its midnight.
class CSearchForDate : public CSearchFor {
 public:
  using CSearchFor::CSearchFor;
  ~CSearchForDate() override;
  void Clear() override;
  CComVariant GetValue() const override;
  int SearchLength() const override { return searchpanel::kDateLength; }
  QString Refusal() const override;

 protected:
  CWnd* CreateEditor() override;

 private:
  vydmDEXtoTemplType<QString> value_;
  std::unique_ptr<vydmCalendarCombo> combo_;
};

// A time of day, searched to the second.
class CSearchForTime : public CSearchForEditLine {
 public:
  CSearchForTime(const QString& property, UINT controlId, UINT majorHelpId, CWnd* parent);
  CComVariant GetValue() const override;
  int SearchLength() const override { return searchpanel::kTimeLength; }
};

// One text of a custom list; a list with a default keeps it when cleared.
class CSearchForDropdown : public CSearchFor {
 public:
  using CSearchFor::CSearchFor;
  ~CSearchForDropdown() override;
  void SetChoices(vyComUtils::IStringCollection* choices, const QString& defaultText);
  void Clear() override;
  CComVariant GetValue() const override;

 protected:
  CWnd* CreateEditor() override;

 private:
  vydmDEXtoTemplType<QString> value_;
  QString defaultText_;
  CComPtr<vyComUtils::IStringCollection> choices_;
  std::unique_ptr<vydmDropDownList> list_;
};

// The contact strip of the search panel: one contact combo (picked from the
// address book or typed) over a one-row string source, with its list button.
class CCLContactCtrl : public vyDialog {
 public:
  CCLContactCtrl(vyTask& task, UINT comboId, UINT majorHelpId, CWnd* parent, qzContactComboDataSet& contacts);
  ~CCLContactCtrl() override;

  BOOL OnInitDialog() override;
  virtual void CreateControls();
  virtual void Layout();
  // Shows a text in the combo as its value.
  void SetContactText(const QString& text);
  QString ContactText() const;
  qzContactDBCombo* Combo() const { return combo_.get(); }

 private:
  vyTask& task_;
  UINT comboId_;
  UINT majorHelpId_;
  qzContactComboDataSet& contacts_;
  std::unique_ptr<vydmStringMemDataSource> source_;
  std::unique_ptr<vydmDEXProxy> stored_;
  std::unique_ptr<qzContactProxy> proxy_;
  vydmObjectManager objects_;
  std::unique_ptr<qzContactDBCombo> combo_;
  std::unique_ptr<ccSizer> sizer_;
};

// A contact, searched by the name shown.
class CSearchForContact : public CSearchFor {
 public:
  CSearchForContact(const QString& property, UINT controlId, UINT majorHelpId, CWnd* parent, vyTask& task,
                    qzContactComboDataSet& contacts);
  ~CSearchForContact() override;
  void IgnoreFocusChange(bool ignore) override;
  void Clear() override;
  CComVariant GetValue() const override;
  int SearchLength() const override { return searchpanel::kContactNameLength; }
  CCLContactCtrl* Control() const { return control_.get(); }

 protected:
  CWnd* CreateEditor() override;

 private:
  vyTask& task_;
  qzContactComboDataSet& contacts_;
  std::unique_ptr<CCLContactCtrl> control_;
};

// A specification section of the job, searched as it is shown.
class CSearchForSpecSection : public CSearchFor {
 public:
  CSearchForSpecSection(const QString& property, UINT controlId, UINT majorHelpId, CWnd* parent, vyTask& task);
  ~CSearchForSpecSection() override;
  // The section picked stays when the panel is cleared.
  void Clear() override {}
  CComVariant GetValue() const override;
  void SetJob(long job) override;

 protected:
  CWnd* CreateEditor() override;

 private:
  vyTask& task_;
  long job_ = 0;
  vydmObjectManager objects_;
  vydmDEXtoTemplType<QString> value_;
  std::unique_ptr<qzSpecSectionDBCombo> combo_;
};

// The search panel's driver: the searchable columns by label and the one
// whose editor is current.
class CSearchForControl {
 public:
  using PlaceCallback = std::function<void(CWnd*)>;

  CSearchForControl(CWnd* panel, UINT majorHelpId, vyTask& task);
  virtual ~CSearchForControl();
  CSearchForControl(const CSearchForControl&) = delete;
  CSearchForControl& operator=(const CSearchForControl&) = delete;

  // Makes every editor (not yet their windows) and the list columns'
  // choices and defaults; selects the empty column.  Throws a COM error
  // (CAtlException) on failure.
  virtual void BuildColumns();
  virtual QStringList GetLabels() const;
  virtual QString GetColumn() const;
  virtual CComVariant GetValue() const;
  // The current editor's refusal of what it shows (empty when none).
  QString Refusal() const;
  virtual void ClearAll();
  // Makes the editor of a label current; the same label again changes nothing.
  virtual void Select(const QString& label);
  virtual void SetPlaceCallback(PlaceCallback callback) { place_ = std::move(callback); }
  virtual void SetJob(long job);
  virtual void Enable(bool enable);

  CSearchFor* Current() const { return current_; }
  QString CurrentLabel() const { return currentLabel_; }
  CSearchFor* Editor(const QString& label) const;

 private:
  void LoadListTypeInfo();
  void AddEditor(const QString& label, std::unique_ptr<CSearchFor> editor);
  QString GetDefaultValue(const QString& property);

  CWnd* panel_;
  UINT majorHelpId_;
  vyTask& task_;
  PlaceCallback place_;
  std::map<QString, std::unique_ptr<CSearchFor>> columns_;  // case-sensitive label order
  CSearchFor* current_ = nullptr;
  QString currentLabel_;
  std::unique_ptr<qzContactComboDataSet> contacts_;
  std::unique_ptr<CDefaultValues> defaults_;
  PropertyTypeInfoCache typeInfo_;
};
