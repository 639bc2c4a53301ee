/*
 * Builds a fixed demonstration workbook and saves it to the one path given. A single seeded
 * generator feeds five sheet builders in a fixed order. Because every builder draws from the same
 * stream, changing the order or the number of draws in one builder changes the numbers of every
 * sheet built after it. The measurement-study sheets are filled from key/value headers and
 * readings, then recalculated so their results are saved with the file.
 */
#include <QHash>
#include <cmath>
#include <cstdint>

#include "cli/clicommands.h"
#include "workbook/cellrules.h"
#include "workbook/projectfile.h"
#include "workbook/sheet.h"
#include "workbook/studyforms.h"
#include "workbook/studysheets.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

// The sample workbook: a machined shaft with five characteristics (one drifting, one with an
// outlier), a single-header sheet of process readings, a sheet of reject counts, and a GRR study
// and a linearity study of two of its gauges. The numbers
// come from a fixed-seed generator, so the file is the same on every run.
namespace {
// An xorshift generator: the same seed always yields the same sequence, which keeps the saved file
// identical from run to run.
class Random {
 public:
  explicit Random(uint64_t seed) : m_state(seed) {}
  double uniform() {  // (0, 1)
    m_state ^= m_state << 13;
    m_state ^= m_state >> 7;
    m_state ^= m_state << 17;
    // The top bits of the state are scaled with a half-step offset, so the result is never exactly
    // 0 or 1 and log(u) in normal() stays finite.
    return (double(m_state >> 11) + 0.5) / 9007199254740992.0;
  }
  double normal(double mean, double sd) {
    const double u = uniform(), v = uniform();
    // The Box–Muller transform turns two uniform draws into one normal draw; the second normal it
    // could give is not used.
    return mean + sd * std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
  }

