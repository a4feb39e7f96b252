// Property routing: a data source's property handler knows, for its class,
// which record column each property name stands for (the column map) or
// which sub-handler answers it (the routing map).  The maps are built once
// per process and handler class, shared by every handler of the class, and
// built again after some data source of the class asked for a rebuild
// (RefreshCustomFields).  Names match exactly, case included; a name in both
// maps is served by its column.
//
// A handler class describes its routing table in a static function:
//
//   class CAddonPropertyHandler
//       : public CPropertyHandler<CAddonPropertyHandler, Accessor, vyioCursor> {
//    public:
//     using CPropertyHandler::CPropertyHandler;
//     static void DescribeRoutes(RouteBuilder& routes) {
//       routes.Column<long_ColumnDataPolicies>("ID", "AID");
//       routes.Routed<CDocumentContactPropertyHandler<Accessor>>("ToContact", 1);
//     }
//   };
#pragma once

#include "com/bstrorder.h"
#include "dataaccess/framework/ColumnSpecs.h"

#include <QString>
#include <map>
#include <memory>
#include <vector>

class vyioCursor;

// What a routing property description calls on the handler it routes to.
class CPropertyHandlerBase {
 public:
  virtual ~CPropertyHandlerBase() = default;
  virtual HRESULT GetColumnValue(BSTR name, VARIANT* out) = 0;
  virtual HRESULT SetColumnValue(BSTR name, const VARIANT& value) = 0;
  virtual HRESULT FindColumnSpec(BSTR name, CPropertyColumnDataSpecBase** spec) = 0;
  virtual HRESULT FillPropertyTypeInfo(IDataConnection* connection, BSTR name,
                                       vyMiddleLayer::IPropertyTypeInfo* info) = 0;
};

// A property handed over to another handler (the one of its routing value).
class CPropertyRoutingSpecBase {
 public:
  CPropertyRoutingSpecBase(const QString& name, long routingValue) : name_(name), routingValue_(routingValue) {}
  virtual ~CPropertyRoutingSpecBase() = default;
  CPropertyRoutingSpecBase(const CPropertyRoutingSpecBase&) = delete;
  CPropertyRoutingSpecBase& operator=(const CPropertyRoutingSpecBase&) = delete;

  long GetRoutingValue() const { return routingValue_; }
  const CComBSTR& Name() const { return name_; }
  // Each calls the target's own operation with this route's name; E_FAIL
  // when the target is not of this route's handler class or the route has
  // no function for the call.
  virtual HRESULT GetValue(CPropertyHandlerBase* target, VARIANT* out) const = 0;
  virtual HRESULT SetValue(CPropertyHandlerBase* target, const VARIANT& value) const = 0;
  virtual HRESULT FindColumnSpec(CPropertyHandlerBase* target, BSTR name, CPropertyColumnDataSpecBase** spec) const = 0;
  virtual HRESULT FillPropertyTypeInfo(CPropertyHandlerBase* target, IDataConnection* connection, BSTR name,
                                       vyMiddleLayer::IPropertyTypeInfo* info) const = 0;

 private:
  CComBSTR name_;
  long routingValue_;
};

template <class H>
class CPropertyRoutingSpec final : public CPropertyRoutingSpecBase {
 public:
  using Getter = HRESULT (H::*)(BSTR, VARIANT*);
  using Setter = HRESULT (H::*)(BSTR, const VARIANT&);
  using Finder = HRESULT (H::*)(BSTR, CPropertyColumnDataSpecBase**);
  using Filler = HRESULT (H::*)(IDataConnection*, BSTR, vyMiddleLayer::IPropertyTypeInfo*);

  using CPropertyRoutingSpecBase::CPropertyRoutingSpecBase;

  void SetGetter(Getter getter) { getter_ = getter; }
  void SetSetter(Setter setter) { setter_ = setter; }
  void SetColumnSpecFinder(Finder finder) { finder_ = finder; }
  void SetTypeInfoFiller(Filler filler) { filler_ = filler; }

  HRESULT GetValue(CPropertyHandlerBase* target, VARIANT* out) const override {
    H* handler = dynamic_cast<H*>(target);
    return handler && getter_ ? (handler->*getter_)(Name(), out) : E_FAIL;
  }
  HRESULT SetValue(CPropertyHandlerBase* target, const VARIANT& value) const override {
    H* handler = dynamic_cast<H*>(target);
    return handler && setter_ ? (handler->*setter_)(Name(), value) : E_FAIL;
  }
  HRESULT FindColumnSpec(CPropertyHandlerBase* target, BSTR name, CPropertyColumnDataSpecBase** spec) const override {
    H* handler = dynamic_cast<H*>(target);
    return handler && finder_ ? (handler->*finder_)(name, spec) : E_FAIL;
  }
  HRESULT FillPropertyTypeInfo(CPropertyHandlerBase* target, IDataConnection* connection, BSTR name,
                               vyMiddleLayer::IPropertyTypeInfo* info) const override {
    H* handler = dynamic_cast<H*>(target);
    return handler && filler_ ? (handler->*filler_)(connection, name, info) : E_FAIL;
  }

