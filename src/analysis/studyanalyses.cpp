#include "analysis/studyanalyses.h"

#include "analysis/agreementdraw.h"
#include "analysis/analysispage.h"
#include "analysis/type1draw.h"
#include "app/language.h"
#include "app/numbertext.h"
#include "workbook/sheet.h"
#include "workbook/studysheets.h"
#include "workbook/workbookops.h"

namespace {
QString CellName(const Sheet &s, int col, int row) {
  return ColumnHeadingText(s, col) + RowHeadingText(s, row);
}

bool NumberCell(const Sheet &s, int col, int row, double &out) {
  const QString t = s.text(col, row).trimmed();
  if (!IsNumericText(t)) return false;
  out = TextToFloatOrMissing(t);
  return IsValidValue(out);
}

}  // namespace

TType1Study::~TType1Study() {
  for (const auto &c : m_hooks) disconnect(c);
}

bool TType1Study::Compute() {
  m_study = ComputeType1Study(request());
  return m_study.ok();
}

bool TType1Study::Draw(TChartPage *chart, const QString &key, const QString &title) {
  DropHooks(m_hooks);
  const bool ok = key == QLatin1String("Type1") && Compute();
  if (!chart) return ok;
  const bool drawn = DrawType1(*chart, m_study, title) && ok;
  if (drawn) m_hooks << PromptForTitleOnDoubleClick(chart, this);
  return drawn;
}

TAgreementStudy::~TAgreementStudy() {
  for (const auto &c : m_hooks) disconnect(c);
}

bool TAgreementStudy::Compute() {
  m_study = ComputeAgreementStudy(request());
  return m_study.ok();
}

bool TAgreementStudy::Draw(TChartPage *chart, const QString &key, const QString &title) {
  DropHooks(m_hooks);
  const bool ok = key == QLatin1String("Agreement") && Compute();
  if (!chart) return ok;
  const bool drawn = DrawAgreement(*chart, m_study, title) && ok;
  if (drawn) m_hooks << PromptForTitleOnDoubleClick(chart, this);
  return drawn;
}

bool ReadType1Sheet(const Sheet &s, TType1Study &study, QString &error) {
  StudyCounts counts;
  if (!ReadStudyCounts(s, 1, counts, error)) return false;
  const int planned = counts.samples;
  Type1Settings st;
  const struct {
    int col, row;
    double *out;
  } settings[] = {{8, 1, &st.reference}, {8, 2, &st.tolerance}, {2, 4, &st.percent}, {10, 1, &st.spread}};
  for (const auto &c : settings)
    if (!NumberCell(s, c.col, c.row, *c.out)) {
      error = LangText("InvalidDataCell").arg(s.caption(), CellName(s, c.col, c.row));
      return false;
    }
  std::vector<double> x;
  for (int i = 0; i < planned; ++i) {
    const int row = Type1ReadingRow(i);
    if (s.text(Type1ReadingCol, row).trimmed().isEmpty()) continue;
    double v = 0;
    if (!NumberCell(s, Type1ReadingCol, row, v)) {
      error = LangText("InvalidDataCell").arg(s.caption(), CellName(s, Type1ReadingCol, row));
      return false;
    }
    x.push_back(v);
  }
  study.Settings = st;
  study.Readings = x;
  return true;
}

bool ReadAgreementSheet(const Sheet &s, TAgreementStudy &study, QString &error) {
  StudyCounts counts;
  if (!ReadStudyCounts(s, 1, counts, error)) return false;
  const int appraisers = counts.testers, parts = counts.samples, trials = counts.trials;
  QStringList categories;
  for (const QString &c : s.text(2, 4).split(',', Qt::SkipEmptyParts)) {
    if (c.trimmed().isEmpty() || categories.contains(c.trimmed())) continue;
    if (categories.size() == MaxAgreementCategories) {
      error = StudyCellError(s, 2, 4) + '\n' + LangText("StudyCountRange").arg(2).arg(MaxAgreementCategories);
      return false;
    }
    categories << c.trimmed();
  }
  if (categories.size() < 2) {
    error = LangText("AgreementNoCategories");
    return false;
  }
  auto rating = [&](int col, int row, int &out) {
    const QString t = s.text(col, row).trimmed();
    out = categories.indexOf(t);
    if (out >= 0) return true;
    error = t.isEmpty() ? LangText("AgreementEmptyRating").arg(s.caption(), CellName(s, col, row))
                        : LangText("AgreementBadRating")
                              .arg(t, s.caption(), CellName(s, col, row), categories.join(", "));
    return false;
  };
  // The standard is optional, but all of it or none.
  std::vector<int> standard;
  int given = 0;
  for (int p = 0; p < parts; ++p)
    given += !s.text(AgreementPartCol(p), AgreementStandardRow).trimmed().isEmpty();
  if (given > 0) {
    standard.resize(parts);
    for (int p = 0; p < parts; ++p)
      if (!rating(AgreementPartCol(p), AgreementStandardRow, standard[p])) return false;
  }
  AgreementData data(appraisers, std::vector<std::vector<int>>(parts, std::vector<int>(trials)));
  for (int a = 0; a < appraisers; ++a)
    for (int k = 0; k < trials; ++k)
      for (int p = 0; p < parts; ++p)
        if (!rating(AgreementPartCol(p), AgreementRatingRow(a, trials, k), data[a][p][k])) return false;
  study.Categories = categories;
  study.Standard = standard;
  study.Ratings = data;
  study.Appraisers.clear();
  for (int a = 0; a < appraisers; ++a)
    study.Appraisers << QString::asprintf("%s %d", qPrintable(LangText("Tester")), a + 1);
  return true;
}
