#include "app/jsonstream.h"

#include <QJsonArray>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "app/missingvalue.h"
#include "app/vectorstate.h"

namespace {
// Readings and most figures made from them have a few decimals: their shortest text is found with
// one multiplication and division, as the digits of a whole number of hundred-millionths, in the
// form the general conversion takes (fixed unless the exponent form is shorter). Null when the
// value is not such a number; the general conversion then decides.
char *ShortDecimal(char *to, double v) {
  const double a = std::fabs(v);
  if (!(a < 1e7)) return nullptr;
  const double scaled = std::nearbyint(a * 1e8);
  if (scaled == 0 || scaled / 1e8 != a) return nullptr;
  auto whole = static_cast<unsigned long long>(scaled);
  int decimals = 8;
  while (decimals > 0 && whole % 10 == 0) {
    whole /= 10;
    --decimals;
  }
  char digits[24];
  int count = 0;
  for (; whole > 0; whole /= 10) digits[count++] = char('0' + whole % 10);
  // Below 1 the fixed form is 0.000ddd; the exponent form d.dde-05 wins only when shorter.
  if (count <= decimals && decimals + 2 > count + (count > 1) + 4) return nullptr;
  if (v < 0) *to++ = '-';
  if (count <= decimals) {
    *to++ = '0';
    *to++ = '.';
    for (int z = count; z < decimals; ++z) *to++ = '0';
  }
  for (int i = count - 1; i >= 0; --i) {
    *to++ = digits[i];
    if (i == decimals && i > 0 && count > decimals) *to++ = '.';
  }
  return to;
}

// A number as value(double) writes it: whole numbers as integers, null for missing ones. `to` has
// room for 32 bytes whatever the number's length: the remembered texts are copied whole, as a
// copy of a varying length cost more than the rest of the conversion.
char *WriteNumber(char *to, double v) {
  if (!std::isfinite(v) || !IsValidValue(v)) {
    std::memcpy(to, "null", 4);
    return to + 4;
  }
  if (v == std::floor(v) && std::fabs(v) < 9007199254740992.0)
    return std::to_chars(to, to + 32, static_cast<long long>(v)).ptr;
  // A chart's limits repeat at every point, and a point's value often stands twice in its object:
  // the texts of the last few figures are kept by value, the least recently used one replaced.
  struct Converted {
    std::uint64_t bits = 0, used = 0;
    unsigned char length = 0;  // 0: empty
    char text[32];
  };
  thread_local Converted recent[4];
  thread_local std::uint64_t tick = 0;
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  Converted *oldest = &recent[0];
  for (Converted &c : recent) {
    if (c.length && c.bits == bits) {
      c.used = ++tick;
      std::memcpy(to, c.text, sizeof c.text);
      return to + c.length;
    }
    if (c.used < oldest->used) oldest = &c;
  }
  char *end = ShortDecimal(to, v);
  if (!end) end = std::to_chars(to, to + 32, v).ptr;
  oldest->bits = bits;
  oldest->used = ++tick;
  oldest->length = static_cast<unsigned char>(end - to);
  std::memcpy(oldest->text, to, sizeof oldest->text);
  return end;
}
}  // namespace

void JsonStream::indent() {
  put('\n');
  spaces(m_counts.size() * 4);
}

void JsonStream::beforeValue() {
  if (m_afterKey) {
    m_afterKey = false;
    return;
  }
  if (!m_counts.empty()) {
    if (m_counts.back()++ > 0) put(',');
    indent();
  }
}

JsonStream &JsonStream::key(const char *name) {
  beforeValue();
  writeString(name, std::strlen(name));
  raw(": ", 2);
  m_afterKey = true;
  return *this;
}

void JsonStream::beginObject() {
  beforeValue();
  put('{');
  m_counts.push_back(0);
}

void JsonStream::endObject() {
  m_counts.pop_back();
  indent();
  put('}');
  if (m_counts.empty()) put('\n');
  maybeFlush();
}

void JsonStream::beginArray() {
  // Long arrays of figures follow; the text keys written before may have left the state dirty.
  ClearVectorUpperState();
  beforeValue();
  put('[');
  m_counts.push_back(0);
}

void JsonStream::endArray() {
  m_counts.pop_back();
  indent();
  put(']');
  maybeFlush();
}