 private:
  Getter getter_ = nullptr;
  Setter setter_ = nullptr;
  Finder finder_ = nullptr;
  Filler filler_ = nullptr;
};

// Makes routing property descriptions to handler class H with the factory's routing value.
template <class H>
class CPropertyRoutingSpecFactory {
 public:
  void SetRoutingValue(long value) { routingValue_ = value; }
  long RoutingValue() const { return routingValue_; }
  CPropertyRoutingSpec<H>* Create(const QString& name) const {
    auto* spec = new CPropertyRoutingSpec<H>(name, routingValue_);
    spec->SetGetter(&H::GetColumnValue);
    spec->SetSetter(&H::SetColumnValue);
    spec->SetColumnSpecFinder(&H::FindColumnSpec);
    spec->SetTypeInfoFiller(&H::FillPropertyTypeInfo);
    return spec;
  }

 private:
  long routingValue_ = 0;
};

// Searched by a name's text without making a BSTR of it.
using RoutingMap = std::map<CComBSTR, CSpecRef<CPropertyRoutingSpecBase>, CComBSTRLess>;
using ColumnMap = std::map<CComBSTR, CSpecRef<CPropertyColumnDataSpecBase>, CComBSTRLess>;

// Fills a handler class's maps, in the order of its routing table.
template <class Accessor>
class CRouteBuilder {
 public:
  CRouteBuilder(RoutingMap& routing, ColumnMap& columns) : routing_(routing), columns_(columns) {}

  template <class Policy>
  void Column(const char* property, const char* column) {
    columns_[CComBSTR(QString::fromLatin1(property))] = CSpecRef<CPropertyColumnDataSpecBase>(
        new CPropertyColumnDataSpec<Accessor, Policy>(QString::fromLatin1(column)));
  }
  template <class Target>
  void Routed(const char* property, long routingValue) {
    CPropertyRoutingSpecFactory<Target> factory;
    factory.SetRoutingValue(routingValue);
    const QString name = QString::fromLatin1(property);
    routing_[CComBSTR(name)] = CSpecRef<CPropertyRoutingSpecBase>(factory.Create(name));
  }

 private:
  RoutingMap& routing_;
  ColumnMap& columns_;
};

// Property names resolved once for many reads of the current record (the
// rows of a page): a column property by its column description and its
// place in the record, read through a value of its own kind that each read
// reuses; a column property without a value of its own kind (notes, file
// links) through its column description alone; any other name (a routed
// property) by its name.
struct CResolvedColumn {
  CComBSTR name;
  CSpecRef<CPropertyColumnDataSpecBase> spec;  // null: read by name
  int position = -1;
  std::unique_ptr<vyData> value;  // null: read through the description's GetValue
};
using CResolvedColumns = std::vector<CResolvedColumn>;

// The operations of every handler, over the class's maps.
class CPropertyHandlerCore : public CPropertyHandlerBase {
 public:
  void Initialize(CColumnDataAccess* accessor, vyioCursor* cursor, vyioCursor* customFieldCursor) {
    accessor_ = accessor;
    cursor_ = cursor;
    customFieldCursor_ = customFieldCursor;
  }
  long GetHandlerInstance() const { return handlerInstance_; }

  // The property description of a name, or null.
  CPropertyRoutingSpecBase* GetRoutingSpec(BSTR name);
  RoutingMap* GetRoutingMap();
  ColumnMap* GetColumnMap();

  // Unknown names give E_FAIL.  A value that the column refuses gives the
  // refusal (with error info), and nothing is written.
  HRESULT GetColumnValue(BSTR name, VARIANT* out) override { return GetValueWith(cursor_, name, out); }
  HRESULT SetColumnValue(BSTR name, const VARIANT& value) override { return SetValueWith(cursor_, name, value); }
  // The names resolved for ReadResolved.
  CResolvedColumns ResolveColumns(const std::vector<CComBSTR>& names);
  // The current record's values of resolved names, in their order, each as
  // GetColumnValue gives it; the first failure ends the read.
  HRESULT ReadResolved(CResolvedColumns& columns, VARIANT* values);
  // The property description (not counted; valid while the maps stand).
  HRESULT FindColumnSpec(BSTR name, CPropertyColumnDataSpecBase** spec) override;
  HRESULT FillPropertyTypeInfo(IDataConnection* connection, BSTR name,
                               vyMiddleLayer::IPropertyTypeInfo* info) override;

