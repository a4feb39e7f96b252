// Dispatch by name over dispatch tables: names, argument conversion, results,
// failures, and dispatch over several interfaces.
#include "com/atlbase.h"
#include "com/dispatch.h"
#include "com/errorinfo.h"
#include "com/ptr.h"

#include <gtest/gtest.h>

namespace {

struct ICalc : IDispatch {
  virtual HRESULT Subtract(long left, long right, long* difference) = 0;
  virtual HRESULT get_Name(BSTR* name) = 0;
  virtual HRESULT put_Name(BSTR name) = 0;
  virtual HRESULT get_Ready(VARIANT_BOOL* ready) = 0;
  virtual HRESULT Describe(VARIANT value, double scale, VARIANT* description) = 0;
  virtual HRESULT Fail() = 0;
  virtual HRESULT Self(IDispatch** self) = 0;
};

struct IText : IDispatch {
  virtual HRESULT Upper(BSTR text, BSTR* upper) = 0;
  virtual HRESULT Length(BSTR text, short* length) = 0;
};

// Members that take and give a dual interface.
struct ILender : IDispatch {
  // "none" for a null text, else the text's upper case of "abc".
  virtual HRESULT Read(IText* text, BSTR* read) = 0;
  // The calculator's text, with the number of loans so far before it.
  virtual HRESULT Lend(long* loans, IText** text) = 0;
  // The text by reference when `give`, else null; the result says which.
  virtual HRESULT Hand(VARIANT_BOOL give, IText** text, VARIANT_BOOL* given) = 0;
};

}  // namespace

template <> inline constexpr IID IIDOf<ICalc> = MakeGuid("0F3C2A1E-9B7D-4E55-A1C2-3D4E5F607182");
template <> inline constexpr IID IIDOf<IText> = MakeGuid("1A2B3C4D-5E6F-4A0B-8C1D-2E3F40516273");
template <> inline constexpr IID IIDOf<ILender> = MakeGuid("2B3C4D5E-6F70-4B1C-9D2E-3F4051627384");

VY_DISPATCH_TABLE(ICalc,
                  DispMethod<&ICalc::Subtract>("Subtract", 1),
                  DispGet<&ICalc::get_Name>("Name", 2),
                  DispPut<&ICalc::put_Name>("Name", 2),
                  DispGet<&ICalc::get_Ready>("Ready", 3).ResultAs(VT_BOOL),
                  DispMethod<&ICalc::Describe>("Describe", 4),
                  DispMethod<&ICalc::Fail>("Fail", 5),
                  DispMethod<&ICalc::Self>("Self", 6))

VY_DISPATCH_TABLE(IText, DispMethod<&IText::Upper>("Upper", 1), DispMethod<&IText::Length>("Length", 2))

VY_DISPATCH_TABLE(ILender,
                  DispMethod<&ILender::Read>("Read", 1),
                  DispMethod<&ILender::Lend>("Lend", 2),
                  DispMethod<&ILender::Hand>("Hand", 3).ResultAs(VT_BOOL))

