// What a local server reads off the wire: frames taken whole from buffers
// that keep no stale copies, and counts and lengths that must fit in what
// the frame still holds before anything is made for them.
#include "com/localwire.h"

#include <gtest/gtest.h>

#include <QDataStream>

namespace {

using namespace vycom::wire;

// The size is passed along with the data, so a zero byte inside a payload does not cut the copy
// short.
QByteArray Bytes(const WipedBytes& bytes) { return QByteArray(bytes.Data(), bytes.Size()); }

TEST(LocalWire, FramesAreTakenWholeAndTheRestStays) {
  WipedBytes first, second, buffer;
  first.Append("login", 5);
  const QByteArray big(100000, 'x');  // grows the buffer more than once
  second.Append(big.constData(), big.size());
  AppendFrame(buffer, first);
  AppendFrame(buffer, second);
  // AppendFrame must lay out the same bytes as Frame. Only the first nine are compared, because
  // the big frame already follows them in the buffer.
  EXPECT_EQ(Bytes(buffer).left(9), Frame("login").left(9));

  WipedBytes partial, payload;
  // Seven bytes end inside the first frame, whose payload alone takes five after the four length
  // bytes. A frame cut short is no damage, only a reason to wait for more.
  partial.Append(buffer.Data(), 7);
  // Starts as true, so that the check below proves TakeFrame itself clears it.
  bool broken = true;
  EXPECT_FALSE(TakeFrame(partial, payload, &broken));
  EXPECT_FALSE(broken);
  // Each take removes its frame from the front, so the next call finds the big one there and the
  // buffer ends empty.
  ASSERT_TRUE(TakeFrame(buffer, payload, &broken));
  EXPECT_EQ(Bytes(payload), "login");
  ASSERT_TRUE(TakeFrame(buffer, payload, &broken));
  EXPECT_EQ(Bytes(payload), big);
  EXPECT_TRUE(buffer.IsEmpty());

  WipedBytes huge;
  // An empty frame whose first four bytes now claim 0x7fffffff bytes of payload. It is as
  // incomplete as the partial one above, but must be reported as broken, or a reader would wait
  // and buffer for it.
  const QByteArray header = Frame(QByteArray()).replace(0, 4, QByteArray("\x7f\xff\xff\xff", 4));
  huge.Append(header.constData(), header.size());
  EXPECT_FALSE(TakeFrame(huge, payload, &broken));
  EXPECT_TRUE(broken);
}

// What `write` puts out, then `rest` zero bytes.
template <class Write>
QByteArray StreamOf(Write write, int rest = 0) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  write(out);
  // The zeros go in raw behind what the stream wrote: a count of 3 with a rest of 12 leaves
  // exactly 3 * 4 bytes for its items.
  return bytes + QByteArray(rest, '\0');
}

TEST(LocalWire, CountsAndLengthsBeyondWhatTheStreamHoldsDamageIt) {
  // The sizes sit on the edges. 0x80000000 items of 4 bytes make 2^33, which is 0 in 32 bits, so
  // the product must not wrap before it is compared with the 64 bytes left. QDataStream writes a
  // null QString as length 0xFFFFFFFF, which must not be taken for a length too great. Three bytes
  // are there in the half character row, but UTF-16 needs an even number.
  const struct {
    const char* what;
    QByteArray stream;
    std::function<void(QDataStream&)> read;
    bool ok;
  } cases[] = {
      {"a count the rest holds", StreamOf([](QDataStream& o) { o << quint32(3); }, 12),
       [](QDataStream& in) { EXPECT_EQ(3u, ReadCount(in, kMaxArguments, 4)); }, true},
      {"more than the limit", StreamOf([](QDataStream& o) { o << quint32(kMaxArguments + 1); }, 1 << 16),
       [](QDataStream& in) { EXPECT_EQ(0u, ReadCount(in, kMaxArguments, 2)); }, false},
      {"more than the rest holds", StreamOf([](QDataStream& o) { o << quint32(0x80000000u); }, 64),
       [](QDataStream& in) { EXPECT_EQ(0u, ReadCount(in, 0xFFFFFFFFu, 4)); }, false},
      {"a text", StreamOf([](QDataStream& o) { o << QStringLiteral("Zoë"); }),
       [](QDataStream& in) { EXPECT_EQ(QStringLiteral("Zoë"), ReadText(in)); }, true},
      {"a null text", StreamOf([](QDataStream& o) { o << QString(); }),
       [](QDataStream& in) { EXPECT_TRUE(ReadText(in).isNull()); }, true},
      {"a text longer than the rest", StreamOf([](QDataStream& o) { o << quint32(0x7FFFFFF0u); }, 10),
       [](QDataStream& in) { EXPECT_TRUE(ReadText(in).isEmpty()); }, false},
      {"a text of half a character", StreamOf([](QDataStream& o) { o << quint32(3); }, 3),
       [](QDataStream& in) { (void)ReadText(in); }, false},
      {"a string longer than the rest", StreamOf([](QDataStream& o) { o << qint32(16 << 20); }, 100),
       [](QDataStream& in) { EXPECT_EQ(nullptr, ReadBstr(in)); }, false},
  };
  for (const auto& c : cases) {
    QDataStream in(c.stream);
    c.read(in);
    // A failed read gives zero, empty or null, which good data can give too, so the stream's
    // status is what tells the two apart.
    EXPECT_EQ(c.ok, in.status() == QDataStream::Ok) << c.what;
  }
}

}  // namespace
