#include "analysis/grrreport.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>

#include "analysis/tmsa.h"
#include "app/language.h"
#include "app/numbertext.h"
#include "app/runstate.h"
#include "reports/reporthelpers.h"
#include "stats/grrstudy.h"
#include "workbook/sheet.h"

namespace {
const QColor Navy(0, 0, 128), Green(0, 128, 0), HeaderBack(220, 223, 232), CaptionBack(222, 249, 220),
    ComputedBack(236, 236, 240);

ReportCell Look(const QColor &font, const QColor &back, bool bold = false) {
  ReportCell c;
  c.fontSize = 9;
  c.fontColour = font;
  c.background = back;
  c.bold = bold;
  c.indent = 3;
  return c;
}

// The study as the report needs it: header texts and the reading blocks' texts.
struct ReportStudy {
  QString msaNo, instrumentID, instrumentName, actuals, analyst, analysisTime, coefficient, description;
  int testers = 0, samples = 0, trials = 0;
  // Block cell texts by (column, row) relative to the block's top row, per tester.
  std::function<QString(int tester, int col, int rowInBlock)> blockText;
};

void PutBlocks(ReportSheet &s, const ReportStudy &st) {
  const int n = st.samples, r = st.trials;
  const ReportCell caption = Look(Navy, CaptionBack, true), reading = Look(Qt::black, Qt::white),
                   computed = Look(Green, ComputedBack);
  for (int t = 0; t < st.testers; ++t) {
    const int l = (r + 3) * t + 3;
    for (int row = l; row <= l + r + 2; ++row)
      for (int col = 2; col <= n + 3; ++col) {
        const int k = row - l;
        const bool isCaption = k == 0 || col == 2;
        const bool isComputed = !isCaption && (k > r || col == n + 3);
        ReportCell c = isCaption ? caption : isComputed ? computed : reading;
        for (auto &b : c.borders) b.style = ReportLine::Single;
        if (row == l) c.borders[rsTop].style = ReportLine::Medium;
        if (row == l + r + 2) c.borders[rsBottom].style = ReportLine::Medium;
        if (col == n + 3) c.borders[rsRight].style = ReportLine::Medium;
        if (col == 2) c.borders[rsLeft].style = ReportLine::Medium;
        if (!isCaption) c.hAlign = Qt::AlignRight;
        SetReportCell(s, col, row, c, st.blockText(t, col, k));
      }
    ReportCell who = caption;
    who.hAlign = Qt::AlignHCenter;
    who.wrap = ReportWrap::WrapWords;
    for (auto &b : who.borders) b.style = ReportLine::Medium;
    SetReportCell(s, 1, l, who, QString::asprintf("%s %d", qPrintable(LangText("Tester")), t + 1), 1,
                  l + r + 2);
  }
}

void PutHeader(ReportSheet &s, const ReportStudy &st) {
  const int labelCol = s.colCount() - 3, valueCol = s.colCount() - 2;
  const struct {
    const char *key;
    QString value;
    bool green;
  } rows[] = {{"MSANo", st.msaNo, false},
              {"InstrumentID", st.instrumentID, false},
              {"InstrumentName", st.instrumentName, false},
              {"Actuals", st.actuals, true},
              {"Analyst", st.analyst, true},
              {"AnalysisTime", st.analysisTime, true},
              {"Testers", QString::number(st.testers), false},
              {"SampleSize", QString::number(st.samples), false},
              {"TestTimes", QString::number(st.trials), false},
              {"GRRCoefficient", st.coefficient, false}};
  int row = 3;
  for (const auto &h : rows) {
    ReportCell label = Look(Navy, HeaderBack, true), value = Look(h.green ? Green : Navy, HeaderBack);
    for (ReportCell *c : {&label, &value})
      for (auto &b : c->borders) b.style = ReportLine::Single;
    SetReportCell(s, labelCol, row, label, LangText(h.key));
    SetReportCell(s, valueCol, row, value, h.value);
    ++row;
  }
  s.ensureSize(s.colCount(), 15);
  ReportCell d = Look(Navy, HeaderBack);
  d.wrap = ReportWrap::WrapWords;
  d.vAlign = Qt::AlignTop;
  for (auto &b : d.borders) b.style = ReportLine::Single;
  SetReportCell(s, labelCol, 13, d, LangText("Description") + LangText("Colon") + "\n\n" + st.description,
                valueCol, std::max(13, s.rowCount() - 2));
}

void Finish(ReportSheet &s, const QString &title) {
  FitReportSheet(s);
  // Column 1 holds only merged side labels, which fitting leaves out: wide enough for their words.
  QFont bold(QGuiApplication::font().family());
  bold.setPixelSize(12);
  bold.setBold(true);
  const QFontMetricsF fm(bold);
  double widest = 0;
  for (int row = 0; row < s.rowCount(); ++row)
    if (s.hasCell(1, row))
      for (const QString &word : s.cell(1, row).text.split(' ', Qt::SkipEmptyParts))
        widest = std::max(widest, fm.horizontalAdvance(word));
  s.setColWidth(1, std::max(s.colWidth(1), int(std::ceil(widest)) + 12));
  WriteReportTitle(s, title);
  s.setColWidth(0, 30);
  s.setColWidth(s.colCount() - 1, 30);
}

// Small figures (variances of a fine gauge) keep four significant digits instead of reading 0.00000.
QString Fixed(double v, int decimals) { return ReadableFixed(v, decimals); }

QString PValue(double p) {
  if (!IsValidValue(p)) return QString();
  return p < 0.0005 ? QStringLiteral("< 0.001") : QString::number(p, 'f', 3);
}

// The ANOVA analysis from `row` on, beside the average-and-range figures for the same sources;
// the row after the last one written.
int PutAnova(ReportSheet &s, const TMSA &msa, int row) {
  const GRRAnovaResult &a = msa.anova();
  const GRRResult &ar = msa.result();
  ReportCell head = Look(Navy, CaptionBack, true), cell = Look(Navy, Qt::white), note = Look(Navy, Qt::white);
  head.hAlign = Qt::AlignHCenter;
  for (ReportCell *c : {&head, &cell})
    for (auto &b : c->borders) b.style = ReportLine::Single;
  cell.hAlign = Qt::AlignRight;
  ReportCell name = cell;
  name.hAlign = Qt::AlignLeft;
  const int last = s.colCount() - 2;
  auto line = [&](const QStringList &texts, const ReportCell &look) {
    s.setRowCount(std::max(s.rowCount(), row + 2));
    SetReportCell(s, 2, row, look.bold ? look : name, texts.value(0), 3);
    for (int i = 1; i < texts.size() && 3 + i <= last; ++i) SetReportCell(s, 3 + i, row, look, texts[i]);
    ++row;
  };
  auto text = [&](const QString &t) {
    s.setRowCount(std::max(s.rowCount(), row + 2));
    SetReportCell(s, 2, row, note, t, last);
    ++row;
  };
  const int top = row;
  text(LangText("GRRMethodAnova") + (msa.UseAnova ? " - " + LangText("GRRMethodChosen") : QString()));
  if (!a.ok) {
    text(LangText(a.failure == GRRAnovaFailure::TooFewParts ? "GRRAnovaTooFewParts" : "GRRAnovaOneReading"));
    return row;
  }
  auto table = [&](const std::vector<AnovaRow> &rows) {
    line({LangText("AnovaSource"), "DF", "SS", "MS", "F", "p"}, head);
    for (const AnovaRow &r : rows)
      line({LangText(AnovaSourceKey(r.source)), QString::number(r.df), Fixed(r.ss, 5),
            r.source == AnovaSource::Total ? QString() : Fixed(r.ms, 5), Fixed(r.f, 3), PValue(r.p)},
           cell);
  };
  table(a.table);
  if (!a.hasOperator) text(LangText("GRRAnovaOneOperator"));
  if (a.pooled) {
    const AnovaRow *in = nullptr;
    for (const AnovaRow &r : a.table)
      if (r.source == AnovaSource::Interaction) in = &r;
    text(LangText("GRRAnovaPooled").replace("%s", in ? PValue(in->p) : QString()));
    table(a.reduced);
  }
  ++row;
  line({LangText("AnovaSource"), LangText("AnovaVarComp"), LangText("AnovaPctContribution"),
        LangText("AnovaStdDev"), LangText("AnovaStudyVar").arg(ShortestText(a.multiplier)),
        LangText("AnovaPctStudyVar"), LangText("AnovaPctTolerance"), LangText("AnovaRangePct")},
       head);
  const double total = 100;
  const struct {
    const char *key;
    const VarianceComponent &c;
    double rangePct;
  } comps[] = {{"AnovaGRR", a.grr, ar.ok ? ar.rrp : MissingValue},
               {"AnovaRepeatability", a.repeatability, ar.ok ? ar.evp : MissingValue},
               {"AnovaReproducibility", a.reproducibility, ar.ok ? ar.avp : MissingValue},
               {"AnovaOperator", a.operatorVar, MissingValue},
               {"AnovaInteraction", a.interaction, MissingValue},
               {"AnovaPart", a.part, ar.ok ? ar.pvp : MissingValue},
               {"AnovaTotal", a.total, ar.ok ? total : MissingValue}};
  for (const auto &c : comps)
    line(
        {LangText(c.key), Fixed(c.c.variance, 6), Fixed(c.c.pctContribution, 2), Fixed(c.c.sd, 5),
         Fixed(c.c.studyVar, 5), Fixed(c.c.pctStudyVar, 2), Fixed(c.c.pctTolerance, 2), Fixed(c.rangePct, 2)},
        cell);
  text(QStringLiteral("NDC = %1").arg(a.ndc == MissingInt ? QStringLiteral("N/A") : QString::number(a.ndc)));
  if (IsValidValue(a.tolerance))
    text(LangText("GRRTolerance") + LangText("Colon") + ShortestText(a.tolerance));
  ReportCell side = Look(Navy, Qt::white, true);
  side.hAlign = Qt::AlignHCenter;
  side.wrap = ReportWrap::WrapWords;
  for (auto &b : side.borders) b.style = ReportLine::Medium;
  SetReportCell(s, 1, top, side, LangText("GRRMethodAnova"), 1, row - 1);
  return row;
}

QString Formula(const char *name) {
  return ProgramFolder() + "formulas/" + QString::fromLatin1(name) + ".png";
}
}  // namespace