 private:
  uint64_t m_state;
};

QString Fixed(double x, int decimals) { return QString::number(x, 'f', decimals); }

// Rows 0 to 3 hold each column's name, target, USL and LSL, and readings fill rows 4 to 128. This
// is the layout that plant register reads from a multi-header sheet.
void BuildShaft(Workbook &book, Random &rng) {
  Sheet *s = AddMultiTitleSheet(book);
  s->setCaption("Shaft");
  struct Item {
    const char *name;
    double target, usl, lsl;
    int decimals;
  };
  // Each item's decimals format both its limits and its readings.
  const Item items[] = {{"Diameter A", 25.000, 25.050, 24.950, 3},
                        {"Diameter B", 18.000, 18.030, 17.970, 3},
                        {"Length", 120.00, 120.20, 119.80, 2},
                        {"Runout", 0.000, 0.050, 0.000, 3},
                        {"Keyway width", 6.015, 6.030, 6.000, 3}};
  const int readings = 125;
  for (int c = 0; c < 5; ++c) {
    const Item &it = items[c];
    PutCellValue(*s, c, 0, it.name);
    PutCellValue(*s, c, 1, Fixed(it.target, it.decimals));
    PutCellValue(*s, c, 2, Fixed(it.usl, it.decimals));
    PutCellValue(*s, c, 3, Fixed(it.lsl, it.decimals));
  }
  for (int i = 0; i < readings; ++i) {
    const double dia = rng.normal(25.002, 0.012);
    const double diaB = rng.normal(17.998, 0.007);
    // The length drifts upward as the cutting tool wears.
    const double length = rng.normal(119.94 + 0.0019 * i, 0.03);
    // fabs folds negative draws back up, because runout cannot be negative and its LSL is 0.
    double runout = std::fabs(rng.normal(0.014, 0.006));
    // Reading 77 is forced to 0.094, above the 0.050 USL, so the sheet has one clear outlier.
    if (i == 77) runout = 0.094;  // a chip under the gauge
    const double keyway = rng.normal(6.015, 0.004);
    const double values[] = {dia, diaB, length, runout, keyway};
    for (int c = 0; c < 5; ++c) PutCellValue(*s, c, 4 + i, Fixed(values[c], items[c].decimals));
  }
  s->setColumnWidth(4, 90);
}

void BuildProcess(Workbook &book, Random &rng) {
  Sheet *s = AddSingleTitleSheet(book);
  s->setCaption("Press");
  const char *titles[] = {"Torque", "Temperature", "Pressure"};
  for (int c = 0; c < 3; ++c) PutCellValue(*s, c, 0, titles[c]);
  for (int i = 0; i < 100; ++i) {
    const double temp = rng.normal(42.0, 1.2);
    // Temperature is drawn first so that torque can follow it: 0.4 per degree away from 42, plus
    // its own noise.
    PutCellValue(*s, 0, 1 + i, Fixed(rng.normal(35.0 + 0.4 * (temp - 42.0), 0.6), 2));
    PutCellValue(*s, 1, 1 + i, Fixed(temp, 1));
    PutCellValue(*s, 2, 1 + i, Fixed(rng.normal(6.2, 0.15), 2));
  }
}

void BuildRejects(Workbook &book, Random &rng) {
  Sheet *s = AddSingleTitleSheet(book);
  s->setCaption("Rejects");
  PutCellValue(*s, 0, 0, "Lot");
  PutCellValue(*s, 1, 0, "Inspected");
  PutCellValue(*s, 2, 0, "Rejects");
  for (int i = 0; i < 30; ++i) {
    // The uniform draw times 41, truncated, gives 0 to 40, so lots inspect 180 to 220 parts.
    const int inspected = 180 + int(rng.uniform() * 41);
    // Binomial draw, rate 3.5 %.
    int rejects = 0;
    // Each inspected part takes one uniform draw, so this builder uses a varying number of draws
    // from the shared generator.
    for (int k = 0; k < inspected; ++k) rejects += rng.uniform() < 0.035 ? 1 : 0;
    // Lot labels are padded to three digits: L001 to L030.
    PutCellValue(*s, 0, 1 + i, QStringLiteral("L%1").arg(i + 1, 3, 10, QChar('0')));
    PutCellValue(*s, 1, 1 + i, QString::number(inspected));
    PutCellValue(*s, 2, 1 + i, QString::number(rejects));
  }
}
// A gauge study of the shaft's diameter: 3 appraisers x 10 parts x 3 trials, appraiser 2 reading
// a little high and appraiser 3 a little low.
void BuildGRRStudy(Workbook &book, Random &rng) {
  const QHash<QString, QString> v{{"MSANo", "MSA-001"},
                                  {"InstrumentID", "MC-0427"},
                                  {"InstrumentName", "Outside micrometer 0-25 mm"},
                                  {"Analyst", "Li Wei"},
                                  {"AnalysisTime", "2024-06-11"},
                                  {"Actuals", "3"},
                                  {"Testers", "3"},
                                  {"SampleSize", "10"},
                                  {"TestTimes", "3"},
                                  {"GRRCoefficient", "5.15"},
                                  {"Description", "Shaft diameter, gauge R&R before release to production"}};
  Sheet *s = AddSheet(book, "GRR Diameter", SheetKinds::MSAForm, false, false, 0, 0);
  BuildGRRForm(*s, v);
  // Ten true part sizes are shared by all appraisers. Each reading adds the appraiser's bias and
  // repeatability noise with a standard deviation of 0.0025.
  double parts[10];
  for (double &p : parts) p = rng.normal(24.985, 0.012);
  const double bias[3] = {0.0, 0.004, -0.003};
  for (int t = 0; t < 3; ++t)
    for (int p = 0; p < 10; ++p)
      for (int k = 0; k < 3; ++k)
        PutCellValue(*s, GRRReadingCol(p), GRRReadingRow(t, 3, k),
                     Fixed(parts[p] + bias[t] + rng.normal(0, 0.0025), 3));
  // Recalculated only after every reading is in place, so the study results reflect the full data.
  RecalcGRRSheet(*s);
}

// Linearity and bias of a height gauge over five reference blocks, 12 readings each: the bias
// falls slightly with the height.
void BuildLinearityStudy(Workbook &book, Random &rng) {
  const QHash<QString, QString> v{{"MSANo", "MSA-002"},
                                  {"InstrumentID", "HG-0112"},
                                  {"InstrumentName", "Height gauge 0-300 mm"},
                                  {"Analyst", "Li Wei"},
                                  {"AnalysisTime", "2024-06-12"},
                                  {"Actuals", "3"},
                                  {"Significancelevel", "0.05"},
                                  {"SampleSize", "5"},
                                  {"TestTimes", "12"},
                                  {"ProcessVariation", "1.2"},
                                  {"Description", "Reference blocks 20, 60, 100, 150 and 200 mm"}};
  Sheet *s = AddSheet(book, "Linearity Height", SheetKinds::MSA_LBForm, false, false, 0, 0);
  BuildLBForm(*s, v);
  const double refs[5] = {20, 60, 100, 150, 200};
  for (int i = 0; i < 5; ++i) {
    // Row 6 of each block's column holds its reference height.
    PutCellValue(*s, LBReadingCol(i), 6, Fixed(refs[i], 0));
    for (int k = 0; k < 12; ++k)
      PutCellValue(*s, LBReadingCol(i), LBReadingRow(k),
                   Fixed(refs[i] + 0.012 - 0.00015 * refs[i] + rng.normal(0, 0.006), 3));
  }
  RecalcLBSheet(*s);
}
}  // namespace

int CmdSample(QStringList args) {
  // Exactly one argument, the output path, is accepted.
  if (args.size() != 1) {
    PrintError("usage: varomet-cli sample OUT.vnx");
    return 1;
  }
  Workbook book;
  PrepareWorkbook(book, 4);
  // The fixed seed is what makes every run write the same numbers.
  Random rng(20240611);
  BuildShaft(book, rng);
  BuildProcess(book, rng);
  BuildRejects(book, rng);
  BuildGRRStudy(book, rng);
  BuildLinearityStudy(book, rng);
  // The workbook opens on the first sheet, the shaft.
  book.setActiveIndex(0);
  CarriedLines().clear();
  if (!SaveProject(book, args[0])) {
    PrintError(QStringLiteral("cannot write %1").arg(args[0]));
    return 1;
  }
  return 0;
}