namespace {

class CCalc : public CComObjectRootEx<CComSingleThreadModel>,
              public IDispatchImpl<ICalc>,
              public IDispatchImpl<IText>,
              public IDispatchImpl<ILender> {
 public:
  VY_COM_INTERFACES(CCalc, VY_COM_ENTRY(ICalc), VY_COM_ENTRY(IText), VY_COM_ENTRY(ILender),
                    VY_COM_ENTRY2(IDispatch, ICalc))

  HRESULT Subtract(long left, long right, long* difference) override {
    *difference = left - right;
    return S_OK;
  }
  HRESULT get_Name(BSTR* name) override {
    *name = SysAllocStringFromQString(name_);
    return S_OK;
  }
  HRESULT put_Name(BSTR name) override {
    name_ = QStringFromBSTR(name);
    return S_OK;
  }
  HRESULT get_Ready(VARIANT_BOOL* ready) override {
    *ready = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT Describe(VARIANT value, double scale, VARIANT* description) override {
    CComVariant text;
    if (FAILED(text.ChangeType(VT_BSTR, &value))) return E_INVALIDARG;
    return CComVariant(QStringLiteral("%1 x%2").arg(QStringFromBSTR(text.bstrVal)).arg(scale)).Detach(description);
  }
  HRESULT Fail() override {
    CComPtr<ICreateErrorInfo> info;
    CreateErrorInfo(&info);
    info->SetDescription(u"the calculator is broken");
    info->SetSource(u"Calc");
    SetErrorInfo(0, CComQIPtr<IErrorInfo>(info.p));
    return E_ACCESSDENIED;
  }
  HRESULT Self(IDispatch** self) override {
    *self = static_cast<ICalc*>(this);
    (*self)->AddRef();
    return S_OK;
  }
  HRESULT Upper(BSTR text, BSTR* upper) override {
    *upper = SysAllocStringFromQString(QStringFromBSTR(text).toUpper());
    return S_OK;
  }
  HRESULT Length(BSTR text, short* length) override {
    *length = static_cast<short>(SysStringLen(text));
    return S_OK;
  }
  HRESULT Read(IText* text, BSTR* read) override {
    if (!text) {
      *read = SysAllocStringFromQString(QStringLiteral("none"));
      return S_OK;
    }
    return text->Upper(CComBSTR(u"abc"), read);
  }
  HRESULT Lend(long* loans, IText** text) override {
    *loans = ++loans_;
    *text = this;
    (*text)->AddRef();
    return S_OK;
  }
  HRESULT Hand(VARIANT_BOOL give, IText** text, VARIANT_BOOL* given) override {
    *text = nullptr;
    if (give == VARIANT_TRUE) Lend(&loans_, text);
    *given = give;
    return S_OK;
  }

 private:
  QString name_ = QStringLiteral("calc");
  long loans_ = 0;
};

// A VARIANT by reference to `target`, as a script passes a variable.
CComVariant ByReference(VARIANT* target) {
  CComVariant reference;
  reference.vt = VT_BYREF | VT_VARIANT;
  reference.pvarVal = target;
  return reference;
}

// Arguments in call order; DISPPARAMS gets them last first.
class Arguments {
 public:
  Arguments(std::initializer_list<CComVariant> values) : values_(values.begin(), values.end()) {
    std::reverse(values_.begin(), values_.end());
    params_.cArgs = static_cast<UINT>(values_.size());
  }
  Arguments& AsPropertyPut() {
    params_.cNamedArgs = 1;
    return *this;
  }
  DISPPARAMS* get() {
    params_.rgvarg = values_.data();
    params_.rgdispidNamedArgs = params_.cNamedArgs ? &putId_ : nullptr;
    return &params_;
  }

 private:
  std::vector<CComVariant> values_;
  DISPPARAMS params_;
  DISPID putId_ = DISPID_PROPERTYPUT;
};

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CComObject<CCalc>* calc = nullptr;
    ASSERT_EQ(S_OK, CComObject<CCalc>::CreateInstance(&calc));
    calc_ = static_cast<ICalc*>(calc);
    ASSERT_EQ(S_OK, calc_->QueryInterface(IIDOf<IDispatch>, reinterpret_cast<void**>(&dispatch_)));
  }

  DISPID IdOf(const char16_t* name) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 0;
    EXPECT_EQ(S_OK, dispatch_->GetIDsOfNames(GUID_NULL, names, 1, 0, &id));
    return id;
  }

  // Invoke writes the result over what the variant held: callers clear it.
  HRESULT Call(DISPID id, WORD flags, Arguments arguments, CComVariant* result, UINT* argErr = nullptr) {
    if (result) result->Clear();
    return dispatch_->Invoke(id, GUID_NULL, 0, flags, arguments.get(), result, nullptr, argErr);
  }

  CComPtr<ICalc> calc_;
  CComPtr<IDispatch> dispatch_;
};

TEST_F(DispatchTest, TypeInformationIsOneAtIndexZero) {
  UINT count = 0;
  EXPECT_EQ(S_OK, dispatch_->GetTypeInfoCount(&count));
  EXPECT_EQ(1u, count);
  CComPtr<ITypeInfo> info;
  EXPECT_EQ(DISP_E_BADINDEX, dispatch_->GetTypeInfo(1, 0, &info));
  EXPECT_FALSE(info);
  ASSERT_EQ(S_OK, dispatch_->GetTypeInfo(0, 0, &info));

  // The type information calls members on an interface pointer.
  LPOLESTR names[] = {const_cast<LPOLESTR>(u"subtract")};
  MEMBERID id = 0;
  ASSERT_EQ(S_OK, info->GetIDsOfNames(names, 1, &id));
  CComVariant result;
  Arguments arguments{CComVariant(9), CComVariant(4)};
  EXPECT_EQ(S_OK, info->Invoke(calc_.p, id, DISPATCH_METHOD, arguments.get(), &result, nullptr, nullptr));
  EXPECT_EQ(VT_I4, result.vt);
  EXPECT_EQ(5, result.lVal);
}

