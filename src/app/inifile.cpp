/*
 * Reads and edits INI files by parsing the whole file into an IniDocument, changing it in memory
 * and writing it all back through QSaveFile. The document keeps the lines before the first header
 * as a preamble, and each section keeps its raw lines, so comments and unrelated lines survive an
 * edit. Every public function reads the file again. The writers first check the file through
 * ReadAll and return false, leaving it alone, when it is neither missing nor a regular file within
 * the size bound.
 */
#include "app/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "app/inputlimits.h"
#include "app/texts.h"

namespace {

// The key is the trimmed text before the first '='. It is empty for a line without '=' or one
// whose key starts with ';' or '#'. For example, "  Port = 5 " gives "Port" and sets value to "5".
QString KeyOf(const QString &line, QString *value = nullptr) {
  const int eq = line.indexOf('=');
  if (eq < 0) return QString();
  const QString t = line.left(eq).trimmed();
  if (t.startsWith(';') || t.startsWith('#')) return QString();
  if (value) *value = line.mid(eq + 1).trimmed();
  return t;
}

// The bytes of an INI file; a missing file reads as empty. False for a file that must not be read
// or replaced: a FIFO or device (which would block or never end), a folder, a dangling link, one
// over the size bound or one that cannot be opened. Writers then leave it alone.
bool ReadAll(const QString &file, QByteArray &bytes) {
  // Cleared first, so a refused file leaves the caller with no bytes.
  bytes.clear();
  switch (CheckIniFile(file)) {
    case IniFileState::Missing:
      return true;
    case IniFileState::Ok:
      break;
    default:
      return false;
  }
  // ReadRegularFile checks the kind and size again while reading, so a file that changes after
  // CheckIniFile still cannot exceed the bound.
  return InputLimits::ReadRegularFile(file, MaxIniFileBytes, bytes) == InputLimits::ReadResult::Ok;
}

// Used by the readers: a refused file parses as empty, so they return their defaults.
QByteArray ReadAll(const QString &file) {
  QByteArray bytes;
  ReadAll(file, bytes);
  return bytes;
}

// QSaveFile writes to a temporary file and commit renames it over the target. A short write
// cancels, so the old file stays whole.
bool WriteAll(const QString &file, const QByteArray &bytes) {
  QSaveFile f(file);
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

}  // namespace

IniFileState CheckIniFile(const QString &file) {
  if (file.isEmpty()) return IniFileState::NotRegular;
  const QFileInfo info(file);
  // A path that does not exist but is a link is a dangling link; the writers must not replace it.
  if (!info.exists()) return info.isSymLink() ? IniFileState::NotRegular : IniFileState::Missing;
  if (!InputLimits::IsRegularFile(file)) return IniFileState::NotRegular;
  if (info.size() > MaxIniFileBytes) return IniFileState::TooLarge;
  return IniFileState::Ok;
}

void IniDocument::parse(const QByteArray &bytes) {
  m_preamble.clear();
  m_sections.clear();
  const QString text = DecodeText(bytes);
  const QStringList lines = text.split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (line.endsWith('\r')) line.chop(1);
    // Text that ends in a newline splits into a last empty piece. For "a\r\nb\r\n" the pieces are
    // "a\r", "b\r" and "". Dropping the empty piece keeps each parse and serialize round from
    // adding a blank line.
    if (i == lines.size() - 1 && line.isEmpty()) break;
    const QString t = line.trimmed();
    // Duplicate headers become separate sections; findSection only ever finds the first of them.
    if (t.startsWith('[') && t.endsWith(']') && t.size() >= 2) {
      m_sections.append(Section{t.mid(1, t.size() - 2).trimmed(), {}});
    } else if (m_sections.isEmpty()) {
      m_preamble << line;
    } else {
      m_sections.last().lines << line;
    }
  }
}

QByteArray IniDocument::serialize() const {
  QString out;
  // Every line is written with CRLF whatever its original ending, so a file without a final
  // newline gains one.
  for (const QString &l : m_preamble) out += l + "\r\n";
  for (const Section &s : m_sections) {
    out += '[' + s.name + "]\r\n";
    for (const QString &l : s.lines) out += l + "\r\n";
  }
  return out.toUtf8();
}

