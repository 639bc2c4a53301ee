#include "app/texts.h"

#include <muParser.h>

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <cmath>

#include "app/csvrowreader.h"
#include "app/language.h"
#include "app/numbertext.h"

QString QuoteCsvField(const QString &s) {
  if (!(s.contains(',') || s.contains(' ') || s.contains('\''))) return s;
  QString q = s;
  q.replace('"', QStringLiteral("\"\""));
  return '"' + q + '"';
}

namespace {
bool NeedsQuotesForRoundTrip(const QString &s) {
  if (s.isEmpty() || s.startsWith('"')) return true;
  for (QChar c : s)
    if (c.unicode() <= ' ' || c == ',' || c == '\'') return true;
  return false;
}
QString QuoteAlways(const QString &s) {
  QString q = s;
  q.replace('"', QStringLiteral("\"\""));
  return '"' + q + '"';
}
}  // namespace

// Besides the fields QuoteCsvField quotes, empty fields and fields that start with a quote or
// hold control characters are quoted too, so that every row reads back unchanged.
QString JoinCsvRow(const QStringList &fields) {
  QString out;
  for (int i = 0; i < fields.size(); ++i) {
    if (i) out += ',';
    const QString &f = fields[i];
    out += NeedsQuotesForRoundTrip(f) ? QuoteAlways(f) : f;
  }
  return out;
}

QStringList SplitCsvRow(const QString &text) {
  QStringList out;
  CsvRowReader reader(text);
  QString field;
  while (reader.next(field)) out << field;
  return out;
}

QString GetKeyValue(const QString &text, const QString &key, const QString &defaultValue) {
  for (const QString &item : SplitCsvRow(text)) {
    const int eq = item.indexOf('=');
    const QString name = eq < 0 ? item : item.left(eq);
    if (name.compare(key, Qt::CaseInsensitive) == 0) return eq < 0 ? QString() : item.mid(eq + 1);
  }
  return defaultValue;
}

QString SetKeyValue(const QString &text, const QString &key, const QString &value) {
  QStringList items = SplitCsvRow(text);
  bool found = false;
  for (QString &item : items) {
    const int eq = item.indexOf('=');
    const QString name = eq < 0 ? item : item.left(eq);
    if (name.compare(key, Qt::CaseInsensitive) == 0) {
      item = name + '=' + value;
      found = true;
      break;
    }
  }
  if (!found) items << key + '=' + value;
  return JoinCsvRow(items);
}

QString QuoteEachCommaField(const QString &text) {
  QString t = text;
  t.replace(',', QStringLiteral("\",\""));
  return '"' + t + '"';
}

QString JoinPipeList(const QStringList &items) { return items.join('|'); }

QStringList SplitPipeList(const QString &text) {
  if (text.isEmpty()) return {};
  return text.split('|');
}

QString FileOpFailedText(const QString &path) {
  return LangText(QStringLiteral("FileOpFailedNamed"))
      .replace(QStringLiteral("%1"), QDir::toNativeSeparators(path));
}

QString StripAccelerator(const QString &caption) {
  QString s = caption;
  const int p = s.indexOf(QStringLiteral("(&"));
  if (p >= 0) {
    s.remove(p, 4);
  } else {
    s.remove('&');
  }
  s.remove(QStringLiteral("..."));
  return s;
}

int CountOccurrences(const QString &sub, const QString &text, bool caseSensitive) {
  if (sub.isEmpty()) return 0;
  const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
  int count = 0;
  int from = 0;
  while (true) {
    const int p = text.indexOf(sub, from, cs);
    if (p < 0) break;
    ++count;
    from = p + 1;
  }
  return count;
}

QString SeparatorsToCsv(const QString &text, int quoteMode, const SeparatorSet &sep, bool collapseRuns,
                        const QString &customSeparator) {
  QString t = text;
  switch (quoteMode) {
    case 0:
      t.replace('\'', QStringLiteral("''"));
      t.replace('"', QStringLiteral("\"\""));
      break;
    case 1:
      t.remove('\'');
      t.remove(QChar(0x2018));
      t.remove(QChar(0x2019));
      break;
    case 2:
      t.remove('"');
      t.remove(QChar(0x201C));
      t.remove(QChar(0x201D));
      break;
    default:
      break;
  }
  auto apply = [&](QChar c) {
    if (collapseRuns) {
      QString out;
      out.reserve(t.size());
      for (int i = 0; i < t.size(); ++i) {
        if (t[i] == c && !out.isEmpty() && out.back() == c) continue;
        out += t[i];
      }
      t = out;
    }
    t.replace(c, QStringLiteral("\",\""));
  };
  if (sep.comma) {
    t.replace(QChar(0xFF0C), ',');
    apply(',');
  }
  if (sep.tab) apply('\t');
  if (sep.blank) {
    t.replace(QChar(0x3000), ' ');
    apply(' ');
  }
  if (sep.semicolon) {
    t.replace(QChar(0xFF1B), ';');
    apply(';');
  }
  if (sep.custom && !customSeparator.isEmpty()) {
    t.replace(customSeparator, QString(QChar(1)));
    apply(QChar(1));
  }
  return '"' + t + '"';
}