TEST_F(DispatchTest, NamesCompareWithoutCase) {
  EXPECT_EQ(1, IdOf(u"Subtract"));
  EXPECT_EQ(1, IdOf(u"SUBTRACT"));
  EXPECT_EQ(2, IdOf(u"name"));

  LPOLESTR names[] = {const_cast<LPOLESTR>(u"Multiply"), const_cast<LPOLESTR>(u"left")};
  DISPID ids[2] = {0, 0};
  EXPECT_EQ(DISP_E_UNKNOWNNAME, dispatch_->GetIDsOfNames(GUID_NULL, names, 2, 0, ids));
  EXPECT_EQ(DISPID_UNKNOWN, ids[0]);
  EXPECT_EQ(DISPID_UNKNOWN, ids[1]);
  EXPECT_EQ(DISP_E_UNKNOWNINTERFACE, dispatch_->GetIDsOfNames(IIDOf<ICalc>, names, 1, 0, ids));
}

TEST_F(DispatchTest, ArgumentsAreConvertedInCallOrder) {
  CComVariant result;
  // "10" - 3: text and a short become longs; rgvarg holds them last first.
  ASSERT_EQ(S_OK, Call(1, DISPATCH_METHOD, {CComVariant(u"10"), CComVariant(short{3})}, &result));
  EXPECT_EQ(VT_I4, result.vt);
  EXPECT_EQ(7, result.lVal);

  ASSERT_EQ(S_OK, Call(4, DISPATCH_METHOD, {CComVariant(12), CComVariant(u"2.5")}, &result));
  EXPECT_EQ(VT_BSTR, result.vt);
  EXPECT_EQ(QStringLiteral("12 x2.5"), QStringFromBSTR(result.bstrVal));
}

TEST_F(DispatchTest, PropertiesReadAndWrite) {
  CComVariant result;
  ASSERT_EQ(S_OK, Call(2, DISPATCH_PROPERTYGET, {}, &result));
  EXPECT_EQ(QStringLiteral("calc"), QStringFromBSTR(result.bstrVal));

  CComVariant none;
  ASSERT_EQ(S_OK, Call(2, DISPATCH_PROPERTYPUT, std::move(Arguments{CComVariant(42)}.AsPropertyPut()), &none));
  ASSERT_EQ(S_OK, Call(2, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {}, &result));
  EXPECT_EQ(QStringLiteral("42"), QStringFromBSTR(result.bstrVal));

  // VARIANT_BOOL is a short in C++; the table says the result is VT_BOOL.
  ASSERT_EQ(S_OK, Call(3, DISPATCH_PROPERTYGET, {}, &result));
  EXPECT_EQ(VT_BOOL, result.vt);
  EXPECT_EQ(VARIANT_TRUE, result.boolVal);

  // A result nobody asked for is freed, not leaked.
  EXPECT_EQ(S_OK, Call(2, DISPATCH_PROPERTYGET, {}, nullptr));
  ASSERT_EQ(S_OK, Call(6, DISPATCH_METHOD, {}, &result));
  EXPECT_EQ(VT_DISPATCH, result.vt);
  EXPECT_EQ(dispatch_.p, result.pdispVal);
}

TEST_F(DispatchTest, CallsThatCannotBeMadeAreRefused) {
  CComVariant result;
  UINT argErr = 99;
  EXPECT_EQ(DISP_E_TYPEMISMATCH, Call(1, DISPATCH_METHOD, {CComVariant(1), CComVariant(u"two")}, &result, &argErr));
  EXPECT_EQ(0u, argErr);  // the index in rgvarg: the last argument
  EXPECT_EQ(DISP_E_TYPEMISMATCH, Call(1, DISPATCH_METHOD, {CComVariant(u"one"), CComVariant(2)}, &result, &argErr));
  EXPECT_EQ(1u, argErr);

  EXPECT_EQ(DISP_E_BADPARAMCOUNT, Call(1, DISPATCH_METHOD, {CComVariant(1)}, &result));
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Call(77, DISPATCH_METHOD, {}, &result));
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Call(3, DISPATCH_PROPERTYPUT, std::move(Arguments{CComVariant(1)}.AsPropertyPut()), &result));
  EXPECT_EQ(DISP_E_NONAMEDARGS, Call(1, DISPATCH_METHOD, std::move(Arguments{CComVariant(1), CComVariant(2)}.AsPropertyPut()), &result));
  EXPECT_EQ(VT_EMPTY, result.vt);
}