char *JsonStream::valueHead() {
  const size_t depth = m_counts.size() * 4;
  if (depth > 96) return nullptr;
  char *to = room();
  if (m_afterKey) {
    m_afterKey = false;
    return to;
  }
  if (!m_counts.empty()) {
    if (m_counts.back()++ > 0) *to++ = ',';
    *to++ = '\n';
    std::memset(to, ' ', depth);
    to += depth;
  }
  return to;
}

void JsonStream::value(double v) {
  if (!std::isfinite(v) || !IsValidValue(v)) return null();
  // Whole numbers as integers, as QJsonDocument writes them; the elements of long arrays go
  // straight into the block.
  if (char *to = valueHead()) {
    m_blockUsed = size_t(WriteNumber(to, v) - m_block);
    return maybeFlush();
  }
  beforeValue();
  char buf[32];
  raw(buf, size_t(WriteNumber(buf, v) - buf));
  maybeFlush();
}

char *JsonStream::memberHead(char *to, const char *name) {
  const size_t depth = m_counts.size() * 4, length = std::strlen(name);
  if (m_afterKey || m_counts.empty() || depth + length > 96) return nullptr;
  if (m_counts.back()++ > 0) *to++ = ',';
  *to++ = '\n';
  std::memset(to, ' ', depth);
  to += depth;
  *to++ = '"';
  std::memcpy(to, name, length);
  to += length;
  std::memcpy(to, "\": ", 3);
  return to + 3;
}

void JsonStream::member(const char *name, double v) {
  // Written straight into the block: a copy per member was a sixth of a long result's time.
  char *buf = room();
  char *end = memberHead(buf, name);
  if (!end) {
    key(name);
    return value(v);
  }
  end = WriteNumber(end, v);
  m_blockUsed = size_t(end - m_block);
  maybeFlush();
}

void JsonStream::member(const char *name, const QString &v) {
  const qsizetype n = v.size();
  // Plain ASCII that needs no escape goes in with the name; anything else the long way.
  if (n <= 120) {
    const int count = m_counts.empty() ? 0 : m_counts.back();
    char *buf = room();
    if (char *end = memberHead(buf, name)) {
      const char16_t *p = reinterpret_cast<const char16_t *>(v.constData());
      *end++ = '"';
      bool plain = true;
      for (qsizetype i = 0; plain && i < n; ++i) {
        plain = p[i] >= 0x20 && p[i] < 0x80 && p[i] != u'"' && p[i] != u'\\';
        end[i] = char(p[i]);
      }
      if (plain) {
        end[n] = '"';
        m_blockUsed = size_t(end + n + 1 - m_block);
        return maybeFlush();
      }
      m_counts.back() = count;  // undo the head: the member is written the long way
    }
  }
  key(name);
  value(v);
}

void JsonStream::value(long long v) {
  beforeValue();
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  raw(buf, size_t(r.ptr - buf));
}

void JsonStream::value(const QString &v) {
  // constData, not utf16(): that may reallocate the string, which another thread may be reading.
  const char16_t *p = reinterpret_cast<const char16_t *>(v.constData());
  const qsizetype n = v.size();
  // Short plain ASCII that needs no escape (rule results of long arrays) straight into the block.
  if (n <= 120) {
    bool plain = true;
    for (qsizetype i = 0; plain && i < n; ++i)
      plain = p[i] >= 0x20 && p[i] < 0x80 && p[i] != u'"' && p[i] != u'\\';
    char *to = plain ? valueHead() : nullptr;
    if (to) {
      *to++ = '"';
      for (qsizetype i = 0; i < n; ++i) *to++ = char(p[i]);
      *to++ = '"';
      m_blockUsed = size_t(to - m_block);
      return maybeFlush();
    }
  }
  beforeValue();
  // Plain ASCII (rule results, keys) goes straight in; anything else through UTF-8.
  char buf[64];
  bool ascii = n <= qsizetype(sizeof buf);
  for (qsizetype i = 0; ascii && i < n; ++i) {
    ascii = p[i] < 0x80;
    buf[i] = char(p[i]);
  }
  if (ascii) return writeString(buf, size_t(n));
  const QByteArray u = v.toUtf8();
  writeString(u.constData(), size_t(u.size()));
}

