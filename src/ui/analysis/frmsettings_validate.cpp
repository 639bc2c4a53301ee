// Validation of the analysis settings before the chart windows open: the first failing check
// names its cell, shows its message and keeps the dialog open with every entry intact.
#include <QRadioButton>
#include <QTableWidget>
#include <vector>

#include "analysis/analysiskind.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "stats/hotelling.h"
#include "ui/analysis/frmsettings.h"
#include "workbook/columnreaders.h"
#include "workbook/sheet.h"

namespace {
bool IsWholeNumberText(const QString &s) { return IsNumericText(s) && !s.contains('.'); }
constexpr int kMaxSubgroupSize = 25;
constexpr int kMaxMultivariateSubgroup = 10000;  // as the command line's --n
}  // namespace

// Selects the failing cell first, so the message box appears with the cell already marked, and
// then gives focus back to the grid so that the user can correct the entry at once.
void TfrmSettings::failAt(int row, int col, const QString &key) {
  selectCell(row, col);
  ShowInfo(LangText(key));
  asgSelectedColumns->setFocus();
}

// Runs the checks in a fixed order and returns false at the first failure, after failAt has marked
// the cell and shown its message. Capability kinds (CpkChart, Sixpack) return the result of
// ValidateSpecification directly, so the Pareto, attribute and arrow-target checks below never run
// for them. Items occupy grid rows 2 to lastItemRow().
bool TfrmSettings::ValidateItems() {
  const KindFacts &facts = KindFactsOf(Kind);
  const AnalysisFamily family = facts.family;
  // No cell in the reference columns may be blank. This check comes before any parse below, so the
  // later checks only ever see non-empty text.
  for (int r = 2; r <= lastItemRow(); ++r)
    for (int c = 1; c <= ReferenceColumnCount(); ++c)
      if (cellText(r, c).trimmed().isEmpty()) {
        failAt(r, c, QStringLiteral("ItemIsEmpty"));
        return false;
      }
  const bool single = !rowsOrColumnsAreSubgroups();
  if (family == AnalysisFamily::Variables && single) {
    // The control-chart constants go up to subgroups of 25; a run chart only averages.
    const bool constants = !IsKind(Kind, AnalysisKind::RunChart);
    for (int r = 2; r <= lastItemRow(); ++r) {
      const QString text = cellText(r, 2).trimmed();
      // Whole numbers only: text such as "3.0" fails here with InvalidData, before the range check
      // runs.
      if (!IsWholeNumberText(text)) {
        failAt(r, 2, QStringLiteral("InvalidData"));
        return false;
      }
      const int n = TextToIntOrMissing(text);
      // With constants, the size must be between 1 and 25; for example, 30 fails with
      // SubgroupSizeRange. A run chart only needs a size of 1 or more, so it gets the "too small"
      // message instead.
      if (!IsValidInteger(n) || n < 1 || (constants && n > kMaxSubgroupSize)) {
        failAt(r, 2,
               constants ? QStringLiteral("SubgroupSizeRange") : QStringLiteral("SubgroupSizeTooSmall"));
        return false;
      }
      // A size of 1 passes the range check but cannot form a subgroup on a subgroup chart, so this
      // check gets its own message.
      if (n == 1 && IsSubgroupChart(Kind)) {
        failAt(r, 2, QStringLiteral("SubgroupSizeOneUseIMR"));
        return false;
      }
    }
  }
  if (family == AnalysisFamily::Multivariate) {
    // Two or more variables, read in subgroups of the one size in row 2.
    const int variables = itemRowCount();
    // The item rows are the variables, so their count must be between 2 and MaxHotellingVariables.
    // The failure points at the first item's name cell.
    if (variables < 2 || variables > MaxHotellingVariables) {
      failAt(2, 1, QStringLiteral("T2Variables"));
      return false;
    }
    const QString text = cellText(2, 2).trimmed();
    // Anything other than whole-number text becomes MissingInt, so it fails the validity check
    // below.
    const int n = IsWholeNumberText(text) ? TextToIntOrMissing(text) : MissingInt;
    if (!IsValidInteger(n) || n < 1 || n > kMaxMultivariateSubgroup) {
      failAt(2, 2, QStringLiteral("T2SubgroupSize"));
      return false;
    }
  }
  if (IsKind(Kind, AnalysisKind::CpkChart) || IsKind(Kind, AnalysisKind::Sixpack))
    return ValidateSpecification();
  if (family == AnalysisFamily::Pareto) {
    for (int r = 2; r <= lastItemRow(); ++r)
      if (!IsNumericText(cellText(r, 3).trimmed())) {
        failAt(r, 3, QStringLiteral("InvalidData"));
        return false;
      }
  }
  if (family == AnalysisFamily::Attribute) {
    for (int r = 2; r <= lastItemRow(); ++r)
      if (!ValidateAttributeRow(r)) return false;
  }
  if (family == AnalysisFamily::ArrowTarget) {
    const bool merged = rbMergeCharts->isChecked();
    // When charts are merged, only row 2, column 3 is checked. Otherwise every item row is checked
    // in columns 3 to 5.
    for (int r = 2; r <= (merged ? 2 : lastItemRow()); ++r)
      for (int c = 3; c <= (merged ? 3 : 5); ++c)
        if (!IsNumericText(cellText(r, c).trimmed())) {
          failAt(r, c, QStringLiteral("InvalidData"));
          return false;
        }
  }
  return true;
}

