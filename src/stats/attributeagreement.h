#pragma once
#include <vector>

#include "app/missingvalue.h"

// Attribute agreement: appraisers rate parts several times into categories (0 .. categories - 1),
// optionally against a known standard per part. ratings[appraiser][part][trial].
using AgreementData = std::vector<std::vector<std::vector<int>>>;

// Matched of inspected, as a percentage with its exact (Clopper-Pearson) 95 % interval.
struct AgreementShare {
  int matched = 0, inspected = 0;
  double percent = MissingValue, lower = MissingValue, upper = MissingValue;
  double kappa = MissingValue;          // Fleiss' kappa of the ratings the share is about
  std::vector<double> kappaByCategory;  // the same kappa of each category against all others
};

struct AgreementResult {
  bool ok = false;
  bool hasStandard = false;
  std::vector<AgreementShare> withinAppraiser;  // all trials of the appraiser agree (needs 2+ trials)
  // All trials of the appraiser equal the standard. Its kappas are those of each trial paired with
  // the standard as two raters, averaged over the trials.
  std::vector<AgreementShare> vsStandard;
  std::vector<double> cohenVsStandard;  // Cohen's kappa of each appraiser's ratings against the standard
  AgreementShare betweenAppraisers;     // every rating of a part agrees
  AgreementShare allVsStandard;         // every rating of a part equals its standard (kappas
                                        // averaged over every appraiser's trials)
};

// Exact binomial interval of x successes in n at the given confidence; MissingValue for n < 1.
void ClopperPearson(int x, int n, double confidence, double &lower, double &upper);
// Fleiss' kappa from counts[subject][category] with the same number of ratings per subject (>= 2).
double FleissKappa(const std::vector<std::vector<int>> &counts);
// Fleiss' kappa of each category against the rest (MissingValue for a category nobody used, or
// everybody used for everything).
std::vector<double> FleissKappaByCategory(const std::vector<std::vector<int>> &counts);
// Cohen's kappa of two raters' paired ratings.
double CohenKappa(const std::vector<int> &a, const std::vector<int> &b, int categories);

// False (ok) when the data are empty or unbalanced, a rating or standard is outside the categories.
AgreementResult ComputeAgreement(const AgreementData &ratings, const std::vector<int> &standard,
                                 int categories);
