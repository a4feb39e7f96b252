// The cursor filter: key ranges and row conditions put on a cursor by a
// filter translator, and the failures that keep a filter from being applied
// silently half-way.
#include "dataaccess/framework/CursorFilter.h"
#include "testsource.h"
#include "testsupport/testenv.h"
#include "vycommon/paths.h"
#include "vycommon/textvalues.h"

#include <functional>

namespace datasourcetest {
namespace {

// A translator that runs a function.
class Translator : public CFilterTranslator {
 public:
  explicit Translator(std::function<HRESULT(vyioCursor*, CCursorFilter*)> body) : body_(std::move(body)) {}
  // The items and their count are ignored, which is why the tests can pass a null collection: what
  // the filter becomes depends on the body alone.
  HRESULT Translate(vyMiddleLayer::IFilterItemCollection*, long, vyioCursor* cursor, CCursorFilter* filter) override {
    return body_(cursor, filter);
  }

 private:
  std::function<HRESULT(vyioCursor*, CCursorFilter*)> body_;
};

// Rows (id, name): (1, a) (2, b) (3, b) (4, c) (5, c); a cursor on the name index.
class CursorFilter : public ::testing::Test {
 protected:
  // Index 1 orders the rows by name, and the names b and c occur twice, so a range on the name
  // alone can keep more than one row.
  void SetUp() override {
    vyPath::SetDataFolder(vytest::MakeTestFolder(QStringLiteral("filter")));
    DeclareTestFile();
    ASSERT_EQ(vyioStatus::Success, file_.OpenOrCreatePrenamed(QString::fromLatin1(kFileCode)));
    cursor_ = std::make_unique<vyioCursor>(file_, kTable, 1);
    const std::pair<long, const char*> rows[] = {{1, "a"}, {2, "b"}, {3, "b"}, {4, "c"}, {5, "c"}};
    for (const auto& [id, name] : rows) {
      cursor_->Initialize();
      cursor_->SetColumnData(QStringLiteral("TID"), vyNum<long>(id));
      cursor_->SetColumnData(QStringLiteral("TNAME"), vyAlpha(name));
      ASSERT_EQ(vyioStatus::Success, cursor_->Insert(nullptr));
    }
  }
  // Reset takes no cursor, so the filter must still know the one it was applied to; it is
  // therefore ended while that cursor and the file exist.
  void TearDown() override {
    filter_.Reset();
    cursor_.reset();
    file_.Close();
    SetErrorInfo(0, nullptr);
  }
  // The ids the cursor now sees, in its order.
  std::vector<long> Ids() {
    std::vector<long> ids;
    // Walks with the filter in force and stops at the first status other than Success, so a filter
    // that passes no row gives an empty list.
    for (auto status = cursor_->FetchFirst(false); status == vyioStatus::Success; status = cursor_->FetchNext(false)) {
      vyNum<long> id;
      cursor_->GetColumnData(QStringLiteral("TID"), id);
      ids.push_back(id.Value());
    }
    return ids;
  }
  HRESULT Apply(std::function<HRESULT(vyioCursor*, CCursorFilter*)> body) {
    // The translator lives only for this call, so a filter may not keep a pointer to it.
    Translator translator(std::move(body));
    return filter_.Apply(nullptr, 1, cursor_.get(), &translator);
  }