bool TfrmSettings::ValidateSpecification() {
  // The last three grid columns hold the target, the upper limit and the lower limit, in that
  // order.
  const int last = asgSelectedColumns->columnCount() - 1;
  const int tc = last - 2, uc = last - 1, lc = last;
  // When rows or columns are subgroups, one specification in row 2 serves all, so only that row is
  // checked.
  const int lastRow = rowsOrColumnsAreSubgroups() ? 2 : lastItemRow();
  for (int r = 2; r <= lastRow; ++r) {
    const QString ts = cellText(r, tc).trimmed(), us = cellText(r, uc).trimmed(),
                  ls = cellText(r, lc).trimmed();
    for (const auto &[text, col] : {std::pair{ts, tc}, std::pair{us, uc}, std::pair{ls, lc}}) {
      // Blank cells pass here. Whether a blank is allowed is decided after the loop.
      if (text.isEmpty()) continue;
      if (!IsNumericText(text)) {
        failAt(r, col, QStringLiteral("InvalidData"));
        return false;
      }
      // In tolerance mode, the two limit cells must not be negative; the target may be.
      if (m_byTolerance && col != tc && text.contains('-')) {
        failAt(r, col, QStringLiteral("CannotBeNegative"));
        return false;
      }
    }
    if (m_byTolerance && ts.isEmpty()) {
      failAt(r, tc, QStringLiteral("CannotBeEmpty"));
      return false;
    }
    if (us.isEmpty() && ls.isEmpty()) {
      failAt(r, uc, QStringLiteral("USLLSLEmpty"));
      return false;
    }
    // The order checks below only apply to absolute limits, so tolerance mode skips them.
    if (m_byTolerance) continue;
    const bool ht = !ts.isEmpty(), hu = !us.isEmpty(), hl = !ls.isEmpty();
    const double t = TextToFloatOrMissing(ts), u = TextToFloatOrMissing(us), l = TextToFloatOrMissing(ls);
    // With all three values given, any disorder is caught here. For example, T=5, U=10, L=12 gives
    // l>t and fails at the target cell. The pairwise checks below therefore only catch cases where
    // one value is blank.
    if (ht && hu && hl && (l > t || t > u)) {
      failAt(r, tc, QStringLiteral("LSLTargetUSL"));
      return false;
    }
    if (hu && hl && l > u) {
      failAt(r, uc, QStringLiteral("LSLUSL"));
      return false;
    }
    if (ht && hu && t > u) {
      failAt(r, tc, QStringLiteral("TargetUSL"));
      return false;
    }
    if (ht && hl && l > t) {
      failAt(r, tc, QStringLiteral("LSLTarget"));
      return false;
    }
  }
  return true;
}

bool TfrmSettings::ValidateAttributeRow(int r) {
  // Without a sheet the row fails, and no message is shown here.
  if (!m_sheet) return false;
  std::vector<int> counts;
  // By row, as the chart pairs them: a blank on either side leaves that sample out.
  if (!ReadColumnIntegersByRow(*m_sheet, cellSheetCol(r, 1), QStringLiteral("0+"), counts)) {
    // A failed read only selects the cell; no message is shown here.
    selectCell(r, 1);
    return false;
  }
  if (KindFactsOf(Kind).referenceColumns == 2) {
    std::vector<int> quantities;
    if (!ReadColumnIntegersByRow(*m_sheet, cellSheetCol(r, 2), QStringLiteral("+"), quantities)) {
      selectCell(r, 2);
      return false;
    }
    // For these kinds the values are compared by index, up to the shorter list. A pair with a
    // missing side is skipped, so a count is only checked against the quantity of the same sample.
    if (IsKind(Kind, AnalysisKind::P) || IsKind(Kind, AnalysisKind::LaneyP) ||
        IsKind(Kind, AnalysisKind::BinomialCapability))
      for (size_t i = 0; i < counts.size() && i < quantities.size(); ++i)
        if (counts[i] != MissingInt && quantities[i] != MissingInt && counts[i] > quantities[i]) {
          failAt(r, 1, QStringLiteral("RejectQtyTooBig"));
          return false;
        }
    return true;
  }
  const QString typed = cellText(r, 2).trimmed();
  // A C kind accepts a blank quantity, and then the counts are not compared with anything.
  if (IsKind(Kind, AnalysisKind::C) && typed.isEmpty()) return true;
  if (!IsIntegerText(typed) || !IsValidInteger(TextToIntOrMissing(typed))) {
    failAt(r, 2, QStringLiteral("InvalidData"));
    return false;
  }
  const int quantity = TextToIntOrMissing(typed);
  // A single typed quantity applies to every count read from the column.
  for (int c : counts)
    if (c > quantity) {
      failAt(r, 1, QStringLiteral("RejectQtyTooBig"));
      return false;
    }
  return true;
}
