/*
 * Turns an AnalysisFailure into the user's text in the language in use, and maps the linearity and
 * type-1 studies' own failure codes onto AnalysisFailure. The one-argument FailureText is the
 * base: it picks a language key for each failure through LangText. The other two overloads start
 * from it, one putting a result's own detail text in its place, the other adding figures such as
 * the faulty row or the subgroup counts. FailureOf converts a study's code first, so that
 * FailureText can word it like any other failure.
 */
#include "compute/analysisfailure.h"

#include <algorithm>

#include "app/language.h"

// Each failure names a key of the language table. Some faults share a key: NegativeValue,
// InvalidSampleSize, InvalidValue and StudyInvalidData all give InvalidData.
QString FailureText(AnalysisFailure failure) {
  using F = AnalysisFailure;
  switch (failure) {
    case F::None:
      return QString();
    case F::UnknownKind:
      return LangText("UnknownChartKind");
    case F::SubgroupSize:
      return LangText("SubgroupSizeTooSmall");
    case F::SubgroupSizeOne:
      return LangText("SubgroupSizeOneUseIMR");
    case F::TooFewSubgroups:
      return LangText("TooFewSubgroups");
    case F::TooFewIndividuals:
      return LangText("TooFewIndividuals");
    case F::AllValuesEqual:
      return LangText("AllValuesEqual");
    case F::SubgroupIdBlank:
      return LangText("SubgroupIdBlank");
    case F::SubgroupIdLength:
      return LangText("SubgroupIdLength");
    case F::UnequalNotSupported:
      return LangText("UnequalNotSupported");
    case F::LockRangeOutside:
      return LangText("LockRangeOutside");
    case F::LockTooFewSubgroups:
      return LangText("LockTooFewSubgroups");
    case F::LockSigmaNotPositive:
      return LangText("LockSigmaNotPositive");
    case F::LockLimitsOutOfOrder:
      return LangText("LockLimitsOutOfOrder");
    case F::LockCentreOutside:
      return LangText("LockCentreOutside");
    case F::StageColumn:
      return LangText("StageColumnInvalid");
    case F::StageTooFewSubgroups:
      return LangText("StageNeedsTwoSubgroups");
    case F::StageWithLocked:
      return LangText("StageWithLocked");
    case F::StageKindNotStaged:
      return LangText("StageKindNotStaged");
    case F::StageWithUnequal:
      return LangText("StageWithUnequal");
    case F::TimeWithUnequal:
      return LangText("TimeWithUnequal");
    case F::EwmaLambdaRange:
      return LangText("EwmaLambdaRange");
    case F::EwmaWidthRange:
      return LangText("EwmaWidthRange");
    case F::CusumKRange:
      return LangText("CusumKRange");
    case F::CusumHRange:
      return LangText("CusumHRange");
    case F::ConfidenceLevelRange:
      return LangText("ConfidenceLevelRange");
    case F::ProcessSigmaRange:
      return LangText("ProcessSigmaRange");
    case F::SpecLimitsOrder:
      return LangText("SpecLimitsOrder");
    case F::OptionRange:
      return LangText("OptionRange");
    case F::ProbabilityModel:
      return LangText("ProbModelNotDrawn");
    case F::ProbabilityTooFew:
      return LangText("ProbTooFewValues");
    case F::ProbabilityNotPositive:
      return LangText("ProbNotPositive");
    case F::T2Variables:
      return LangText("T2Variables");
    case F::T2TooFew:
      return LangText("T2TooFew");
    case F::T2Singular:
      return LangText("T2Singular");
    case F::GenVarSubgroupSize:
      return LangText("GenVarSubgroupSize");
    case F::NoCounts:
      return LangText("NoCounts");
    case F::QtyCountMismatch:
      return LangText("QtyCountMismatch");
    case F::NoQuantities:
      return LangText("NoQuantities");
    case F::RejectQtyTooBig:
      return LangText("RejectQtyTooBig");
    case F::NoInspectedUnits:
      return LangText("NoInspectedQty");
    case F::NoSigmaZ:
      return LangText("LaneyNoSigmaZ");
    case F::EventTimesOutOfOrder:
      return LangText("EventTimesOutOfOrder");
    case F::NegativeGap:
      return LangText("NegativeGap");
    case F::RareEventFit:
      return LangText("RareEventFit");
    case F::ShortRunNoParts:
      return LangText("ShortRunNoParts");
    case F::ShortRunBlankPart:
      return LangText("ShortRunBlankPart");
    case F::ShortRunNoTarget:
      return LangText("ShortRunNoTarget");
    case F::ShortRunTargetDiffers:
      return LangText("ShortRunTargetDiffers");
    case F::ShortRunNoSigma:
      return LangText("ShortRunNoSigma");
    case F::FixedLimitsOptions:
      return LangText("FixedLimitsOptions");
    case F::NegativeValue:
    case F::InvalidSampleSize:
    case F::InvalidValue:
    case F::StudyInvalidData:
      return LangText("InvalidData");
    case F::LabelsFrequenciesDiffer:
      return LangText("LabelsFrequenciesDiffer");
    case F::NegativeFrequency:
      return LangText("MustBeZeroAndU");
    case F::AllFrequenciesZero:
      return LangText("AllFrequenciesZero");
    case F::NoValues:
      return LangText("NoValuesToChart");
    case F::YShorterThanX:
      return LangText("YShorterThanX");
    case F::InvalidRingDistance:
      return LangText("InvalidRingDistance");
    case F::LinearityTooFewPoints:
      return LangText("LBTooFewPoints");
    case F::LinearityUnbalanced:
      return LangText("DataNotEnough");
    case F::LinearityReferencesEqual:
      return LangText("LBReferencesEqual");
    case F::LinearityBadAlpha:
      return LangText("LBBadAlpha");
    case F::Type1TooFewReadings:
      return LangText("Type1TooFewReadings");
    case F::Type1NoTolerance:
      return LangText("Type1NoTolerance");
    case F::Type1NoReference:
      return LangText("Type1NoReference");
    case F::Type1BadSettings:
      return LangText("Type1BadSettings");
    case F::AgreementIncomplete:
      return LangText("AgreementIncomplete");
    case F::Type3OneAppraiser:
      return LangText("Type3OneAppraiser");
    case F::Type3TooFewParts:
      return LangText("GRRAnovaTooFewParts");
    case F::Type3OneReading:
      return LangText("GRRAnovaOneReading");
  }
  // Reached only for a value outside the named cases, which gets the same empty text as None.
  return QString();
}