TEST_F(DispatchTest, FailingMemberReportsAnException) {
  CComVariant result;
  EXCEPINFO exception;
  Arguments none{};
  ASSERT_EQ(DISP_E_EXCEPTION, dispatch_->Invoke(5, GUID_NULL, 0, DISPATCH_METHOD, none.get(), &result, &exception, nullptr));
  EXPECT_EQ(E_ACCESSDENIED, exception.scode);
  EXPECT_EQ(QStringLiteral("the calculator is broken"), QStringFromBSTR(exception.bstrDescription));
  EXPECT_EQ(QStringLiteral("Calc"), QStringFromBSTR(exception.bstrSource));
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrHelpFile);
}

TEST_F(DispatchTest, SeveralInterfacesShareOneDispatchBySelector) {
  CCalc* calc = static_cast<CCalc*>(calc_.p);
  const auto parts = DispatchPartsOf<ICalc, IText>(calc);

  LPOLESTR upper[] = {const_cast<LPOLESTR>(u"upper")};
  DISPID id = 0;
  ASSERT_EQ(S_OK, MultiDispatchGetIDsOfNames(parts, upper, 1, &id));
  EXPECT_EQ((2 << 16) | 1, id);
  LPOLESTR name[] = {const_cast<LPOLESTR>(u"Name")};
  ASSERT_EQ(S_OK, MultiDispatchGetIDsOfNames(parts, name, 1, &id));
  EXPECT_EQ((1 << 16) | 2, id);
  LPOLESTR unknown[] = {const_cast<LPOLESTR>(u"Lower")};
  EXPECT_EQ(DISP_E_UNKNOWNNAME, MultiDispatchGetIDsOfNames(parts, unknown, 1, &id));

  CComVariant result;
  Arguments text{CComVariant(u"abc")};
  ASSERT_EQ(S_OK, MultiDispatchInvoke(parts, (2 << 16) | 1, DISPATCH_METHOD, text.get(), &result, nullptr, nullptr));
  EXPECT_EQ(QStringLiteral("ABC"), QStringFromBSTR(result.bstrVal));
  result.Clear();
  ASSERT_EQ(S_OK, MultiDispatchInvoke(parts, (2 << 16) | 2, DISPATCH_METHOD, text.get(), &result, nullptr, nullptr));
  EXPECT_EQ(VT_I2, result.vt);
  EXPECT_EQ(3, result.iVal);
  for (DISPID missing : {DISPID{1}, DISPID{(3 << 16) | 1}, DISPID_UNKNOWN})
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, MultiDispatchInvoke(parts, missing, DISPATCH_METHOD, text.get(), &result, nullptr, nullptr));
}

// A dual interface argument arrives as the parameter's interface, or null.
TEST_F(DispatchTest, InterfaceArgumentsAreQueriedForTheParameterInterface) {
  CComPtr<ICreateErrorInfo> stranger;  // an object without IText
  ASSERT_EQ(S_OK, CreateErrorInfo(&stranger));
  const DISPID read = (3 << 16) | 1;
  struct Case {
    const char* what;
    CComVariant argument;
    HRESULT expected;
    const char* read;
  } const cases[] = {
      {"the object", CComVariant(static_cast<IDispatch*>(dispatch_.p)), S_OK, "ABC"},
      {"as IUnknown", CComVariant(static_cast<IUnknown*>(dispatch_.p)), S_OK, "ABC"},
      {"null", CComVariant(static_cast<IDispatch*>(nullptr)), S_OK, "none"},
      {"empty", CComVariant(), S_OK, "none"},
      {"wrong interface", CComVariant(static_cast<IUnknown*>(stranger.p)), DISP_E_TYPEMISMATCH, ""},
      {"a number", CComVariant(7), DISP_E_TYPEMISMATCH, ""},
  };
  CCalc* calc = static_cast<CCalc*>(calc_.p);
  const auto parts = DispatchPartsOf<ICalc, IText, ILender>(calc);
  for (const Case& c : cases) {
    CComVariant result;
    UINT argErr = 99;
    Arguments arguments{c.argument};
    EXPECT_EQ(c.expected, MultiDispatchInvoke(parts, read, DISPATCH_METHOD, arguments.get(), &result, nullptr, &argErr))
        << c.what;
    EXPECT_EQ(QString::fromLatin1(c.read), result.vt == VT_BSTR ? QStringFromBSTR(result.bstrVal) : QString()) << c.what;
    if (FAILED(c.expected)) {
      EXPECT_EQ(0u, argErr) << c.what;
    }
  }
}