const char *GRRConclusionKey(double rrp) {
  if (rrp <= 10) return "GRRConclusion1";
  if (rrp <= 30) return "GRRConclusion2";
  return "GRRConclusion3";
}

void BuildGRRReport(ReportSheet &s, const TMSA &msa, const QString &title) {
  ResetReportSheet(s);
  s.defaultColWidth = 55;
  s.defaultRowHeight = 18;
  const GRRResult &res = msa.result();
  const int n = msa.Samples(), r = msa.TestTimes(), T = msa.Testers();
  const QString fmt = msa.NumberFormat();
  ReportStudy st{msa.MSANo,
                 msa.InstrumentID,
                 msa.InstrumentName,
                 QString::number(msa.Actuals()),
                 msa.Analyst,
                 msa.AnalysisTime,
                 ShortestText(msa.GRRCoefficient),
                 msa.Description,
                 T,
                 n,
                 r,
                 {}};
  st.blockText = [&](int t, int col, int k) -> QString {
    if (k == 0) {
      if (col == 2) return LangText("TestTimes");
      if (col == n + 3) return LangText("MeanValue");
      return QString::asprintf("%s %d", qPrintable(LangText("Sample")), col - 2);
    }
    if (col == 2) return k <= r ? QString::number(k) : LangText(k == r + 1 ? "MeanValue" : "RangeValue");
    if (!res.ok) return QString();
    if (k <= r) {
      if (col == n + 3) {
        double sum = 0;
        for (int j = 0; j < n; ++j) sum += msa.Data()[t][j][k - 1];
        return FormatValue(fmt, sum / n);
      }
      return FormatValue(fmt, msa.Data()[t][col - 3][k - 1]);
    }
    const auto &cells = k == r + 1 ? res.cellMeans : res.cellRanges;
    if (col == n + 3) return FormatValue(fmt, k == r + 1 ? res.testerMeans[t] : res.testerRanges[t]);
    return FormatValue(fmt, cells[t][col - 3]);
  };
  // Beyond the Part's n + 7 columns the analysis rows need ten; fewer samples get empty columns.
  s.setColCount(std::max(n + 7, 12));
  s.setRowCount((r + 3) * T + 4);
  PutBlocks(s, st);
  PutHeader(s, st);

  const int C = s.colCount();
  const int h = s.rowCount() - 1;
  s.setRowCount(s.rowCount() + 27);
  const ReportCell analysis = Look(Navy, Qt::white);
  ReportCell side = Look(Navy, Qt::white, true);
  side.hAlign = Qt::AlignHCenter;
  side.wrap = ReportWrap::WrapWords;
  for (auto &b : side.borders) b.style = ReportLine::Medium;
  SetReportCell(s, 1, h, side, LangText("AnalysisResult"), 1, s.rowCount() - 2);
  auto text = [&](int col, int row, const QString &t, int endCol) {
    SetReportCell(s, col, row, analysis, t, endCol);
  };
  auto picture = [&](int col, int row, const char *name, int endCol) {
    SetReportCell(s, col, row, analysis, QString(), endCol);
    InsertReportPicture(s, col, row, Formula(name), endCol, row);
  };
  picture(2, h, "R", 2);
  text(3, h, "= " + msa.ResultText("R__"), 4);
  picture(5, h, "XDiff", 5);
  text(6, h, "= " + msa.ResultText("X_diff"), 7);
  picture(8, h, "Rp", 8);
  text(9, h, "= " + msa.ResultText("Rp"), C - 2);

  const int m = int(RoundHalfEven((C - 3) / 2.0 + 0.5)) + 1;
  const int L = 2, R0 = m + 1, R1 = C - 2;
  auto left = [&](int row, const QString &t, int endCol = -1) {
    text(L, row, t, endCol < 0 ? m - 2 : endCol);
  };
  auto right = [&](int row, const QString &t) { text(R0, row, t, R1); };
  auto factor = [&](int row, const QString &a, const QString &b, const QString &c) {
    if (!a.isEmpty()) text(m - 2, row, a, m - 2);
    text(m - 1, row, b, m - 1);
    text(m, row, c, m);
  };
  text(L, h + 1, "MSA", m);
  right(h + 1, LangText("Variation"));
  left(h + 2, LangText("EV"));
  picture(L, h + 3, "EV", m);
  right(h + 3, "EV% = 100 * (EV / TV)");
  factor(h + 4, {}, LangText("TestTimes"), {});
  picture(m, h + 4, "K1", m);
  left(h + 5, "EV = " + msa.ResultText("EV"));
  factor(h + 5, {}, "2", "4.50");
  right(h + 5, "EV% = " + msa.ResultText("EVp"));
  factor(h + 6, {}, "3", "3.05");
  left(h + 7, LangText("AV"));
  picture(L, h + 8, "AV", m);
  right(h + 8, "AV% = 100 * (AV / TV)");
  left(h + 10, "AV = " + msa.ResultText("AV"), m - 3);
  factor(h + 10, LangText("Testers"), "2", "3");
  picture(m - 2, h + 11, "K2", m - 2);
  factor(h + 11, {}, "3.65", "2.70");
  right(h + 10, "AV% = " + msa.ResultText("AVp"));
  left(h + 12, LangText("RnR"));
  picture(L, h + 13, "RnR", m);
  right(h + 13, "R&R% = 100 * (R&R / TV)");
  factor(h + 14, {}, LangText("SampleSize"), {});
  picture(m, h + 14, "K3", m);
  left(h + 15, "R&R = " + msa.ResultText("R&R"));
  right(h + 15, "R&R% = " + msa.ResultText("R&Rp"));
  const char *k3[][2] = {{"2", "3.65"}, {"3", "2.70"}, {"4", "2.30"}, {"5", "2.08"}, {"6", "1.93"},
                         {"7", "1.82"}, {"8", "1.74"}, {"9", "1.67"}, {"10", "1.62"}};
  for (int i = 0; i < 9; ++i) factor(h + 15 + i, {}, k3[i][0], k3[i][1]);
  left(h + 17, LangText("PV"));
  picture(L, h + 18, "PV", m - 2);
  right(h + 18, "PV% = 100 * (PV / TV)");
  left(h + 20, "PV = " + msa.ResultText("PV"));
  right(h + 20, "PV% = " + msa.ResultText("PVp"));
  left(h + 22, LangText("TV"));
  picture(L, h + 23, "TV", m - 2);
  right(h + 23, "NDC=1.41 * PV / R&R");
  right(h + 24, res.ok ? QString::asprintf("NDC≈%.0f", double(res.ndc)) : QStringLiteral("NDC≈N/A"));
  left(h + 25, "TV = " + msa.ResultText("TV"));
  right(h + 25, " ");

  const int c0 = PutAnova(s, msa, h + 27) + 1;
  s.setRowCount(c0 + 5);
  SetReportCell(s, 1, c0, side, LangText("Conclusion"), 1, c0 + 3);
  ReportCell conclusion = Look(Navy, Qt::white, true);
  conclusion.wrap = ReportWrap::WrapWords;
  // The chosen method draws the conclusion.
  const double rrp =
      msa.UseAnova ? (msa.anova().ok ? msa.anova().grr.pctStudyVar : MissingValue) : msa.ResultValue("R&Rp");
  SetReportCell(s, L, c0, conclusion,
                IsValidValue(rrp) ? LangText(GRRConclusionKey(rrp)) : QStringLiteral("N/A"), m, c0 + 3);
  right(c0, LangText("AccordingTo") + LangText("Colon"));
  right(c0 + 1, "a. 0   <= R&R% <= 10%   " + LangText("GRRConclusion1"));
  right(c0 + 2, "b. 10% <  R&R% <= 30%   " + LangText("GRRConclusion2"));
  right(c0 + 3, "c. 30% <  R&R%          " + LangText("GRRConclusion3"));
  for (int row = c0 + 1; row <= c0 + 3; ++row) s.cellForWrite(R0, row).wrap = ReportWrap::WrapWords;
  Finish(s, title);
}

