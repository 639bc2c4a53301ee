#include "workbook/studyforms.h"

#include <algorithm>

#include "app/language.h"
#include "app/messages.h"
#include "app/missingvalue.h"
#include "app/numbertext.h"
#include "workbook/sheet.h"
#include "workbook/studysheets.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
enum class Look { Label, Header, Computed, Reading, BadReading };

CellStyle StyleOf(Look look) {
  CellStyle s;
  s.fontSize = 8;
  s.vAlign = vaCenter;
  for (int side = 0; side < 4; ++side) {
    s.borderStyle[side] = bsThin;
    s.borderColour[side] = 15;  // grey
  }
  switch (look) {
    case Look::Label:
      s.fontStyle = fsBold;
      s.fontColour = 10;  // navy
      s.backColour = 36;  // pale blue
      s.hAlign = haCenter;
      break;
    case Look::Header:
      s.fontColour = 10;
      s.backColour = 19;  // pale cyan
      s.hAlign = haLeft;
      s.numberFormat = NumberFormatAsTyped;
      break;
    case Look::Computed:
      s.fontColour = 9;   // green
      s.backColour = 34;  // pale green
      s.hAlign = haRight;
      s.numberFormat = NumberFormatAsTyped;
      break;
    case Look::Reading:
      s.fontColour = 0;
      s.backColour = 1;
      s.hAlign = haRight;
      s.numberFormat = NumberFormatAsTyped;
      break;
    case Look::BadReading:  // a reading that is not a number, marked where it stands
      s.fontStyle = fsBold;
      s.fontColour = 8;   // dark red
      s.backColour = 37;  // pink
      s.hAlign = haRight;
      s.numberFormat = NumberFormatAsTyped;
      break;
  }
  return s;
}

void Put(Sheet &s, int col, int row, const QString &text, Look look, int endCol = -1, int endRow = -1) {
  const CellStyle style = StyleOf(look);
  endCol = std::max(col, endCol);
  endRow = std::max(row, endRow);
  for (int c = col; c <= endCol; ++c)
    for (int r = row; r <= endRow; ++r) s.setStyle(c, r, style);
  if (endCol > col || endRow > row) s.mergeRange(QRect(QPoint(col, row), QPoint(endCol, endRow)));
  s.setText(col, row, text);
}

int IntOf(const QHash<QString, QString> &v, const char *key, int def) {
  bool ok = false;
  const int n = v.value(QString::fromLatin1(key)).trimmed().toInt(&ok);
  return ok ? n : def;
}

QString Numbered(const char *key, int n) { return QString::asprintf("%s %d", qPrintable(LangText(key)), n); }

void PrepareForm(Sheet &s) {
  s.setFrozenCounts(0, 0);
  s.setGridVisibility(false, false);
  s.setColumnWidth(0, 20);
  // The label columns hold the longest texts of the header.
  for (int col : {1, 4, 7}) s.setColumnWidth(col, 128);
}

// The four header rows both forms share; `sevenEight` holds the labels and values of columns 7-8.
void PutHeader(Sheet &s, const QHash<QString, QString> &v, const QString rows7[3], const QString values8[3],
               const QString &label41, const QString &value41, bool withDecimals = true) {
  Put(s, 1, 1, LangText("MSANo"), Look::Label);
  Put(s, 2, 1, v.value("MSANo"), Look::Header, 3);
  Put(s, 1, 2, LangText("InstrumentID"), Look::Label);
  Put(s, 2, 2, v.value("InstrumentID"), Look::Header, 3);
  Put(s, 1, 3, LangText("InstrumentName"), Look::Label);
  Put(s, 2, 3, v.value("InstrumentName"), Look::Header, 3);
  Put(s, 1, 4, label41, Look::Label);
  Put(s, 2, 4, value41, Look::Header, 3);
  Put(s, 4, 1, LangText("Analyst"), Look::Label);
  Put(s, 5, 1, v.value("Analyst"), Look::Header, 6);
  Put(s, 4, 2, LangText("AnalysisTime"), Look::Label);
  Put(s, 5, 2, "[" + v.value("AnalysisTime") + "]", Look::Header, 6);
  if (withDecimals) {
    Put(s, 4, 3, LangText("Actuals"), Look::Label);
    Put(s, 5, 3, v.value("Actuals"), Look::Header, 6);
  }
  Put(s, 4, 4, LangText("Description"), Look::Label);
  Put(s, 5, 4, v.value("Description"), Look::Header, 8);
  for (int i = 0; i < 3; ++i) {
    Put(s, 7, 1 + i, rows7[i], Look::Label);
    Put(s, 8, 1 + i, values8[i], Look::Header);
  }
}

bool Numeric(const QString &t, double &v) {
  const QString x = t.trimmed();
  if (!IsNumericText(x)) return false;
  v = TextToFloatOrMissing(x);
  return IsValidValue(v);
}

