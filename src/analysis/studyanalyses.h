#pragma once
#include <QList>
#include <QMetaObject>
#include <QStringList>
#include <QVector>
#include <vector>

#include "analysis/analysis.h"
#include "compute/studyresult.h"

class Sheet;

// The type-1 gauge study (chart kind 22): readings of one reference part, the settings, and the
// run chart with its results.
class TType1Study : public Analysis {
  Q_OBJECT
 public:
  using Analysis::Analysis;
  ~TType1Study() override;

  AnalysisFamily family() const override { return AnalysisFamily::Study; }
  BuildResult buildItem(const AnalysisItems &, int, TChartPage *) override { return BuildResult(); }
  bool drawKey(TChartPage *page, const QString &key, const QString &caption) override {
    return Draw(page, key, caption);
  }
  AnalysisFailure failure() const { return m_study.failure(); }
  QString failureText() const override { return FailureText(failure()); }
  std::unique_ptr<ResultView> resultView() const override { return ViewOf(m_study); }

  std::vector<double> Readings;
  Type1Settings Settings;

  bool Compute();
  Type1Request request() const { return {Readings, Settings}; }
  const Type1StudyResult &study() const { return m_study; }
  const Type1Result &result() const { return m_study.result; }
  QVector<MSAResultTable> ResultTables() const { return Type1ResultTables(m_study); }
  QJsonObject resultJson() const { return Type1ResultJson(m_study); }
  // Computes and draws for the key "Type1"; false when the study cannot be computed.
  bool Draw(TChartPage *chart, const QString &key, const QString &title);

 private:
  Type1StudyResult m_study;
  QList<QMetaObject::Connection> m_hooks;
};

// The attribute agreement study (chart kind 23): ratings as category numbers, the optional
// standard, and the chart of agreement percentages with their intervals.
class TAgreementStudy : public Analysis {
  Q_OBJECT
 public:
  using Analysis::Analysis;
  ~TAgreementStudy() override;

  AnalysisFamily family() const override { return AnalysisFamily::Study; }
  BuildResult buildItem(const AnalysisItems &, int, TChartPage *) override { return BuildResult(); }
  bool drawKey(TChartPage *page, const QString &key, const QString &caption) override {
    return Draw(page, key, caption);
  }
  AnalysisFailure failure() const { return m_study.failure(); }
  QString failureText() const override { return FailureText(failure()); }
  std::unique_ptr<ResultView> resultView() const override { return ViewOf(m_study, Ratings, Standard); }

  AgreementData Ratings;
  std::vector<int> Standard;  // empty: no standard
  QStringList Categories, Appraisers;

  bool Compute();
  AgreementRequest request() const { return {Ratings, Standard, Categories, Appraisers}; }
  const AgreementStudyResult &study() const { return m_study; }
  const AgreementResult &result() const { return m_study.result; }
  QVector<MSAResultTable> ResultTables() const { return AgreementResultTables(m_study); }
  QJsonObject resultJson() const { return AgreementResultJson(m_study); }
  // Computes and draws for the key "Agreement"; false when the ratings do not form a study.
  bool Draw(TChartPage *chart, const QString &key, const QString &title);

 private:
  AgreementStudyResult m_study;
  QList<QMetaObject::Connection> m_hooks;
};

// Reading the study sheets. Type-1: the settings and every reading given (blank cells are
// skipped); false with `error` naming the first cell that is not a number. Agreement: the ratings
// as category numbers; false with `error` saying which cell is empty or outside the categories.
bool ReadType1Sheet(const Sheet &sheet, TType1Study &study, QString &error);
bool ReadAgreementSheet(const Sheet &sheet, TAgreementStudy &study, QString &error);