  // The order of these members matters: the filter is destroyed first, then the cursor, then the
  // file.
  vyioDataFile file_;
  std::unique_ptr<vyioCursor> cursor_;
  CCursorFilter filter_;
};

// Both bounds belong to the range: from b to b keeps the two rows named b. The final true marks
// the last key field and closes the range.
TEST_F(CursorFilter, ARangeOnTheIndexKeepsTheRowsBetweenItsBounds) {
  ASSERT_EQ(S_OK, Apply([](vyioCursor* cursor, CCursorFilter* filter) {
    filter->SetRange(cursor, QStringLiteral("TNAME"));
    filter->PutRangeField(cursor, QStringLiteral("TNAME"), CComVariant("b"), CComVariant("b"), true);
    return S_OK;
  }));
  EXPECT_NE(0, filter_.RangeHandle());
  EXPECT_EQ((std::vector<long>{2, 3}), Ids());
}

// The first field is passed with false, so the range stays open with one field defined. The second
// completes it as (c, 5) to (c, 5), which drops row 4 although its name fits.
TEST_F(CursorFilter, TwoKeyFieldsCloseTheRangeOnlyWithTheLast) {
  ASSERT_EQ(S_OK, Apply([](vyioCursor* cursor, CCursorFilter* filter) {
    filter->SetRange(cursor, QStringLiteral("TNAME,TID"));
    filter->PutRangeField(cursor, QStringLiteral("TNAME"), CComVariant("c"), CComVariant("c"), false);
    EXPECT_EQ(1, filter->Range().defined);
    // A short and a double are both accepted as bounds of the numeric field.
    filter->PutRangeField(cursor, QStringLiteral("TID"), CComVariant(short{5}), CComVariant(5.0), true);
    return S_OK;
  }));
  EXPECT_EQ((std::vector<long>{5}), Ids());
}

TEST_F(CursorFilter, ConditionsKeepTheRowsThatPassThem) {
  ASSERT_EQ(S_OK, Apply([this](vyioCursor* cursor, CCursorFilter* filter) {
    // Opens the condition set; PutConditions without it fails, as a case further down shows.
    filter->ResetConditions(cursor);
    filter->PutConditions(ccCondField(file_, kTable, QStringLiteral("TNAME")) == "c");
    return S_OK;
  }));
  EXPECT_NE(0, filter_.ConditionHandle());
  EXPECT_EQ((std::vector<long>{4, 5}), Ids());

  filter_.Reset();  // ended sets stop applying
  EXPECT_EQ(0, filter_.ConditionHandle());
  // A second Reset on a filter that is already ended must do no harm.
  filter_.Reset();
  EXPECT_EQ((std::vector<long>{1, 2, 3, 4, 5}), Ids());
}

// The translator that does nothing sets neither range nor conditions, so the five rows can come
// back only if Apply ends the previous filter first.
TEST_F(CursorFilter, ANewApplicationReplacesTheFilterBefore) {
  ASSERT_EQ(S_OK, Apply([this](vyioCursor* cursor, CCursorFilter* filter) {
    filter->ResetConditions(cursor);
    filter->PutConditions(ccCondField(file_, kTable, QStringLiteral("TID")) == 1.0);
    return S_OK;
  }));
  ASSERT_EQ((std::vector<long>{1}), Ids());
  CNoOpFilterTranslator none;
  ASSERT_EQ(S_OK, filter_.Apply(nullptr, 1, cursor_.get(), &none));
  EXPECT_EQ(5u, Ids().size());
}

// translate returns nothing: the failure has to be noticed by the filter's own methods.
struct FailingCase {
  const char* name;
  std::function<void(vyioCursor*, CCursorFilter*)> translate;
  HRESULT expected;
};

TEST_F(CursorFilter, AFilterThatCannotBeBuiltIsNotAppliedAndSaysWhy) {
  // One character over the limit of 81.
  const QString longText(82, u'x');
  const FailingCase cases[] = {
      {"text bound over 81 characters",
       [&](vyioCursor* c, CCursorFilter* f) {
         f->SetRange(c, QStringLiteral("TNAME"));
         f->PutRangeField(c, QStringLiteral("TNAME"), CComVariant(longText), CComVariant(longText), true);
       },
       E_INVALIDARG},
      {"bound of another type",
       [](vyioCursor* c, CCursorFilter* f) {
         f->SetRange(c, QStringLiteral("TNAME"));
         // The lower bound is an empty variant, which does not become text.
         f->PutRangeField(c, QStringLiteral("TNAME"), CComVariant(), CComVariant("b"), true);
       },
       DISP_E_TYPEMISMATCH},
      {"field without a range", [](vyioCursor* c, CCursorFilter* f) {
         f->PutRangeField(c, QStringLiteral("TNAME"), CComVariant("b"), CComVariant("b"), true);
       }, E_FAIL},
      {"conditions without a set", [this](vyioCursor*, CCursorFilter* f) {
         f->PutConditions(ccCondField(file_, kTable, QStringLiteral("TID")) == 1.0);
       }, E_FAIL},
  };
  for (const FailingCase& c : cases) {
    // The wrapper returns S_OK, so an expected error can reach the caller only through the filter
    // itself, not through the translator's result.
    EXPECT_EQ(c.expected, Apply([&](vyioCursor* cursor, CCursorFilter* filter) {
      c.translate(cursor, filter);
      return S_OK;
    })) << c.name;
    CComPtr<IErrorInfo> info;
    // GetErrorInfo gives S_OK only if an error object was set, and it takes that object away, so
    // each case has to supply its own.
    EXPECT_EQ(S_OK, GetErrorInfo(0, &info)) << c.name;
    EXPECT_EQ(0, filter_.RangeHandle());
    EXPECT_EQ(0, filter_.ConditionHandle());
    // Five rows again: no half-built range or condition is left on the cursor.
    EXPECT_EQ(5u, Ids().size()) << c.name;
  }
  // A failure the translator returns itself is passed on unchanged.
  EXPECT_EQ(E_ACCESSDENIED, Apply([](vyioCursor*, CCursorFilter*) { return E_ACCESSDENIED; }));
}

// A missing collection is an invalid argument. With the output pointer null as well, E_POINTER
// wins, so that check takes precedence.
TEST_F(CursorFilter, AFilterItemsValueIsReadByPosition) {
  CComPtr<vyMiddleLayer::IFilterItemCollection> none;
  CComVariant value;
  EXPECT_EQ(E_INVALIDARG, GetFilterItemValue(none, 0, &value));
  EXPECT_EQ(E_POINTER, GetFilterItemValue(none, 0, nullptr));
}

}  // namespace
}  // namespace datasourcetest