// The sheet's counts within the form's limits; none at all when a count cell is out of them.
StudyCounts FormCounts(const Sheet &s) {
  StudyCounts c;
  QString error;
  return ReadStudyCounts(s, 0, c, error) ? c : StudyCounts{0, 0, 0};
}

// Marks a reading cell that is not a number, and unmarks it once it is; the style changes only
// when the mark does.
void MarkReading(Sheet &s, int col, int row, bool bad) {
  static const CellStyle plain = StyleOf(Look::Reading), marked = StyleOf(Look::BadReading);
  const CellStyle &now = s.style(col, row);
  if (bad && now != marked) s.setStyle(col, row, marked);
  if (!bad && now == marked) s.setStyle(col, row, plain);
}

QString DecimalsPattern(const Sheet &s) {
  const QString t = s.text(5, 3).trimmed();
  const int d = IsIntegerText(t) ? TextToIntOrMissing(t) : 3;
  return DecimalPattern(d >= 0 && d <= 15 ? d : 3);
}
}  // namespace

void BuildGRRForm(Sheet &s, const QHash<QString, QString> &v) {
  const int testers = std::max(1, IntOf(v, "Testers", 3)), samples = std::max(1, IntOf(v, "SampleSize", 5)),
            trials = std::max(1, IntOf(v, "TestTimes", 3));
  EditScope scope(s.book());
  PrepareForm(s);
  const QString labels[3] = {LangText("Testers"), LangText("SampleSize"), LangText("TestTimes")};
  const QString values[3] = {QString::number(testers), QString::number(samples), QString::number(trials)};
  PutHeader(s, v, labels, values, LangText("GRRCoefficient"), v.value("GRRCoefficient", "5.15"));
  // The method and tolerance labels share column 9 with a sample column.
  s.setColumnWidth(9, 100);
  Put(s, 9, 1, LangText("GRRMethod"), Look::Label);
  Put(s, 10, 1, v.value("GRRMethod", GRRMethodRangeText), Look::Header);
  Put(s, 9, 2, LangText("GRRTolerance"), Look::Label);
  Put(s, 10, 2, v.value("Tolerance"), Look::Header);
  for (int p = 0; p < samples; ++p)
    if (3 + p != 4 && 3 + p != 7 && 3 + p != 9) s.setColumnWidth(3 + p, 72);
  for (int t = 0; t < testers; ++t) {
    const int b = 5 + t * (trials + 3);
    Put(s, 1, b, Numbered("Tester", t + 1), Look::Label, 1, b + trials + 2);
    Put(s, 2, b, LangText("TestTimes"), Look::Label);
    for (int p = 0; p < samples; ++p) Put(s, 3 + p, b, Numbered("Sample", p + 1), Look::Label);
    Put(s, samples + 3, b, LangText("MeanValue"), Look::Label);
    for (int k = 0; k < trials; ++k) {
      Put(s, 2, b + 1 + k, QString::number(k + 1), Look::Label);
      for (int p = 0; p < samples; ++p) Put(s, 3 + p, b + 1 + k, s.text(3 + p, b + 1 + k), Look::Reading);
    }
    Put(s, 2, b + trials + 1, LangText("MeanValue"), Look::Label);
    Put(s, 2, b + trials + 2, LangText("RangeValue"), Look::Label);
    for (int r = b + 1; r <= b + trials + 2; ++r)
      for (int c = (r > b + trials ? 3 : samples + 3); c <= samples + 3; ++c)
        Put(s, c, r, s.text(c, r), Look::Computed);
  }
  // One blank column and row around the form keep the cursor inside it; the column comes after
  // the method and tolerance values too.
  const int lastRow = 5 + testers * (trials + 3);
  s.setStyle(std::max(samples + 4, 11), lastRow, CellStyle());
  s.setColumnWidth(std::max(samples + 4, 11), 20);
}

