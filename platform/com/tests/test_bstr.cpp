/*
 * Checks BSTR allocation, the CComBSTR holder and the text comparisons built on them. The first
 * tests call the raw functions and free each text by hand, pinning down how null differs from
 * empty and how lengths count embedded NULs. The holder tests then follow ownership through
 * copying, moving, attaching and out parameters. The last ones compare word lists pair by pair, so
 * that VarBstrCmp, operator< and CComBSTRLess are held to consistent orders, which the map lookups
 * depend on.
 */
#include "com/bstr.h"
#include "com/bstrorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Reads the length straight from the four bytes in front of the text, so the memory layout is
// checked independently of SysStringByteLen. The text must be a real, non-null BSTR.
std::uint32_t StoredByteLength(BSTR text) {
  std::uint32_t prefix = 0;
  std::memcpy(&prefix, reinterpret_cast<const char*>(text) - sizeof prefix, sizeof prefix);
  return prefix;
}

// A null BSTR has length 0 like an empty one but is no allocation. The conversions to and from
// QString must carry that difference both ways.
TEST(Bstr, NullAndEmptyStayDistinct) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  SysFreeString(nullptr);

  BSTR empty = SysAllocString(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysStringLen(empty), 0u);
  EXPECT_EQ(empty[0], u'\0');

  EXPECT_TRUE(QStringFromBSTR(nullptr).isNull());
  const QString fromEmpty = QStringFromBSTR(empty);
  EXPECT_TRUE(fromEmpty.isEmpty());
  EXPECT_FALSE(fromEmpty.isNull());
  SysFreeString(empty);

  EXPECT_EQ(SysAllocStringFromQString(QString()), nullptr);
  // A QString built from an empty Latin-1 view is empty without being null, so it must give an
  // allocated BSTR, unlike QString() above.
  BSTR fromQt = SysAllocStringFromQString(QString(QLatin1StringView("")));
  ASSERT_NE(fromQt, nullptr);
  EXPECT_EQ(SysStringLen(fromQt), 0u);
  SysFreeString(fromQt);
}

TEST(Bstr, KeepsExactLengthWithEmbeddedNulsAndLineBreaks) {
  const char16_t source[] = u"a\0b\r\nc\n";
  // Seven units: a, NUL, b, CR, LF, c, LF. The literal's own terminator is left out, so the byte
  // length is 14.
  const UINT length = 7;
  BSTR text = SysAllocStringLen(source, length);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(SysStringLen(text), length);
  EXPECT_EQ(SysStringByteLen(text), length * 2);
  EXPECT_EQ(StoredByteLength(text), length * 2);
  EXPECT_EQ(text[length], u'\0');
  EXPECT_EQ(std::memcmp(text, source, length * 2), 0);

  const QString qt = QStringFromBSTR(text);
  EXPECT_EQ(qt.size(), 7);
  // The size is passed explicitly because a QString built from the pointer alone would stop at the
  // NUL after "a".
  EXPECT_EQ(qt, QString(reinterpret_cast<const QChar*>(source), 7));
  BSTR back = SysAllocStringFromQString(qt);
  EXPECT_EQ(SysStringLen(back), length);
  EXPECT_EQ(std::memcmp(back, source, length * 2), 0);
  SysFreeString(back);
  SysFreeString(text);
}

TEST(Bstr, AllocatesZeroedTextAndOddByteLengths) {
  BSTR zeroed = SysAllocStringLen(nullptr, 5);
  ASSERT_NE(zeroed, nullptr);
  EXPECT_EQ(SysStringLen(zeroed), 5u);
  // Runs to index 5 inclusive, so the terminator behind the five zeroed units is checked too.
  for (int i = 0; i <= 5; ++i) EXPECT_EQ(zeroed[i], u'\0');
  SysFreeString(zeroed);

  // Three bytes hold one whole UTF-16 unit, so the unit length rounds down to 1 while the byte
  // length stays 3.
  BSTR bytes = SysAllocStringByteLen("abc", 3);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(SysStringByteLen(bytes), 3u);
  EXPECT_EQ(SysStringLen(bytes), 1u);
  EXPECT_EQ(std::memcmp(bytes, "abc", 3), 0);
  EXPECT_EQ(reinterpret_cast<const char*>(bytes)[3], '\0');
  SysFreeString(bytes);
}

