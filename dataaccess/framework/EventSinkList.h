// The sinks advised to one event interface of a data source.  A cookie is a
// number counted from 1 for each list (not the sink's address, which would
// not fit 32 bits), and sinks are told from a counted copy of the list, so
// that a sink may advise or un-advise while it is told.
#pragma once

#include "com/ptr.h"

#include <climits>
#include <utility>
#include <vector>

namespace vyEventSinks {
inline constexpr long kMessageNullSink = 154;
inline constexpr long kMessageSinkTwice = 155;
inline constexpr long kMessageSinkListFull = 156;
inline constexpr long kMessageUnknownCookie = 157;
}  // namespace vyEventSinks

template <class Sink>
class CEventSinkList {
 public:
  // 0 when the sink was added (cookie set), else the message id of the
  // refusal; the cookie is 0 then.
  long Add(Sink* sink, long* cookie) {
    *cookie = 0;
    if (!sink) return vyEventSinks::kMessageNullSink;
    for (const auto& entry : sinks_) {
      if (entry.second.IsEqualObject(sink)) return vyEventSinks::kMessageSinkTwice;
    }
    if (nextCookie_ == LONG_MAX) return vyEventSinks::kMessageSinkListFull;
    sinks_.emplace_back(nextCookie_, CComPtr<Sink>(sink));
    *cookie = nextCookie_++;
    return 0;
  }

  // Releases the sink of the cookie; false for 0 or a cookie not in the list.
  bool Remove(long cookie) {
    for (auto entry = sinks_.begin(); entry != sinks_.end(); ++entry) {
      if (cookie == 0 || entry->first != cookie) continue;
      CComPtr<Sink> released = std::move(entry->second);
      sinks_.erase(entry);
      return true;
    }
    return false;
  }

  // Calls `notify(sink)` for every sink, in the order they were advised.
  template <class Notify>
  void ForEach(Notify&& notify) const {
    std::vector<CComPtr<Sink>> copies;
    copies.reserve(sinks_.size());
    for (const auto& entry : sinks_) copies.push_back(entry.second);
    for (const CComPtr<Sink>& sink : copies) {
      if (sink) notify(sink.p);
    }
  }

  void Clear() { sinks_.clear(); }
  bool Empty() const { return sinks_.empty(); }

  // Advise and un-advise of an event interface of data source T: a refusal
  // is reported through T's error reporting for interface I.
  template <class I, class T>
  HRESULT Advise(Sink* sink, long* cookie, const char* method) {
    if (!cookie) return E_POINTER;
    const long refusal = Add(sink, cookie);
    if (refusal == 0) return S_OK;
    const HRESULT hr = refusal == vyEventSinks::kMessageSinkListFull ? E_FAIL : E_INVALIDARG;
    return T::template ReportMiddleLayerError<I>(hr, refusal, method);
  }
  template <class I, class T>
  HRESULT UnAdvise(long cookie, const char* method) {
    if (Remove(cookie)) return S_OK;
    return T::template ReportMiddleLayerError<I>(E_INVALIDARG, vyEventSinks::kMessageUnknownCookie, method);
  }

 private:
  std::vector<std::pair<long, CComPtr<Sink>>> sinks_;
  long nextCookie_ = 1;
};
