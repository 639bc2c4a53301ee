#pragma once
#include "analysis/builders.h"
#include "compute/arrowtargetresult.h"
#include "compute/correlationresult.h"
#include "compute/graphresult.h"
#include "compute/paretoresult.h"

class TArrowTarget;
class TChartG;
class TChartN;
class TCorrelation;
class TPareto;

// The request of item `row` of the settings dialog (the merged arrow target: of every row, centre
// and ring distance of row 2), with its columns read by row (the value and text graphs: blank
// cells skipped). False when a column cannot be read; the reader has shown its message.
bool ParetoRequestFromItem(const AnalysisItems &items, int row, ParetoRequest &request);
bool CorrelationRequestFromItem(const AnalysisItems &items, int row, CorrelationRequest &request);
bool ValueGraphRequestFromItem(const AnalysisItems &items, int row, ValueGraphRequest &request);
bool TextGraphRequestFromItem(const AnalysisItems &items, int row, TextGraphRequest &request);
bool ArrowTargetRequestFromItem(const AnalysisItems &items, int row, ArrowTargetRequest &request);
bool ArrowTargetRequestFromItems(const AnalysisItems &items, ArrowTargetRequest &request);

// Builders of the Pareto, correlation, basic-graph and arrow-target kinds: read an item row (or
// all of them), hand the values to the analysis object and draw. A reader that refuses a cell
// has shown its message; an analysis that refuses its data shows why (AnalysisFailed below).
// Either way the window keeps its title and an empty chart.
BuildResult BuildParetoItem(const AnalysisItems &items, int row, TPareto &chart, TChartPage *page);
BuildResult BuildCorrelationItem(const AnalysisItems &items, int row, TCorrelation &chart, TChartPage *page);
// Kinds 15-17: "Point", "Line", "Area".
BuildResult BuildValueGraphItem(const AnalysisItems &items, int row, TChartN &chart, TChartPage *page);
// Kinds 18-19: "Bar", "Pie".
BuildResult BuildTextGraphItem(const AnalysisItems &items, int row, TChartG &chart, TChartPage *page);
BuildResult BuildArrowTargetItem(const AnalysisItems &items, int row, TArrowTarget &chart, TChartPage *page);
// Every item row into one chart, item i in series colour i; centre and ring distance of row 2.
BuildResult BuildArrowTargetMerged(const AnalysisItems &items, TArrowTarget &chart, TChartPage *page);