QString FailureText(AnalysisFailure failure, const QString &detail) {
  // The detail wins whenever it is non-empty; an empty detail falls back to the general text.
  return detail.isEmpty() ? FailureText(failure) : detail;
}

QString FailureText(AnalysisFailure failure, const FailureFigures &figures) {
  using F = AnalysisFailure;
  // The base text comes first. Only UnknownKind, SubgroupIdBlank and the two too-little-data
  // failures add figures; every other failure returns it unchanged.
  const QString text = FailureText(failure);
  switch (failure) {
    case F::UnknownKind:
      // A blank key leaves the text alone; otherwise the key follows in quotes, so a key XQ is
      // appended as "XQ".
      return figures.key.isEmpty() ? text : QStringLiteral("%1 \"%2\"").arg(text, figures.key);
    case F::SubgroupIdBlank:
      // The row fills the lowest-numbered placeholder of the language text; it stays -1 when the
      // caller did not set it.
      return text.arg(figures.row);
    // The first case is that no subgroup formed because the readings are too few for even one. The
    // figure asked for is at least 2, so n = 1 asks for 2 readings and n = 5 asks for 5.
    case F::TooFewSubgroups:
    case F::TooFewIndividuals:
      // Say which: too few readings in the column, or blanks that spoil every subgroup.
      if (figures.formed == 0 && figures.subgroupSize >= 1)
        return text + QLatin1Char(' ') + LangText("TooFewReadings").arg(std::max(2, figures.subgroupSize));
      // The subgroups were cut by ID but none was kept, because each held a single reading; 4
      // formed puts 4 in the text.
      if (figures.formed > 0 && figures.kept == 0 && figures.byIds)
        return text + QLatin1Char(' ') + LangText("EverySubgroupOneReading").arg(figures.formed);
      // The subgroups were cut by size but none was kept, because each has a blank; 4 subgroups of
      // 5 fill the two placeholders with 4 and 5.
      if (figures.formed > 0 && figures.kept == 0)
        return text + QLatin1Char(' ') +
               LangText("EverySubgroupHasBlank").arg(figures.formed).arg(figures.subgroupSize);
      // Some subgroups were kept, or none formed and no subgroup size of 1 or more was given, so
      // the bare text is used.
      return text;
    default:
      return text;
  }
}

// Each linearity reason has its own AnalysisFailure; a value outside the named ones becomes
// StudyInvalidData.
AnalysisFailure FailureOf(LinearityResult::Failure failure) {
  using L = LinearityResult::Failure;
  switch (failure) {
    case L::None:
      return AnalysisFailure::None;
    case L::TooFewPoints:
      return AnalysisFailure::LinearityTooFewPoints;
    case L::Unbalanced:
      return AnalysisFailure::LinearityUnbalanced;
    case L::NoSpreadInReferences:
      return AnalysisFailure::LinearityReferencesEqual;
    case L::BadAlpha:
      return AnalysisFailure::LinearityBadAlpha;
  }
  return AnalysisFailure::StudyInvalidData;
}

// BadSettings breaks out so that it shares the final return with any unnamed value, and both give
// Type1BadSettings.
AnalysisFailure FailureOf(Type1Failure failure) {
  switch (failure) {
    case Type1Failure::None:
      return AnalysisFailure::None;
    case Type1Failure::TooFewReadings:
      return AnalysisFailure::Type1TooFewReadings;
    case Type1Failure::NoTolerance:
      return AnalysisFailure::Type1NoTolerance;
    case Type1Failure::NoReference:
      return AnalysisFailure::Type1NoReference;
    case Type1Failure::BadSettings:
      break;
  }
  return AnalysisFailure::Type1BadSettings;
}
