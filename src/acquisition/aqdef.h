#pragma once
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

class Sheet;
class Workbook;

// The automotive measurement-data transfer format (text form): key lines "Kdddd[/n] content" for
// the part (K1xxx), the characteristics (K2xxx) and the values (K0xxx), and compact value lines
// whose characteristics are separated by 0x0F and whose fields by 0x14.

inline constexpr QChar AqdefFieldSep = QChar(0x14);
inline constexpr QChar AqdefCharSep = QChar(0x0F);

// The key of a line that starts with "K" and four digits (the number, 0-9999), else -1.
int KFieldNumber(QStringView line);

// Characteristics and parts a file may declare: each characteristic takes a sheet column.
inline constexpr long long MaxAqdefCharacteristics = 16384;
inline constexpr long long MaxAqdefParts = 16384;

// The record fields kept beside the readings, in their sheet order: date/time, batch, operator,
// and the two subgroup fields. Their sheet columns carry the key in the target row.
enum AqdefRecordField { AqTime, AqBatch, AqOperator, AqSubgroup, AqSubgroupInfo, AqRecordFieldCount };
int AqdefRecordKey(int field);  // 4, 6, 8, 80, 81

struct AqdefCharacteristic {
  QString number, description, nominal, lower, upper, unit,
      type;                          // K2001 K2002 K2101 K2110 K2111 K2142 K2004
  int part = 0;                      // index into AqdefBlock::parts
  std::vector<QStringView> values;   // per record of the block, views into AqdefData::texts;
                                     // empty = none or left out
  std::vector<uint16_t> attributes;  // beside values when any kept value has one, else empty
};
struct AqdefPart {
  QString number, title;  // K1001 K1002
};
struct AqdefBlock {
  std::vector<AqdefPart> parts;
  std::vector<AqdefCharacteristic> chars;
  std::vector<QString> fields[AqRecordFieldCount];  // per record; empty vectors when unused
  int records = 0;
};
struct AqdefData {
  std::vector<QString> texts;  // the files' texts, which the readings view
  std::vector<AqdefBlock> blocks;
  long long values = 0;  // readings kept
};

// Why a text could not be read; the line is 1-based within the file named.
struct AqdefError {
  enum Code {
    None,
    NotText,
    BadIndex,
    BadCount,
    BadValue,
    BadAttribute,
    TooManyChars,
    TooLarge,
    NoValueFile,
    Nothing
  };
  Code code = None;
  QString file;
  int line = 0;
  QString message() const;  // in the user's language
};

// The parser: feed the texts of a file (a .dfq, or a .dfd and then its .dfx) in order.
class AqdefParser {
 public:
  bool feed(QString text, const QString &fileName);
  // The data read; false (with error()) when no reading was kept.
  bool finish(AqdefData &out);
  const AqdefError &error() const { return m_error; }

 private:
  bool keyLine(int key, QStringView line, int lineNo);
  bool compactLine(QStringView line, int lineNo);
  bool fail(AqdefError::Code code, int lineNo);
  AqdefBlock &block();
  AqdefCharacteristic *charAt(long long index, int lineNo);  // 1-based within the block
  bool newRecord(int lineNo);
  bool setValue(AqdefCharacteristic &c, QStringView value, int lineNo);
  void setRecordField(int field, QStringView text);
  bool setAttribute(AqdefCharacteristic &c, QStringView text, int lineNo);
  bool closeBlock(int lineNo);
  void applyToAll();  // the K2xxx/0 fields into the current block's characteristics

  AqdefData m_data;
  AqdefError m_error;
  QString m_file;
  long long m_declared = 0;    // K0100 of the block, 0 when none
  int m_part = 0;              // current part of the block
  long long m_totalChars = 0;  // characteristics of all blocks
  long long m_totalParts = 1;  // parts of all blocks (the first block's first part counted)
  bool m_blockHasValues = false;
  std::vector<uint8_t> m_inRecord;  // characteristics with a key-form value in the open record
  bool m_keyRecordOpen = false;
  AqdefCharacteristic m_allChars;  // K2xxx/0: applies to every characteristic of the block
};

// Text of a transfer-format file: byte-order marks honoured, UTF-8 when valid, else Windows-1252.
// False for special files, files over the size limit and bytes that are no text.
bool ReadAqdefText(const QString &path, QString &text);
QString DecodeAqdefBytes(const QByteArray &bytes);

// Reads a .dfq file, or a .dfd with the .dfx beside it, into `out`; false with `error`.
bool ReadAqdefFile(const QString &path, AqdefData &out, AqdefError &error);
// Lays the data into a new multi-header sheet. False when it does not fit a sheet.
class ImportSheet;
bool AqdefToSheet(const AqdefData &data, ImportSheet &out);
// "dd.mm.yy[yy][/ hh:mm[:ss]]" or "yyyy-mm-dd[ hh:mm[:ss]]" as "yyyy-MM-dd HH:mm:ss"; null when neither.
QString AqdefDateToSheet(QStringView text);

// The importer: one file into a new multi-header sheet; messages as the other readers.
bool ImportAqdefFile(Workbook &book, const QString &path);

// Writes a multi-header sheet as a .dfq file. K1001 and K1002 come from `partNumber` and
// `partTitle` when given, else from the sheet's stored part fields, else the caption. False with
// the reason in `error` (in the user's language); a failed export writes nothing.
bool WriteAqdefText(const Sheet &sheet, const QString &partNumber, const QString &partTitle, QByteArray &out,
                    QString &error);
bool ExportSheetDfq(const Sheet &sheet, const QString &path, const QString &partNumber,
                    const QString &partTitle, QString &error);
