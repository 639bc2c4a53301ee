#include "analysis/pointnotes.h"

#include <QColor>
#include <algorithm>

#include "analysis/analysispage.h"
#include "analysis/tchartv.h"
#include "app/language.h"
#include "charts/chartpanel.h"
#include "charts/chartseries.h"
#include "charts/tchartpage.h"

namespace {
QString NoteAt(const std::vector<QString> &notes, int i) {
  return i >= 0 && std::size_t(i) < notes.size() ? notes[std::size_t(i)] : QString();
}
}  // namespace

std::vector<QString> SubgroupNotes(const std::vector<QString> &readingNotes, int subgroupSize,
                                   int subgroups) {
  const std::size_t n = std::size_t(std::max(1, subgroupSize)), k = std::size_t(std::max(0, subgroups));
  if (std::none_of(readingNotes.begin(), readingNotes.end(), [](const QString &t) { return !t.isEmpty(); }))
    return {};
  std::vector<QString> out(k);
  for (std::size_t i = 0; i < k; ++i) {
    QStringList parts;
    for (std::size_t row = i * n; row < (i + 1) * n && row < readingNotes.size(); ++row)
      if (!readingNotes[row].isEmpty()) parts << readingNotes[row];
    out[i] = parts.join(QStringLiteral("; "));
  }
  return out;
}

void DrawPointNotes(TChartPage &page, const TChartV &chart, const std::vector<QString> &notes) {
  // A dotted line through the plot at each noted point, which stays visible; the newest notes are
  // written at the top of their lines, so that a long history of them does not cover the chart.
  constexpr int kWritten = 20;
  const int panel = chart.upperPanel();
  if (panel < 0 || notes.empty()) return;
  QVector<int> at;
  for (int i = 0; i < chart.subgroupCount(); ++i)
    if (!NoteAt(notes, i).isEmpty()) at << i;
  if (at.isEmpty()) return;
  const QColor mark(230, 81, 0);
  const ChartAxis &y = page.panel(panel)->yAxis();
  const double middle = (chart.subgroupCount() - 1) / 2.0;
  for (int j = 0; j < at.size(); ++j) {
    const int i = at[j];
    page.addVerticalLine(panel, i, y.minimum, y.maximum, QString(), CosmeticPen(mark, Qt::DotLine))
        ->setTrackable(false);
    if (j < at.size() - kWritten) continue;
    // Written away from the nearer edge of the plot.
    const bool left = i > middle;
    page.addText(ChartAnchor::at(panel, i, y.maximum, Qt::AlignTop | (left ? Qt::AlignRight : Qt::AlignLeft),
                                 QPointF(left ? -4 : 4, 2 + 14 * (j % 3))),
                 NoteAt(notes, i), mark, page.textFont());
  }
}

QVector<QStringList> WithNotesColumn(QVector<QStringList> table, const std::vector<QString> &notes) {
  if (table.isEmpty() || notes.empty()) return table;
  table[0] << LangText(QStringLiteral("PointNote"));
  for (int r = 1; r < table.size(); ++r) table[r] << NoteAt(notes, r - 1);
  return table;
}

QString ReadoutWithNote(const QString &readout, const std::vector<QString> &notes, int index) {
  const QString note = NoteAt(notes, index);
  return note.isEmpty() || readout.isEmpty() ? readout : readout + QStringLiteral("  ") + note;
}