QStringList ControlCharNames() {
  static const char *low[] = {"NULL", "SOH", "STX", "ETX", "EOT", "ENQ",  "ACK", "BELL", "BS",  "HT",  "LF",
                              "VT",   "FF",  "CR",  "SO",  "SI",  "(16)", "DC1", "DC2",  "DC3", "DC4", "NAK",
                              "SYN",  "ETB", "CAN", "EM",  "SUB", "ESC",  "FS",  "GS",   "RS",  "US",  "SP"};
  QStringList out;
  for (int i = 0; i <= 32; ++i) out << QString::fromLatin1(low[i]);
  for (int i = 33; i <= 126; ++i) out << QString(QChar(i));
  out << QStringLiteral("DEL");
  out << QString(QChar(0x20AC));  // byte 128 in the Western code page
  for (int i = 129; i <= 255; ++i) out << QStringLiteral("(%1)").arg(i);
  return out;
}

QString DateStamp(const QDateTime &time, bool withTime) {
  return time.toString(withTime ? QStringLiteral("yyyyMMddhhmmss") : QStringLiteral("yyyyMMdd"));
}

QString JoinPath(const QString &folder, const QString &name) {
  if (folder.isEmpty() || folder.endsWith('/') || folder.endsWith('\\')) return folder + name;
  return folder + '/' + name;
}

QString FileTitle(const QString &path) { return QFileInfo(path).completeBaseName(); }

QStringList ListFiles(const QString &pattern) {
  const QFileInfo fi(pattern);
  QDir dir(fi.path());
  return dir.entryList(QStringList{fi.fileName()}, QDir::Files | QDir::Hidden, QDir::NoSort);
}

bool EvaluateExpression(const QString &expression, double &result) {
  try {
    mu::Parser parser;
    parser.SetExpr(expression.toStdString());
    const double v = parser.Eval();
    if (!std::isfinite(v)) return false;
    result = v;
    return true;
  } catch (const mu::Parser::exception_type &) {
    return false;
  }
}

QString ApplyValueFormula(const QString &formula, const QString &value, bool *ok) {
  if (ok) *ok = true;
  if (!IsNumericText(value)) return value;
  QString expr = formula.trimmed();
  expr.remove(' ');
  const QString v = '(' + value.trimmed() + ')';
  expr.replace('x', v);
  expr.replace('X', v);
  double r = 0;
  if (!EvaluateExpression(expr, r)) {
    if (ok) *ok = false;
    return QString();
  }
  return ShortestText(r);
}

QString DecodeText(const QByteArray &bytes) {
  // A UTF-16 byte-order mark decides the encoding outright; its text is never valid UTF-8.
  if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
    QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                         QStringDecoder::Flag::Stateless);
    return utf16.decode(QByteArrayView(bytes.constData() + 2, bytes.size() - 2));
  }
  QByteArray b = bytes;
  if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = utf8.decode(b);
  if (!utf8.hasError()) return s;
  QStringDecoder gb("GB18030");
  if (gb.isValid()) {
    QString g = gb.decode(b);
    if (!gb.hasError()) return g;
  }
  return QString::fromLatin1(b);
}

QStringList SplitFilterList(const QString &filterText) {
  // Entries are separated by "," but a description may itself hold commas: a new entry starts only
  // after the previous one has its "|pattern" part.
  QStringList out;
  QString cur;
  for (const QString &part : filterText.split(',')) {
    if (!cur.isEmpty() && cur.contains('|')) {
      out << cur;
      cur.clear();
    }
    cur = cur.isEmpty() ? part : cur + ',' + part;
  }
  if (!cur.isEmpty()) out << cur;
  return out;
}

QString FilterExtension(const QString &entry) {
  const int bar = entry.indexOf('|');
  if (bar < 0) return QString();
  QString ext = entry.mid(bar + 2);
  const int semi = ext.indexOf(';');
  if (semi >= 0) ext = ext.left(semi);
  return ext.trimmed();
}

QString ApplyFilterExtension(const QString &path, const QString &entry) {
  const QString ext = FilterExtension(entry);
  if (ext.isEmpty() || ext == QLatin1String(".*") || path.isEmpty()) return path;
  const QString name = QFileInfo(path).fileName();
  const int dot = name.lastIndexOf('.');
  const QString have = dot < 0 ? QString() : name.mid(dot).toLower();
  if (have == ext.toLower()) return path;
  return path + ext;
}

QString MessageBoxCopyText(const QString &title, const QString &message, const QStringList &buttons) {
  const QString line(27, '-');
  QString b;
  for (QString c : buttons) b += c.remove('&') + QStringLiteral("   ");
  return line + "\r\n" + title + "\r\n" + line + "\r\n" + message + "\r\n" + line + "\r\n" + b + "\r\n" +
         line + "\r\n";
}