void BuildGRRSheetReport(ReportSheet &s, const Sheet &study, const QString &title) {
  ResetReportSheet(s);
  s.defaultColWidth = 50;
  s.defaultRowHeight = 18;
  auto count = [&](int col, int row) {
    const QString t = study.text(col, row).trimmed();
    const int v = IsIntegerText(t) ? TextToIntOrMissing(t) : 0;
    return std::clamp(v, 0, 1000);
  };
  QString date = study.text(5, 2);
  date.remove('[');
  date.remove(']');
  ReportStudy st{
      study.text(2, 1), study.text(2, 2), study.text(2, 3), study.text(5, 3), study.text(5, 1), date,
      study.text(2, 4), study.text(5, 4), count(8, 1),      count(8, 2),      count(8, 3),      {}};
  const int r = st.trials;
  // Report cell (column, row) takes the sheet cell (column, row + 2).
  st.blockText = [&](int t, int col, int k) { return study.text(col, (r + 3) * t + 3 + k + 2); };
  s.setColCount(st.samples + 7);
  s.setRowCount((r + 3) * st.testers + 4);
  PutBlocks(s, st);
  PutHeader(s, st);
  Finish(s, title);
}

void TMSA::writeOwnReport(ReportSheet &sheet) const { BuildGRRReport(sheet, *this, LangText("GRRReport")); }
