#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <cstdio>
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

  void flush();
  bool failed() const { return m_failed; }
  const std::string &text() const { return m_text; }

 private:
  void beforeValue();
  void indent();
  void writeString(const char *utf8, size_t size);
  void raw(const char *p, size_t n) { m_text.append(p, n); }
  // Writes the separator, indent and quoted name of a member into `to` (room for MemberRoom
  // bytes); null when the fast form does not apply.
  char *memberHead(char *to, const char *name);
  static constexpr size_t MemberRoom = 256;
  void maybeFlush() {
    if (m_out && m_text.size() >= (1u << 20)) flush();
  }

  std::FILE *m_out;
  std::string m_text;
  std::vector<int> m_counts;  // members written per open container
  bool m_afterKey = false;
  bool m_failed = false;
};