// The new text is taken from inside the old one, so the old buffer may be freed only after the
// copy is made. "hello world" from unit 6 gives "world", and three units of that from unit 1 give
// "orl". A null source succeeds and leaves the variable null, so nothing remains to free at the
// end.
TEST(Bstr, ReAllocationMayReadFromTheOldText) {
  BSTR text = SysAllocString(u"hello world");
  ASSERT_TRUE(SysReAllocString(&text, text + 6));
  EXPECT_EQ(QStringFromBSTR(text), QStringLiteral("world"));
  ASSERT_TRUE(SysReAllocStringLen(&text, text + 1, 3));
  EXPECT_EQ(QStringFromBSTR(text), QStringLiteral("orl"));
  ASSERT_TRUE(SysReAllocString(&text, nullptr));
  EXPECT_EQ(text, nullptr);
  EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
}

TEST(ComBstr, OwnsCopiesAndHandsOver) {
  CComBSTR original(u"text");
  CComBSTR copy(original);
  EXPECT_NE(copy.m_str, original.m_str);
  EXPECT_TRUE(copy == original);

  // The move must leave the source null, or both holders would free the same text.
  CComBSTR moved(std::move(copy));
  EXPECT_EQ(copy.m_str, nullptr);
  EXPECT_EQ(moved.ToQString(), QStringLiteral("text"));

  // CopyTo allocates a separate text that the caller owns; here it passes on to the holder below.
  BSTR out = nullptr;
  ASSERT_EQ(moved.CopyTo(&out), S_OK);
  EXPECT_NE(out, moved.m_str);
  EXPECT_EQ(QStringFromBSTR(out), QStringLiteral("text"));
  EXPECT_EQ(moved.CopyTo(nullptr), E_POINTER);

  CComBSTR holder;
  holder.Attach(out);  // takes ownership: freed by the holder
  // Detach gives ownership back and nulls the holder, so the text has to be freed by hand.
  BSTR detached = holder.Detach();
  EXPECT_EQ(holder.m_str, nullptr);
  SysFreeString(detached);

  CComBSTR nullHolder;
  EXPECT_EQ(nullHolder.Copy(), nullptr);
  EXPECT_TRUE(!nullHolder);
  EXPECT_EQ(CComBSTR(QString()).m_str, nullptr);
  EXPECT_NE(CComBSTR(QString(QLatin1StringView(""))).m_str, nullptr);
}

TEST(ComBstr, AddressOperatorFreesTheOldTextForOutParameters) {
  CComBSTR holder(u"old");
  // Taking the address empties the holder first, so a callee can write a new BSTR into the slot
  // without leaking the old one. The holder owns whatever is stored there.
  BSTR* slot = &holder;
  EXPECT_EQ(*slot, nullptr);
  *slot = SysAllocString(u"new");
  EXPECT_EQ(holder.ToQString(), QStringLiteral("new"));
}

TEST(ComBstr, AppendsWholeTexts) {
  CComBSTR text;
  ASSERT_EQ(text.Append(u"ab"), S_OK);
  ASSERT_EQ(text.Append(QStringLiteral("cd")), S_OK);
  // The length is given so that the unit after the NUL is kept: 4 units so far plus 3 make 7.
  const CComBSTR withNul(3, u"x\0y");
  ASSERT_EQ(text.Append(withNul), S_OK);
  EXPECT_EQ(text.Length(), 7u);
  // Source and target are the same buffer, so the old text must stay readable until both halves
  // are written: 7 + 7 = 14 units.
  ASSERT_EQ(text.AppendBSTR(text.m_str), S_OK);  // itself
  EXPECT_EQ(text.Length(), 14u);
  EXPECT_EQ(text.ToQString(), QString(reinterpret_cast<const QChar*>(u"abcdx\0yabcdx\0y"), 14));
  text.Empty();
  EXPECT_EQ(text.m_str, nullptr);
  EXPECT_EQ(text.Append(nullptr, 2), E_INVALIDARG);
}