// An interface result and out arguments before it come back to the caller.
TEST_F(DispatchTest, InterfaceResultsAndOutArgumentsReturnByReference) {
  CCalc* calc = static_cast<CCalc*>(calc_.p);
  const auto parts = DispatchPartsOf<ICalc, IText, ILender>(calc);
  const DISPID lend = (3 << 16) | 2;
  const DISPID hand = (3 << 16) | 3;

  // Into a variable of the script.
  CComVariant loans;
  CComVariant result;
  Arguments toVariable{ByReference(&loans)};
  ASSERT_EQ(S_OK, MultiDispatchInvoke(parts, lend, DISPATCH_METHOD, toVariable.get(), &result, nullptr, nullptr));
  EXPECT_EQ(VT_I4, loans.vt);
  EXPECT_EQ(1, loans.lVal);
  ASSERT_EQ(VT_DISPATCH, result.vt);
  CComQIPtr<IText> lent(result.pdispVal);
  EXPECT_TRUE(lent);

  // Into a typed reference, converted to its type.
  double count = 0;
  CComVariant typed;
  typed.vt = VT_BYREF | VT_R8;
  typed.pdblVal = &count;
  result.Clear();
  Arguments toDouble{typed};
  ASSERT_EQ(S_OK, MultiDispatchInvoke(parts, lend, DISPATCH_METHOD, toDouble.get(), &result, nullptr, nullptr));
  EXPECT_EQ(2.0, count);

  // An out argument must be a reference.
  UINT argErr = 99;
  result.Clear();
  Arguments byValue{CComVariant(0)};
  EXPECT_EQ(DISP_E_TYPEMISMATCH, MultiDispatchInvoke(parts, lend, DISPATCH_METHOD, byValue.get(), &result, nullptr, &argErr));
  EXPECT_EQ(0u, argErr);
  EXPECT_EQ(VT_EMPTY, result.vt);

  // An out interface, given and not given (null), into a variable and into
  // a reference of its own type.
  CComVariant text(42);
  Arguments give{CComVariant(true), ByReference(&text)};
  ASSERT_EQ(S_OK, MultiDispatchInvoke(parts, hand, DISPATCH_METHOD, give.get(), &result, nullptr, nullptr));
  EXPECT_EQ(VT_BOOL, result.vt);
  ASSERT_EQ(VT_DISPATCH, text.vt);
  EXPECT_TRUE(CComQIPtr<IText>(text.pdispVal));
  IDispatch* held = static_cast<IText*>(calc);
  held->AddRef();
  CComVariant dispatchReference;
  dispatchReference.vt = VT_BYREF | VT_DISPATCH;
  dispatchReference.ppdispVal = &held;
  Arguments withhold{CComVariant(false), dispatchReference};
  ASSERT_EQ(S_OK, MultiDispatchInvoke(parts, hand, DISPATCH_METHOD, withhold.get(), &result, nullptr, nullptr));
  EXPECT_EQ(nullptr, held);  // the earlier reference was released
}

// Members whose pointer arguments are read and written back.
struct IShelf : IDispatch {
  // Moves to the position asked for, held to 0..1, and answers the text
  // found there.
  virtual HRESULT Move(double* position, IText** found) = 0;
  // Answers the text handed in again; without one, the shelf's own.  Each
  // answer carries a reference of its own, as every member gives its answer.
  virtual HRESULT Keep(IText** text) = 0;
  // Appends "!" to the text.
  virtual HRESULT Shout(BSTR* text) = 0;
  // Answers as `how` says (see CShelf::Answer).
  virtual HRESULT Answer(long how, IText** text) = 0;
};

}  // namespace

template <> inline constexpr IID IIDOf<IShelf> = MakeGuid("3C4D5E6F-7081-4C2D-8E3F-405162738495");

