#pragma once
#include <vector>

#include "stats/attributeagreement.h"

// Published measurement-system studies with their printed results, shared by the statistics and
// the study-window tests.

// A type-1 example: 50 readings of a reference part of -4.0 um, tolerance 15 um, resolution 0.1 um
// (the Type1.csv example of the jaspQualityControl test suite, with the results it publishes for it:
// mean -3.946, s 0.420015, bias 0.054, Cg 1.19, Cgk 1.15, %Var(repeatability) 16.8,
// %Var(repeatability and bias) 17.43, t 0.909106 with 49 df, p 0.367744). Recomputed
// independently from the readings: Cg 1.190435, Cgk 1.147579.
inline const std::vector<double> PublishedType1 = {
    -4,   -4.1, -4.1, -4.1, -4.1, -3.9, -3.9, -3.9, -4.1, -4.2, -3.9, -4.2, -4,   -3.8, -3.9, -3.9, -3.9,
    -3.9, -4.6, -4.3, -3.9, -3.7, -3.7, -3.9, -4,   -5,   -3.9, -3.8, -3.7, -3.8, -3.7, -3.8, -3.6, -3.5,
    -3.6, -3.6, -3.4, -5.1, -3.5, -4,   -4.5, -3.5, -5.1, -5,   -3.5, -3.5, -3.5, -3.6, -3.6, -3.5};

// A published pass/fail study: black spots on the bore of plain-bearing inner rings, 15 parts,
// appraisers EG, BL and MH, three trials each, with the expert's standard (the AAARow.csv example
// of the jaspQualityControl test suite; 1 = Yes). Its published results: within appraiser 14, 14
// and 12 of 15; against the standard 12, 11 and 9; between appraisers 9 (60 %, 95 % CI 32.287 -
// 83.664); all against the standard 7 (46.67 %, 21.267 - 73.414); Cohen's kappa against the
// standard 0.612903, 0.492308, 0.264151; Fleiss' kappa within 0.905462, 0.91, 0.543919, against
// the standard 0.612919, 0.486089, 0.220152, between appraisers 0.641667, all against the
// standard 0.439720. Every figure was recomputed independently from the ratings.
inline const std::vector<int> BearingStandard = {1, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 1, 1};
inline const AgreementData BearingRatings = {{{1, 1, 1},
                                              {0, 0, 0},
                                              {1, 1, 1},
                                              {1, 0, 0},
                                              {1, 1, 1},
                                              {1, 1, 1},
                                              {1, 1, 1},
                                              {0, 0, 0},
                                              {0, 0, 0},
                                              {1, 1, 1},
                                              {0, 0, 0},
                                              {1, 1, 1},
                                              {1, 1, 1},
                                              {0, 0, 0},
                                              {1, 1, 1}},
                                             {{1, 1, 1},
                                              {0, 0, 0},
                                              {1, 1, 1},
                                              {1, 0, 0},
                                              {1, 1, 1},
                                              {1, 1, 1},
                                              {0, 0, 0},
                                              {0, 0, 0},
                                              {0, 0, 0},
                                              {1, 1, 1},
                                              {0, 0, 0},
                                              {1, 1, 1},
                                              {1, 1, 1},
                                              {0, 0, 0},
                                              {1, 1, 1}},
                                             {{1, 1, 1},
                                              {1, 1, 1},
                                              {1, 1, 1},
                                              {1, 1, 1},
                                              {1, 1, 1},
                                              {1, 1, 1},
                                              {1, 1, 1},
                                              {0, 0, 1},
                                              {1, 0, 0},
                                              {1, 1, 1},
                                              {1, 0, 1},
                                              {1, 1, 1},
                                              {1, 1, 1},
                                              {0, 0, 0},
                                              {1, 1, 1}}};