// One comparison and its expected result; a null pointer stands for a null BSTR, which must
// compare equal to an empty one.
struct TextCompareCase {
  const char16_t* left;
  const char16_t* right;
  ULONG flags;
  HRESULT expected;
};

// Letters decide before case does: "Amount" precedes "APVendorID" because m comes before p,
// although the second letters also differ in case. Case counts only when the letters are the same,
// and then lower case comes first.
TEST(VarBstrCmp, OrdersLikeTheUserLocaleAndKeepsCase) {
  const TextCompareCase cases[] = {
      {u"", nullptr, 0, VARCMP_EQ},
      {nullptr, u"a", 0, VARCMP_LT},
      {u"abc", u"abc", 0, VARCMP_EQ},
      {u"a", u"A", 0, VARCMP_LT},  // lower case first among case variants
      {u"A", u"a", 0, VARCMP_GT},
      {u"A", u"b", 0, VARCMP_LT},  // letters before case
      {u"B", u"a", 0, VARCMP_GT},
      {u"Amount", u"APVendorID", 0, VARCMP_LT},
      {u"ab", u"abc", 0, VARCMP_LT},
      {u"Name", u"name", NORM_IGNORECASE, VARCMP_EQ},
      {u"Name", u"names", NORM_IGNORECASE, VARCMP_LT},
      {u"CECC", u"cecc", 0, VARCMP_GT},
  };
  for (const TextCompareCase& c : cases) {
    CComBSTR left(c.left), right(c.right);
    EXPECT_EQ(VarBstrCmp(left, right, LOCALE_USER_DEFAULT, c.flags), c.expected)
        << QStringFromBSTR(left).toStdString() << " vs " << QStringFromBSTR(right).toStdString();
  }
}

// Sorted containers need an order without contradictions, so every pair and triple of the words is
// tried, including punctuation, digits, the empty text and an accented letter.
TEST(VarBstrCmp, IsAStrictTotalOrder) {
  const std::vector<QString> words = {"a", "A", "aa", "aA", "Aa", "AA", "b", "B", "a b", "a-b", "a_b", "1", "10", "9", "", "\u00e9", "E", "e"};
  for (const QString& x : words) {
    for (const QString& y : words) {
      const CComBSTR left(x), right(y);
      const HRESULT forward = VarBstrCmp(left, right, LOCALE_USER_DEFAULT, 0);
      const HRESULT backward = VarBstrCmp(right, left, LOCALE_USER_DEFAULT, 0);
      // Only identical texts may compare equal; otherwise two different keys would collapse into
      // one.
      EXPECT_EQ(forward == VARCMP_EQ, x == y) << x.toStdString() << " / " << y.toStdString();
      EXPECT_EQ(forward == VARCMP_LT, backward == VARCMP_GT);
      for (const QString& z : words) {
        const CComBSTR third(z);
        // Transitivity: if left comes before right and right before third, left must come before
        // third.
        if (forward == VARCMP_LT && VarBstrCmp(right, third, LOCALE_USER_DEFAULT, 0) == VARCMP_LT) {
          EXPECT_EQ(VarBstrCmp(left, third, LOCALE_USER_DEFAULT, 0), VARCMP_LT);
        }
      }
    }
  }
}