VY_DISPATCH_TABLE(IShelf,
                  DispMethodInOut<&IShelf::Move, true>("Move", 1),
                  DispMethodInOut<&IShelf::Keep, false>("Keep", 2),
                  DispMethodInOut<&IShelf::Shout, false>("Shout", 3),
                  DispMethodInOut<&IShelf::Answer, false>("Answer", 4))

namespace {

// A text that counts how many of its kind are alive.
class CCountedText : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IText> {
 public:
  VY_COM_INTERFACES(CCountedText, VY_COM_ENTRY(IText), VY_COM_ENTRY2(IDispatch, IText))

  CCountedText() { ++alive; }
  ~CCountedText() { --alive; }
  HRESULT Upper(BSTR, BSTR* upper) override {
    *upper = nullptr;
    return S_OK;
  }
  HRESULT Length(BSTR, short* length) override {
    *length = 0;
    return S_OK;
  }

  static inline int alive = 0;
};

class CShelf : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IShelf> {
 public:
  VY_COM_INTERFACES(CShelf, VY_COM_ENTRY(IShelf), VY_COM_ENTRY2(IDispatch, IShelf))

  // What Answer does.
  enum How : long { kTheLentOneAgain, kAnother, kNothing, kFailLeavingIt, kFailWithAnother };

  HRESULT Move(double* position, IText** found) override {
    if (*position < 0 || *position > 1) *position = *position < 0 ? 0.0 : 1.0;
    *found = nullptr;
    return S_OK;
  }
  HRESULT Keep(IText** text) override {
    kept = *text;
    if (!*text) {
      if (FAILED(CComObject<CCalc>::CreateInstance(&made))) return E_FAIL;
      *text = made;
    }
    (*text)->AddRef();
    return S_OK;
  }
  HRESULT Shout(BSTR* text) override {
    const QString loud = QStringFromBSTR(*text) + QStringLiteral("!");
    *text = SysAllocStringFromQString(loud);  // the text handed in is lent, not freed here
    return S_OK;
  }
  // As the members of the business objects answer an in-out object: the
  // argument is set afresh (the lent object is not released), then filled
  // with a reference of the member's own.
  HRESULT Answer(long how, IText** text) override {
    IText* lent = *text;
    *text = nullptr;
    switch (how) {
      case kTheLentOneAgain: *text = lent; break;
      case kAnother:
      case kFailWithAnother: *text = NewText(); break;
      case kNothing: return S_OK;
      case kFailLeavingIt: *text = lent; return E_FAIL;
    }
    if (*text) (*text)->AddRef();
    return how == kFailWithAnother ? E_FAIL : S_OK;
  }

  IText* kept = nullptr;
  CComObject<CCalc>* made = nullptr;

 private:
  static IText* NewText() {
    CComObject<CCountedText>* text = nullptr;
    return SUCCEEDED(CComObject<CCountedText>::CreateInstance(&text)) ? text : nullptr;
  }
};

class DispatchInOut : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(S_OK, CComObject<CShelf>::CreateInstance(&shelf_));
    held_ = shelf_;
    dispatch_ = held_;
  }
  HRESULT Call(DISPID id, Arguments arguments, CComVariant* result) {
    return dispatch_->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, arguments.get(), result, nullptr, nullptr);
  }

  CComObject<CShelf>* shelf_ = nullptr;
  CComPtr<IShelf> held_;
  CComQIPtr<IDispatch> dispatch_;
};