int IniDocument::findSection(const QString &section) const {
  for (int i = 0; i < m_sections.size(); ++i)
    if (m_sections[i].name.compare(section, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QString IniDocument::value(const QString &section, const QString &key, const QString &def,
                           bool *found) const {
  if (found) *found = false;
  const int s = findSection(section);
  if (s < 0) return def;
  for (const QString &l : m_sections[s].lines) {
    QString v;
    // The first matching line wins. The empty-key check stops a search for "" from matching
    // comments and lines without '='.
    if (KeyOf(l, &v).compare(key, Qt::CaseInsensitive) == 0 && !key.isEmpty()) {
      if (found) *found = true;
      return v;
    }
  }
  return def;
}

void IniDocument::setValue(const QString &section, const QString &key, const QString &value) {
  int s = findSection(section);
  if (s < 0) {
    // A section that does not exist yet is appended at the end of the file.
    m_sections.append(Section{section, {}});
    s = m_sections.size() - 1;
  }
  QStringList &lines = m_sections[s].lines;
  // Values are one line; a line break would split the entry.
  QString v = value;
  v.replace('\r', ' ').replace('\n', ' ');
  for (QString &l : lines) {
    if (KeyOf(l).compare(key, Qt::CaseInsensitive) == 0) {
      // The key keeps the file's spelling and loses the blanks around '=': "Port = 5" set to 6
      // through "port" becomes "Port=6".
      l = KeyOf(l) + '=' + v;
      return;
    }
  }
  // Keep a trailing blank line after the new key rather than before it.
  int at = lines.size();
  while (at > 0 && lines[at - 1].trimmed().isEmpty()) --at;
  lines.insert(at, key + '=' + v);
}

bool IniDocument::removeKey(const QString &section, const QString &key) {
  const int s = findSection(section);
  if (s < 0) return false;
  QStringList &lines = m_sections[s].lines;
  for (int i = 0; i < lines.size(); ++i) {
    // Only the first matching line is removed; any later duplicates remain.
    if (KeyOf(lines[i]).compare(key, Qt::CaseInsensitive) == 0) {
      lines.removeAt(i);
      return true;
    }
  }
  return false;
}

bool IniDocument::removeSection(const QString &section) {
  const int s = findSection(section);
  if (s < 0) return false;
  // Removes the header with all its lines, as the serializer writes the header from the Section.
  m_sections.removeAt(s);
  return true;
}

QStringList IniDocument::sectionLines(const QString &section) const {
  QStringList out;
  const int s = findSection(section);
  if (s < 0) return out;
  for (const QString &l : m_sections[s].lines) {
    QString v;
    const QString k = KeyOf(l, &v);
    // Comments, blank lines and lines without '=' are left out, and the blanks around '=' are
    // dropped.
    if (!k.isEmpty()) out << k + '=' + v;
  }
  return out;
}

QStringList IniDocument::sectionNames() const {
  QStringList out;
  for (const Section &s : m_sections) out << s.name;
  return out;
}

QString IniReadString(const QString &file, const QString &section, const QString &key,
                      const QString &defaultValue) {
  IniDocument doc;
  doc.parse(ReadAll(file));
  return doc.value(section, key, defaultValue);
}

bool IniWriteString(const QString &file, const QString &section, const QString &key, const QString &value) {
  IniDocument doc;
  QByteArray bytes;
  if (!ReadAll(file, bytes)) return false;
  doc.parse(bytes);
  doc.setValue(section, key, value);
  return WriteAll(file, doc.serialize());
}

bool IniDeleteKey(const QString &file, const QString &section, const QString &key) {
  IniDocument doc;
  QByteArray bytes;
  if (!ReadAll(file, bytes)) return false;
  doc.parse(bytes);
  // An absent key leaves the file untouched and still counts as success.
  if (!doc.removeKey(section, key)) return true;
  return WriteAll(file, doc.serialize());
}

QStringList IniReadSection(const QString &file, const QString &section) {
  IniDocument doc;
  doc.parse(ReadAll(file));
  return doc.sectionLines(section);
}

bool IniWriteSection(const QString &file, const QString &section, const QStringList &lines) {
  IniDocument doc;
  QByteArray bytes;
  if (!ReadAll(file, bytes)) return false;
  doc.parse(bytes);
  for (const QString &l : lines) {
    const int eq = l.indexOf('=');
    // Lines without '=' or starting with it are skipped. Other keys already in the section are
    // kept, so this merges rather than replaces.
    if (eq <= 0) continue;
    doc.setValue(section, l.left(eq).trimmed(), l.mid(eq + 1));
  }
  return WriteAll(file, doc.serialize());
}

bool IniEraseSection(const QString &file, const QString &section) {
  IniDocument doc;
  QByteArray bytes;
  if (!ReadAll(file, bytes)) return false;
  doc.parse(bytes);
  if (!doc.removeSection(section)) return true;
  return WriteAll(file, doc.serialize());
}

QStringList IniSectionNames(const QString &file) {
  IniDocument doc;
  doc.parse(ReadAll(file));
  return doc.sectionNames();
}

QStringList IniKeyNames(const QString &file, const QString &section) {
  QStringList names;
  for (const QString &line : IniReadSection(file, section)) {
    const int eq = line.indexOf('=');
    const QString name = (eq < 0 ? line : line.left(eq)).trimmed();
    // A later duplicate is dropped when it differs only in case; the first spelling is kept.
    if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive)) names << name;
  }
  return names;
}

QString IniReadNamedValue(const QString &file, const QString &section, const QString &name, bool *found) {
  // Presence comes from the key list, so a key whose value is empty still counts as found.
  const bool has = IniKeyNames(file, section).contains(name.trimmed(), Qt::CaseInsensitive);
  if (found) *found = has;
  return has ? IniReadString(file, section, name.trimmed()) : QString();
}