// The case-blind order is Unicode case folding whatever the texts: ASCII
// letters around the punctuation that lies between the two cases, letters
// beyond ASCII, and one that folds to an ASCII letter (the Kelvin sign
// folds to "k").  The exact order keeps the folded one where it decides.
TEST(VarBstrCmp, CaseBlindOrderIsUnicodeFoldingForEveryText) {
  const std::vector<QString> words = {"", "a", "A", "Z", "z", "@", "[", "_", "`", "{", "~", "a_", "A[", "a`",
                                      "ID", "Id", "id", "IDs", "Sequence", "SEQUENCE", "sequences",
                                      "\u00e9", "\u00c9", "e\u00e9", "E\u00c9", "\u212a", "k", "K", "\u212aa", "ka",
                                      "\u00df", "ss"};
  for (const QString& x : words) {
    for (const QString& y : words) {
      const CComBSTR left(x), right(y);
      // Qt's case-insensitive comparison serves as the reference. "Z" against "_" shows why
      // folding matters: Z is 0x5A, below 0x5F, but folds to z, 0x7A, above it.
      const int folded = x.compare(y, Qt::CaseInsensitive);
      const HRESULT expected = folded < 0 ? VARCMP_LT : folded > 0 ? VARCMP_GT : VARCMP_EQ;
      EXPECT_EQ(expected, VarBstrCmp(left, right, LOCALE_USER_DEFAULT, NORM_IGNORECASE))
          << x.toStdString() << " / " << y.toStdString();
      // Where folding already separates two texts, the exact order must agree with it. Pairs that
      // differ only in case are skipped, as the exact order ranks them by case.
      if (folded != 0) {
        EXPECT_EQ(expected, VarBstrCmp(left, right, LOCALE_USER_DEFAULT, 0)) << x.toStdString() << " / " << y.toStdString();
      }
    }
  }
}

// Keys that differ only in case stay separate entries, and iteration follows the exact order, with
// "name" ahead of "Name".
TEST(ComBstr, ServesAsAnExactMapKey) {
  std::map<CComBSTR, int> map;
  map[CComBSTR(u"Name")] = 1;
  map[CComBSTR(u"name")] = 2;
  map[CComBSTR(u"Amount")] = 3;
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map.at(CComBSTR(u"Name")), 1);
  EXPECT_EQ(map.at(CComBSTR(u"name")), 2);
  EXPECT_EQ(map.count(CComBSTR(u"NAME")), 0u);
  std::vector<QString> order;
  for (const auto& entry : map) order.push_back(entry.first.ToQString());
  EXPECT_EQ(order, (std::vector<QString>{"Amount", "name", "Name"}));

  // Comparing two texts treats null and empty as equal, whereas comparing with nullptr asks
  // whether there is a BSTR at all.
  EXPECT_TRUE(CComBSTR() == CComBSTR(u""));
  EXPECT_TRUE(CComBSTR(u"") == u"");
  EXPECT_TRUE(CComBSTR() == nullptr);
  EXPECT_FALSE(CComBSTR(u"") == nullptr);
  EXPECT_FALSE(CComBSTR(u"a") == u"A");
}

// A text view, compared with a BSTR either way round, falls where the same
// text made a BSTR would: a map keyed by CComBSTR finds it by the view alone.
TEST(ComBstr, ViewsCompareInTheMapKeysOrder) {
  const std::vector<QString> words = {"", "a", "A", "aA", "Aa", "ID", "Id", "id", "IDs", "a_b", "\u00e9", "E", "e",
                                      "\u212a", "k", QString(QChar(0)) + "x"};
  const CComBSTRLess less;
  for (const QString& x : words) {
    for (const QString& y : words) {
      const CComBSTR left(x), right(y);
      // The BSTR-to-BSTR result is the yardstick for both mixed forms; a disagreement would make a
      // lookup descend the wrong branch of the map.
      EXPECT_EQ(less(left, QStringView(y)), left < right) << x.toStdString() << " / " << y.toStdString();
      EXPECT_EQ(less(QStringView(x), right), left < right) << x.toStdString() << " / " << y.toStdString();
    }
  }
  EXPECT_TRUE(BstrView(nullptr).isEmpty());
  // The temporary holder lives until the end of the full expression, so the view's text is still
  // there when size() reads it.
  EXPECT_EQ(BstrView(CComBSTR(words.back())).size(), 2);  // the embedded NUL counts

  std::map<CComBSTR, int, CComBSTRLess> map{{CComBSTR(u"Name"), 1}, {CComBSTR(u"name"), 2}};
  EXPECT_EQ(map.find(QStringView(u"Name"))->second, 1);
  EXPECT_EQ(map.find(QStringView(u"name"))->second, 2);
  EXPECT_EQ(map.find(QStringView(u"NAME")), map.end());
}

}  // namespace