  HRESULT GetCustomFieldCount(long* count);
  HRESULT GetCustomFieldValue(long index, VARIANT* out);
  HRESULT SetCustomFieldValue(long index, const VARIANT& value);
  HRESULT FillCustomFieldTypeInfo(IDataConnection* connection, long index, vyMiddleLayer::IPropertyTypeInfo* info);

  // The date stamps, time stamps and operators as a rows x 3 array.
  HRESULT GetDateTimeStamps(VARIANT* out);
  // Every value of a name (a column's first); true when there is one.
  bool RouteProperty(BSTR name, std::vector<CComVariant>& values);

  // The handler of a routing value: this one for 0, none for others.
  virtual CPropertyHandlerBase* GetHandlerForRoutingValue(long value) { return value == 0 ? this : nullptr; }
  static CComBSTR MakeCustomFieldPropertyName(long index);

  // The class's maps, built on demand.
  virtual HRESULT BuildRoutingMaps(long handlerInstance, RoutingMap** routing, ColumnMap** columns,
                                   long* customFieldCount) = 0;

 protected:
  HRESULT GetValueWith(vyioCursor* cursor, BSTR name, VARIANT* out);
  HRESULT SetValueWith(vyioCursor* cursor, BSTR name, const VARIANT& value);
  HRESULT FillWith(vyioCursor* cursor, IDataConnection* connection, BSTR name, vyMiddleLayer::IPropertyTypeInfo* info);
  // Adds a column property description for each custom field of the custom-field cursor's table.
  HRESULT AddCustomFieldRoutes(ColumnMap& columns, long* count);
  virtual void AddCustomFieldSpec(const QString& name, const QString& column, long fieldType, bool longText,
                                  ColumnMap& columns) = 0;
  CColumnDataAccess* ColumnAccess() const { return accessor_; }

 private:
  struct Maps {
    RoutingMap* routing = nullptr;
    ColumnMap* columns = nullptr;
    long customFields = 0;
  };
  Maps TheMaps();

  CColumnDataAccess* accessor_ = nullptr;
  vyioCursor* cursor_ = nullptr;
  vyioCursor* customFieldCursor_ = nullptr;
  long handlerInstance_ = 0;
};

// The handler of one class H: H gives its routing table (DescribeRoutes) and
// may give sub-handlers (GetHandlerForRoutingValue).
template <class H, class Accessor, class Cursor, class HandlerInstances = long, class HandlerMaps = long>
class CPropertyHandler : public CPropertyHandlerCore {
 public:
  using RouteBuilder = CRouteBuilder<Accessor>;

  CPropertyHandler(Accessor* accessor, Cursor* cursor) { Initialize(accessor, cursor, nullptr); }

  HRESULT BuildRoutingMaps(long, RoutingMap** routing, ColumnMap** columns, long* customFieldCount) override {
    static RoutingMap routingMap;
    static ColumnMap columnMap;
    static long customFields = 0;
    static bool built = false;
    *routing = &routingMap;
    *columns = &columnMap;
    if (!built || ColumnAccess()->IsRoutingRebuildRequested()) {
      routingMap.clear();
      columnMap.clear();
      customFields = 0;
      RouteBuilder builder(routingMap, columnMap);
      H::DescribeRoutes(builder);
      built = true;
      ColumnAccess()->RequestRoutingRebuild(false);
    }
    if (customFieldCount) *customFieldCount = customFields;
    return S_OK;
  }

 protected:
  void AddCustomFieldSpec(const QString& name, const QString& column, long fieldType, bool longText,
                          ColumnMap& columns) override {
    CPropertyColumnDataSpecBase* spec = nullptr;
    switch (fieldType) {
      case 0:
        spec = longText ? Make<BSTRAsText_ColumnDataPolicies>(column) : Make<BSTRAsAlpha_ColumnDataPolicies>(column);
        break;
      case 1: spec = Make<double_ColumnDataPolicies>(column); break;
      case 2: spec = Make<VARIANT_BOOL_ColumnDataPolicies>(column); break;
      case 3: spec = Make<DATEAsDate_ColumnDataPolicies>(column); break;
      case 4: spec = Make<DATEAsTime_ColumnDataPolicies>(column); break;
      case 5: spec = Make<BSTRAsPhone_ColumnDataPolicies>(column); break;
      case 6: spec = Make<longAsSSNum_ColumnDataPolicies>(column); break;
      case 7: spec = Make<longAsRadio_ColumnDataPolicies>(column); break;
      case 8: spec = Make<longAsList_ColumnDataPolicies>(column); break;
      case 9: spec = Make<longAsCombo_ColumnDataPolicies>(column); break;
      default: return;
    }
    columns[CComBSTR(name)] = CSpecRef<CPropertyColumnDataSpecBase>(spec);
  }

 private:
  template <class Policy>
  static CPropertyColumnDataSpecBase* Make(const QString& column) {
    return new CPropertyColumnDataSpec<Accessor, Policy>(column);
  }
};
