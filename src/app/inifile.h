#pragma once
#include <QString>
#include <QStringList>

// INI files: sections and keys matched without regard to case, unrelated lines and order kept,
// every call opens and closes the file, writes are atomic (temporary file + rename).
// A missing file reads as empty. A file that is not a regular file (FIFO, device, folder, dangling
// link) or is larger than MaxIniFileBytes also reads as empty, and the writers refuse it (false)
// rather than replace it.
inline constexpr long long MaxIniFileBytes = 16LL << 20;
enum class IniFileState { Missing, Ok, NotRegular, TooLarge };
IniFileState CheckIniFile(const QString &file);
QString IniReadString(const QString &file, const QString &section, const QString &key,
                      const QString &defaultValue = {});
bool IniWriteString(const QString &file, const QString &section, const QString &key, const QString &value);
bool IniDeleteKey(const QString &file, const QString &section, const QString &key);
// "key=value" lines of the section, in file order.
QStringList IniReadSection(const QString &file, const QString &section);
bool IniWriteSection(const QString &file, const QString &section, const QStringList &lines);
bool IniEraseSection(const QString &file, const QString &section);
QStringList IniSectionNames(const QString &file);
// The keys of a section in file order, trimmed, each name once (named stores such as rules and
// templates); and the value of one of them, `found` telling whether the key is there.
QStringList IniKeyNames(const QString &file, const QString &section);
QString IniReadNamedValue(const QString &file, const QString &section, const QString &name,
                          bool *found = nullptr);

// In-memory parse, shared by the functions above and the fuzz target.
class IniDocument {
 public:
  void parse(const QByteArray &bytes);
  QByteArray serialize() const;
  QString value(const QString &section, const QString &key, const QString &def, bool *found = nullptr) const;
  void setValue(const QString &section, const QString &key, const QString &value);
  bool removeKey(const QString &section, const QString &key);
  bool removeSection(const QString &section);
  QStringList sectionLines(const QString &section) const;
  QStringList sectionNames() const;

 private:
  int findSection(const QString &section) const;
  struct Section {
    QString name;
    QStringList lines;
  };
  QStringList m_preamble;
  QList<Section> m_sections;
};