void BuildLBForm(Sheet &s, const QHash<QString, QString> &v) {
  const int samples = std::max(1, IntOf(v, "SampleSize", 5)), trials = std::max(1, IntOf(v, "TestTimes", 12));
  EditScope scope(s.book());
  PrepareForm(s);
  const QString labels[3] = {LangText("LBSignificance"), LangText("SampleSize"), LangText("TestTimes")};
  const QString values[3] = {v.value("Significancelevel", "0.05"), QString::number(samples),
                             QString::number(trials)};
  const QString pv = v.value("ProcessVariation");
  PutHeader(s, v, labels, values, LangText("LBProcessVariation"), pv == "-999" ? QString() : pv);
  Put(s, 1, 5, LangText("LBSampleNo"), Look::Label);
  Put(s, 1, 6, LangText("LBReferenceValue"), Look::Label);
  Put(s, 1, 7, LangText("LBTrials"), Look::Label);
  for (int i = 0; i < samples; ++i) {
    const int c = LBReadingCol(i);
    Put(s, c, 5, Numbered("Sample", i + 1), Look::Label, c + 1);
    Put(s, c, 6, s.text(c, 6), Look::Reading, c + 1);
    Put(s, c, 7, LangText("LBMeasured"), Look::Label);
    Put(s, c + 1, 7, LangText("LBBias"), Look::Label);
    for (int k = 0; k < trials; ++k) {
      Put(s, c, LBReadingRow(k), s.text(c, LBReadingRow(k)), Look::Reading);
      Put(s, c + 1, LBReadingRow(k), s.text(c + 1, LBReadingRow(k)), Look::Computed);
    }
  }
  for (int k = 0; k < trials; ++k) Put(s, 1, LBReadingRow(k), QString::number(k + 1), Look::Label);
  const int lastCol = std::max(LBReadingCol(samples), 9);
  s.setStyle(lastCol, LBReadingRow(trials), CellStyle());
  s.setColumnWidth(lastCol, 20);
}

bool RecalcGRRSheet(Sheet &s, bool quiet) {
  const StudyCounts counts = FormCounts(s);
  const int testers = counts.testers, samples = counts.samples, trials = counts.trials;
  const QString fmt = DecimalsPattern(s);
  EditScope scope(s.book());
  // A bad reading blanks the mean/range it feeds (never a stale figure) and is marked; the first
  // one is reported.
  int badCol = -1, badRow = -1;
  auto numeric = [&](int c, int r, double &x) {
    if (Numeric(s.text(c, r), x)) return true;
    if (badCol < 0) badCol = c, badRow = r;
    return false;
  };
  for (int t = 0; t < testers; ++t) {
    const int j = 6 + t * (trials + 3), e = j + trials;
    bool columnBad = false;
    for (int c = 3; c <= samples + 2; ++c) {
      double sum = 0, lo = 0, hi = 0;
      int n = 0;
      bool bad = false;
      for (int r = j; r < e; ++r) {
        const bool blank = s.text(c, r).trimmed().isEmpty();
        double x = 0;
        const bool isNumber = !blank && numeric(c, r, x);
        MarkReading(s, c, r, !blank && !isNumber);
        if (blank) continue;
        if (!isNumber) {
          bad = true;
          continue;
        }
        lo = n ? std::min(lo, x) : x;
        hi = n ? std::max(hi, x) : x;
        sum += x;
        ++n;
      }
      columnBad = columnBad || bad;
      s.setText(c, e, n && !bad ? FormatFloat(fmt, sum / n) : QString());
      s.setText(c, e + 1, n && !bad ? FormatFloat(fmt, hi - lo) : QString());
    }
    for (int r = j; r <= e + 1; ++r) {
      double sum = 0;
      int n = 0;
      bool bad = r >= e && columnBad;  // the average of a blanked mean/range would mislead
      for (int c = 3; c <= samples + 2; ++c) {
        if (s.text(c, r).trimmed().isEmpty()) continue;
        double x = 0;
        if (!numeric(c, r, x)) {
          bad = true;
          continue;
        }
        sum += x;
        ++n;
      }
      s.setText(samples + 3, r, n && !bad ? FormatFloat(fmt, sum / n) : QString());
    }
  }
  if (badCol < 0) return true;
  if (quiet) return false;
  s.setActiveCell(badCol, badRow);
  s.setSelection(QRect(badCol, badRow, 1, 1));
  ShowInfo(
      LangText("InvalidDataCell").arg(s.caption(), ColumnHeadingText(s, badCol) + RowHeadingText(s, badRow)));
  return false;
}

void RecalcLBSheet(Sheet &s) {
  const StudyCounts counts = FormCounts(s);
  const int samples = counts.samples, trials = counts.trials;
  const QString fmt = DecimalsPattern(s);
  EditScope scope(s.book());
  for (int i = 0; i < samples; ++i) {
    const int b = LBReadingCol(i);
    double ref = 0;
    if (!Numeric(s.text(b, 6), ref)) continue;
    for (int k = 0; k < trials; ++k) {
      double x = 0;
      if (Numeric(s.text(b, LBReadingRow(k)), x))
        s.setText(b + 1, LBReadingRow(k), FormatFloat(fmt, x - ref));
    }
  }
}

