#pragma once
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>

// Reads back an explanation "NAME = formula = numbers = result (note)": the arithmetic of the
// numbers part is evaluated independently of the program (+ − × / · ² ^, √, |x|, brackets, max,
// min, round, floor) so a test can check that the working shown gives the figure it claims.
class ExplainEval {
 public:
  struct Parts {
    QString numbers;  // the working with numbers only
    double result = 0;
    double scale = 0;  // the largest number in the working, for the tolerance of rounded inputs
  };

  // The working and the result, or nothing when the text has no evaluable working.
  static std::optional<Parts> Split(const QString &text) {
    // A trailing note in brackets (which may hold brackets of its own) is not part of the working.
    QString body = text.trimmed();
    if (body.endsWith(QLatin1Char(')'))) {
      int depth = 0, i = int(body.size()) - 1;
      for (; i >= 0; --i) {
        if (body[i] == QLatin1Char(')')) ++depth;
        if (body[i] == QLatin1Char('(') && --depth == 0) break;
      }
      if (i > 0 && body[i - 1] == QLatin1Char(' ')) body.truncate(i - 1);
    }
    const QStringList seg = body.split(QStringLiteral(" = "));
    if (seg.size() < 3) return std::nullopt;
    bool ok = false;
    Parts p;
    p.result = seg.last().trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    p.numbers = seg[seg.size() - 2];
    ExplainEval e(p.numbers);
    const std::optional<double> v = e.parse();
    if (!v) return std::nullopt;
    p.scale = e.m_scale;
    return p;
  }

  static std::optional<double> Evaluate(const QString &numbers) { return ExplainEval(numbers).parse(); }

 private:
  explicit ExplainEval(const QString &s) : m_s(s) {}

  std::optional<double> parse() {
    const std::optional<double> v = expr();
    skip();
    if (!v || m_i != m_s.size()) return std::nullopt;
    return v;
  }
  void skip() {
    while (m_i < m_s.size() && m_s[m_i].isSpace()) ++m_i;
  }
  bool take(QChar c) {
    skip();
    if (m_i < m_s.size() && m_s[m_i] == c) {
      ++m_i;
      return true;
    }
    return false;
  }
  bool takeWord(const char *w) {
    skip();
    const QString word = QString::fromLatin1(w);
    if (m_s.mid(m_i, word.size()) != word) return false;
    m_i += word.size();
    return true;
  }
  std::optional<double> expr() {
    std::optional<double> v = term();
    while (v) {
      if (take('+')) {
        const auto r = term();
        if (!r) return std::nullopt;
        *v += *r;
      } else if (take(QChar(0x2212)) || take('-')) {
        const auto r = term();
        if (!r) return std::nullopt;
        *v -= *r;
      } else {
        break;
      }
    }
    return v;
  }
  std::optional<double> term() {
    std::optional<double> v = unary();
    while (v) {
      if (take(QChar(0x00d7)) || take(QChar(0x00b7))) {
        const auto r = unary();
        if (!r) return std::nullopt;
        *v *= *r;
      } else if (take('/')) {
        const auto r = unary();
        if (!r) return std::nullopt;
        *v /= *r;
      } else {
        break;
      }
    }
    return v;
  }
  std::optional<double> unary() {
    if (take(QChar(0x2212)) || take('-')) {
      const auto v = unary();
      return v ? std::optional<double>(-*v) : std::nullopt;
    }
    std::optional<double> v = primary();
    while (v && take(QChar(0x00b2))) *v = *v * *v;
    if (v && take('^')) {
      const auto e = unary();
      if (!e) return std::nullopt;
      *v = std::pow(*v, *e);
    }
    return v;
  }
  std::optional<double> primary() {
    skip();
    if (m_i >= m_s.size()) return std::nullopt;
    if (take('(')) {
      const auto v = expr();
      return v && take(')') ? v : std::nullopt;
    }
    if (take(QChar(0x221a))) {
      const auto v = unary();
      return v ? std::optional<double>(std::sqrt(*v)) : std::nullopt;
    }
    if (take('|')) {
      const auto v = expr();
      return v && take('|') ? std::optional<double>(std::fabs(*v)) : std::nullopt;
    }
    for (const char *f : {"max", "min", "round", "floor"}) {
      if (!takeWord(f)) continue;
      if (!take('(')) return std::nullopt;
      std::vector<double> args;
      do {
        const auto a = expr();
        if (!a) return std::nullopt;
        args.push_back(*a);
      } while (take(','));
      if (!take(')')) return std::nullopt;
      const QString name = QString::fromLatin1(f);
      if (name == "max") return *std::max_element(args.begin(), args.end());
      if (name == "min") return *std::min_element(args.begin(), args.end());
      if (args.size() != 1) return std::nullopt;
      return name == "round" ? std::round(args[0]) : std::floor(args[0]);
    }
    // A number, with an exponent as QString::number writes it ("1.2e-05").
    const int start = m_i;
    while (m_i < m_s.size() && (m_s[m_i].isDigit() || m_s[m_i] == '.')) ++m_i;
    if (m_i < m_s.size() && m_s[m_i] == 'e' && m_i > start) {
      int j = m_i + 1;
      if (j < m_s.size() && (m_s[j] == '-' || m_s[j] == '+')) ++j;
      if (j < m_s.size() && m_s[j].isDigit()) {
        m_i = j;
        while (m_i < m_s.size() && m_s[m_i].isDigit()) ++m_i;
      }
    }
    if (m_i == start) return std::nullopt;
    bool ok = false;
    const double v = m_s.mid(start, m_i - start).toDouble(&ok);
    if (!ok) return std::nullopt;
    m_scale = std::max(m_scale, std::fabs(v));
    return v;
  }

  QString m_s;
  int m_i = 0;
  double m_scale = 0;
};