TEST_F(DispatchInOut, ArgumentsReadAndWrittenBackByReference) {
  // A number goes in and comes back as the member left it, in a variable
  // of the script and in a typed reference; the result is still the last
  // parameter.
  const struct {
    double asked;
    double reached;
  } positions[] = {{0.25, 0.25}, {1.5, 1.0}, {-3.0, 0.0}};
  for (const auto& p : positions) {
    CComVariant position(p.asked);
    CComVariant result(7);
    ASSERT_EQ(S_OK, Call(1, Arguments{ByReference(&position)}, &result)) << p.asked;
    EXPECT_EQ(VT_R8, position.vt);
    EXPECT_EQ(p.reached, position.dblVal);
    EXPECT_EQ(VT_DISPATCH, result.vt);
    double typed = p.asked;
    CComVariant reference;
    reference.vt = VT_BYREF | VT_R8;
    reference.pdblVal = &typed;
    ASSERT_EQ(S_OK, Call(1, Arguments{reference}, &result));
    EXPECT_EQ(p.reached, typed);
  }
  // The argument must still be a reference.
  CComVariant result;
  EXPECT_EQ(DISP_E_TYPEMISMATCH, Call(1, Arguments{CComVariant(0.5)}, &result));

  // An object handed in is the member's to see and comes back; with none,
  // the member's own comes back.
  CComObject<CCalc>* calc = nullptr;
  ASSERT_EQ(S_OK, CComObject<CCalc>::CreateInstance(&calc));
  CComPtr<IText> given(static_cast<IText*>(calc));
  CComVariant text(CComQIPtr<IDispatch>(given.p).p);
  ASSERT_EQ(S_OK, Call(2, Arguments{ByReference(&text)}, nullptr));
  EXPECT_EQ(static_cast<IText*>(calc), shelf_->kept);
  ASSERT_EQ(VT_DISPATCH, text.vt);
  EXPECT_TRUE(CComQIPtr<IText>(text.pdispVal).IsEqualObject(given));
  CComVariant none;
  ASSERT_EQ(S_OK, Call(2, Arguments{ByReference(&none)}, nullptr));
  EXPECT_EQ(nullptr, shelf_->kept);
  ASSERT_EQ(VT_DISPATCH, none.vt);
  EXPECT_TRUE(CComQIPtr<IText>(none.pdispVal).IsEqualObject(static_cast<IText*>(shelf_->made)));

  // A text goes in and the member's new text comes back; one left as it
  // was comes back as a copy of the caller's own.
  CComVariant words(QStringLiteral("hello"));
  ASSERT_EQ(S_OK, Call(3, Arguments{ByReference(&words)}, nullptr));
  ASSERT_EQ(VT_BSTR, words.vt);
  EXPECT_EQ(QStringLiteral("hello!"), QStringFromBSTR(words.bstrVal));
}

// Who holds a reference once an in-out object comes back: the caller holds
// the answer, with exactly one reference, whatever the member answered (the
// object it was lent, another, or nothing), and keeps what it lent when the
// member fails.  Every object goes once the caller lets go of its variables.
TEST_F(DispatchInOut, TheCallerHoldsTheAnswerWithOneReferenceAndNothingElse) {
  const struct {
    CShelf::How how;
    HRESULT result;
    bool answersTheLentOne;
    bool answersAnother;
  } cases[] = {{CShelf::kTheLentOneAgain, S_OK, true, false},
               {CShelf::kAnother, S_OK, false, true},
               {CShelf::kNothing, S_OK, false, false},
               {CShelf::kFailLeavingIt, DISP_E_EXCEPTION, true, false},
               {CShelf::kFailWithAnother, DISP_E_EXCEPTION, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    for (const bool typed : {false, true}) {
      SCOPED_TRACE(typed ? "into a dispatch reference" : "into a variable");
      {
        CComObject<CCountedText>* made = nullptr;
        ASSERT_EQ(S_OK, CComObject<CCountedText>::CreateInstance(&made));
        CComPtr<IText> lent(made);
        // The script's variable holds a reference of its own.
        CComVariant variable(CComQIPtr<IDispatch>(lent.p).p);
        IDispatch* dispatchVariable = variable.pdispVal;
        dispatchVariable->AddRef();
        CComVariant reference;
        if (typed) {
          reference.vt = VT_BYREF | VT_DISPATCH;
          reference.ppdispVal = &dispatchVariable;
        } else {
          reference = ByReference(&variable);
        }
        EXPECT_EQ(c.result, Call(4, Arguments{CComVariant(static_cast<LONG>(c.how)), reference}, nullptr));
        IDispatch* answer = typed ? dispatchVariable : (variable.vt == VT_DISPATCH ? variable.pdispVal : nullptr);
        EXPECT_EQ(c.answersTheLentOne, answer && CComQIPtr<IText>(answer).IsEqualObject(lent));
        EXPECT_EQ(c.answersAnother, answer && !CComQIPtr<IText>(answer).IsEqualObject(lent));
        EXPECT_EQ(c.answersAnother ? 2 : 1, CCountedText::alive);
        // What each variable holds is let go once.
        if (dispatchVariable) dispatchVariable->Release();
        variable.Clear();
        lent.Release();
      }
      EXPECT_EQ(0, CCountedText::alive);
      CCountedText::alive = 0;
    }
  }
}

}  // namespace