void BuildType1Form(Sheet &s, const QHash<QString, QString> &v) {
  const int readings = std::max(1, IntOf(v, "SampleSize", 50));
  EditScope scope(s.book());
  PrepareForm(s);
  const QString labels[3] = {LangText("Type1Reference"), LangText("GRRTolerance"), LangText("Type1Readings")};
  const QString values[3] = {v.value("Reference"), v.value("Tolerance"), QString::number(readings)};
  PutHeader(s, v, labels, values, LangText("Type1Percent"), v.value("Type1Percent", "20"));
  s.setColumnWidth(9, 100);
  Put(s, 9, 1, LangText("Type1Spread"), Look::Label);
  Put(s, 10, 1, v.value("Type1Spread", "6"), Look::Header);
  Put(s, 1, 5, LangText("Type1ReadingNo"), Look::Label);
  Put(s, Type1ReadingCol, 5, LangText("Type1Reading"), Look::Label);
  Put(s, Type1ReadingCol + 1, 5, LangText("Type1Deviation"), Look::Label);
  for (int i = 0; i < readings; ++i) {
    const int row = Type1ReadingRow(i);
    Put(s, 1, row, QString::number(i + 1), Look::Label);
    Put(s, Type1ReadingCol, row, s.text(Type1ReadingCol, row), Look::Reading);
    Put(s, Type1ReadingCol + 1, row, s.text(Type1ReadingCol + 1, row), Look::Computed);
  }
  for (int c : {2, 3}) s.setColumnWidth(c, 90);
  s.setStyle(11, Type1ReadingRow(readings), CellStyle());
  s.setColumnWidth(11, 20);
}

void BuildAgreementForm(Sheet &s, const QHash<QString, QString> &v) {
  const int appraisers = std::max(1, IntOf(v, "Testers", 3)), parts = std::max(1, IntOf(v, "SampleSize", 10)),
            trials = std::max(1, IntOf(v, "TestTimes", 2));
  EditScope scope(s.book());
  PrepareForm(s);
  const QString labels[3] = {LangText("Testers"), LangText("SampleSize"), LangText("TestTimes")};
  const QString values[3] = {QString::number(appraisers), QString::number(parts), QString::number(trials)};
  PutHeader(s, v, labels, values, LangText("AgreementCategories"), v.value("Categories"), false);
  for (int p = 0; p < parts; ++p) {
    if (AgreementPartCol(p) != 4 && AgreementPartCol(p) != 7) s.setColumnWidth(AgreementPartCol(p), 72);
    Put(s, AgreementPartCol(p), AgreementStandardRow - 1, Numbered("Sample", p + 1), Look::Label);
    Put(s, AgreementPartCol(p), AgreementStandardRow, s.text(AgreementPartCol(p), AgreementStandardRow),
        Look::Reading);
  }
  Put(s, 1, AgreementStandardRow, LangText("AgreementStandard"), Look::Label, 2);
  for (int a = 0; a < appraisers; ++a) {
    const int top = AgreementRatingRow(a, trials, 0) - 1;
    Put(s, 1, top, Numbered("Tester", a + 1), Look::Label, 1, top + trials);
    Put(s, 2, top, LangText("TestTimes"), Look::Label);
    for (int p = 0; p < parts; ++p) Put(s, AgreementPartCol(p), top, Numbered("Sample", p + 1), Look::Label);
    for (int k = 0; k < trials; ++k) {
      const int row = top + 1 + k;
      Put(s, 2, row, QString::number(k + 1), Look::Label);
      for (int p = 0; p < parts; ++p)
        Put(s, AgreementPartCol(p), row, s.text(AgreementPartCol(p), row), Look::Reading);
    }
  }
  const int lastCol = std::max(AgreementPartCol(parts), 9);
  s.setStyle(lastCol, AgreementRatingRow(appraisers, trials, 0), CellStyle());
  s.setColumnWidth(lastCol, 20);
}

void RecalcType1Sheet(Sheet &s) {
  const int readings = FormCounts(s).samples;
  const QString fmt = DecimalsPattern(s);
  double ref = 0;
  const bool hasRef = Numeric(s.text(8, 1), ref);
  EditScope scope(s.book());
  for (int i = 0; i < readings; ++i) {
    const int row = Type1ReadingRow(i);
    double x = 0;
    // A deviation only beside a reading that is a number, never a stale one.
    s.setText(Type1ReadingCol + 1, row,
              hasRef && Numeric(s.text(Type1ReadingCol, row), x) ? FormatFloat(fmt, x - ref) : QString());
  }
}

void RegisterMSAForms() {
  RegisterStudyForm(SheetKinds::MSAForm, {BuildGRRForm, [](Sheet &s) { RecalcGRRSheet(s); },
                                          [](Sheet &s) { RecalcGRRSheet(s, true); }});
  RegisterStudyForm(SheetKinds::MSA_LBForm, {BuildLBForm, RecalcLBSheet, nullptr});
  RegisterStudyForm(SheetKinds::Type1Form, {BuildType1Form, RecalcType1Sheet, nullptr});
  RegisterStudyForm(SheetKinds::AgreementForm, {BuildAgreementForm, nullptr, nullptr});
}