void JsonStream::writeString(const char *text, size_t size) {
  put('"');
  for (const char *end = text + size; text != end; ++text) {
    // Runs of characters that need no escape go in at once.
    const char *run = text;
    while (run != end && static_cast<unsigned char>(*run) >= 0x20 && *run != '"' && *run != '\\') ++run;
    raw(text, size_t(run - text));
    if (run == end) break;
    text = run;
    const char c = *text;
    switch (c) {
      case '"':
        raw("\\\"", 2);
        break;
      case '\\':
        raw("\\\\", 2);
        break;
      case '\n':
        raw("\\n", 2);
        break;
      case '\r':
        raw("\\r", 2);
        break;
      case '\t':
        raw("\\t", 2);
        break;
      case '\b':
        raw("\\b", 2);
        break;
      case '\f':
        raw("\\f", 2);
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
          raw(buf, 6);
        } else {
          put(c);
        }
    }
  }
  put('"');
}

void JsonStream::value(bool v) {
  beforeValue();
  v ? raw("true", 4) : raw("false", 5);
}

void JsonStream::null() {
  beforeValue();
  raw("null", 4);
}

void JsonStream::value(const QJsonValue &v) {
  switch (v.type()) {
    case QJsonValue::Bool:
      return value(v.toBool());
    case QJsonValue::Double:
      return value(v.toDouble());
    case QJsonValue::String:
      return value(v.toString());
    case QJsonValue::Array: {
      beginArray();
      for (const QJsonValue &e : v.toArray()) value(e);
      return endArray();
    }
    case QJsonValue::Object:
      return object(v.toObject(), nullptr, {});
    default:
      return null();
  }
}

void JsonStream::object(const QJsonObject &o, const char *streamedKey,
                        const std::function<void(JsonStream &)> &writer) {
  beginObject();
  const QString streamed = streamedKey ? QString::fromUtf8(streamedKey) : QString();
  bool pending = streamedKey != nullptr;
  for (auto it = o.begin(); it != o.end(); ++it) {
    if (pending && streamed < it.key()) {
      key(streamedKey);
      writer(*this);
      pending = false;
    }
    key(it.key().toUtf8().constData());
    value(it.value());
  }
  if (pending) {
    key(streamedKey);
    writer(*this);
  }
  endObject();
}

void JsonStream::flush() {
  settle();
  if (!m_out || m_text.empty()) return;
  if (std::fwrite(m_text.data(), 1, m_text.size(), m_out) != m_text.size()) m_failed = true;
  m_text.clear();
}

void JsonStream::rawBlock(const std::string &text) {
  settle();
  if (m_out && m_text.empty()) {
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), m_out) != text.size()) m_failed = true;
    return;
  }
  m_text.append(text);
  maybeFlush();
}

void JsonStream::array(std::size_t count, const std::function<void(JsonStream &, std::size_t)> &item) {
  beginArray();
  // Blocks of elements; a helper thread formats every second block while this one formats the
  // others and writes them all in order. At most Ahead blocks wait, so memory stays bounded.
  constexpr std::size_t Block = 2048, Ahead = 3;
  const std::size_t blocks = (count + Block - 1) / Block;
  if (blocks < 4 || std::thread::hardware_concurrency() < 2) {
    for (std::size_t i = 0; i < count; ++i) item(*this, i);
    return endArray();
  }
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::string> done;  // the helper's finished blocks, oldest first
  bool stop = false;
  std::exception_ptr failure;
  const std::vector<int> counts = m_counts;
  const auto formatBlock = [&](std::size_t b, JsonStream &into) {
    into.m_counts = counts;
    into.m_counts.back() = int(b * Block);
    for (std::size_t i = b * Block, end = std::min(count, i + Block); i < end; ++i) item(into, i);
  };
  std::thread helper([&] {
    try {
      for (std::size_t b = 1; b < blocks; b += 2) {
        JsonStream text;
        formatBlock(b, text);
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return stop || done.size() < Ahead; });
        if (stop) return;
        text.settle();
        done.push_back(std::move(text.m_text));
        changed.notify_all();
      }
    } catch (...) {
      std::lock_guard<std::mutex> hold(lock);
      failure = std::current_exception();
      changed.notify_all();
    }
  });
  const auto finish = [&] {
    {
      std::lock_guard<std::mutex> hold(lock);
      stop = true;
    }
    changed.notify_all();
    helper.join();
  };
  try {
    for (std::size_t b = 0; b < blocks; ++b) {
      if (b % 2 == 0) {
        m_counts.back() = int(b * Block);
        for (std::size_t i = b * Block, end = std::min(count, i + Block); i < end; ++i) item(*this, i);
        continue;
      }
      std::string text;
      {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return failure || !done.empty(); });
        if (done.empty()) std::rethrow_exception(failure);
        text.swap(done.front());
        done.pop_front();
      }
      changed.notify_all();
      rawBlock(text);
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  m_counts.back() = int(count);
  endArray();
}
