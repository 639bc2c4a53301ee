#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// JSON written as it is produced, laid out as QJsonDocument's indented form, so a result of
// millions of subgroups never sits whole in memory. Output goes to a FILE (flushed in blocks) or
// collects in text() when no file is given.
class JsonStream {
 public:
  explicit JsonStream(std::FILE *out = nullptr) : m_out(out) {}
  ~JsonStream() { flush(); }
  JsonStream(const JsonStream &) = delete;
  JsonStream &operator=(const JsonStream &) = delete;

  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  // The name of the next member; the value follows with one of the calls below.
  JsonStream &key(const char *name);
  void value(double v);  // null for a missing or non-finite value
  void value(long long v);
  void value(int v) { value(static_cast<long long>(v)); }
  void value(const QString &v);
  void value(bool v);
  void null();
  // key(name) followed by value(v) in one step, for the members of long arrays of objects. The
  // names are plain texts of the program (no character that needs an escape).
  void member(const char *name, double v);
  void member(const char *name, const QString &v);
  // A whole QJsonValue (small parts built the ordinary way).
  void value(const QJsonValue &v);
  // The members of `o` in their sorted order, with `streamedKey` written by `writer` at its
  // place among them.
  void object(const QJsonObject &o, const char *streamedKey, const std::function<void(JsonStream &)> &writer);

  // An array of `count` elements, element i written by item(stream, i). Long arrays are formatted
  // in blocks by two threads and written in order, so the text is the same as from one thread;
  // item must therefore only read shared data.
  void array(std::size_t count, const std::function<void(JsonStream &, std::size_t)> &item);

  void flush();
  bool failed() const { return m_failed; }
  const std::string &text() const {
    settle();
    return m_text;
  }

 private:
  void beforeValue();
  void indent();
  void writeString(const char *utf8, size_t size);
  // Text formatted elsewhere, at this place: to the file at once when nothing is waiting.
  void rawBlock(const std::string &text);
  // Output gathers in a small block first, so that the many short pieces of a long array are
  // copied into the text a block at a time.
  void raw(const char *p, size_t n) {
    if (m_blockUsed + n > sizeof m_block) settle();
    if (n > sizeof m_block) return void(m_text.append(p, n));
    std::memcpy(m_block + m_blockUsed, p, n);
    m_blockUsed += n;
  }
  void put(char c) {
    if (m_blockUsed == sizeof m_block) settle();
    m_block[m_blockUsed++] = c;
  }
  void spaces(size_t n) {
    if (m_blockUsed + n > sizeof m_block) settle();
    if (n > sizeof m_block) return void(m_text.append(n, ' '));
    std::memset(m_block + m_blockUsed, ' ', n);
    m_blockUsed += n;
  }
  // A file takes each full block straight from here; only text() output gathers in m_text.
  void settle() const {
    if (m_out && m_text.empty()) {
      if (m_blockUsed && std::fwrite(m_block, 1, m_blockUsed, m_out) != m_blockUsed) m_failed = true;
    } else {
      m_text.append(m_block, m_blockUsed);
    }
    m_blockUsed = 0;
  }
  // Writes the separator, indent and quoted name of a member into `to` (room for MemberRoom
  // bytes); null when the fast form does not apply.
  char *memberHead(char *to, const char *name);
  static constexpr size_t MemberRoom = 256;
  // The separator and indent of the next value written into the block; the free end after them
  // (at least MemberRoom - 100 bytes), or null (nothing written) when nested too deep for it.
  char *valueHead();
  // The free end of the block, with at least MemberRoom bytes.
  char *room() {
    if (m_blockUsed + MemberRoom > sizeof m_block) settle();
    return m_block + m_blockUsed;
  }
  void maybeFlush() {
    if (m_out && m_text.size() + m_blockUsed >= (1u << 20)) flush();
  }

  std::FILE *m_out;
  mutable std::string m_text;
  mutable char m_block[4096];
  mutable size_t m_blockUsed = 0;
  std::vector<int> m_counts;  // members written per open container
  bool m_afterKey = false;
  mutable bool m_failed = false;
};
