#include "ui/analysis/dispatch.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>

#include "analysis/analysiskind.h"
#include "analysis/builders_attribute.h"
#include "analysis/builders_other.h"
#include "analysis/tchartv.h"
#include "stats/nonnormalcapability.h"
#include "ui/analysis/frmsettings.h"
#include "ui/charts/frmcharts.h"

namespace {
// Kinds drawn from dialog items (the studies read their own sheet).
bool HasItemBuilder(int k) {
  const AnalysisFamily f = FamilyOf(k);
  return f != AnalysisFamily::None && f != AnalysisFamily::Study;
}
}  // namespace

void ReleaseCtrlF4(QMdiSubWindow *sub) {
  // The frame's system menu binds Ctrl+F4 in every window, which makes the key ambiguous and
  // dead; the main window's own Ctrl+F4 closes the active chart window instead.
  if (QMenu *menu = sub->systemMenu())
    for (QAction *a : menu->actions())
      if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_F4)) a->setShortcut(QKeySequence());
}

TfrmCharts *CreateChartWindow(bool centred, bool singleItem, int kind,
                              std::shared_ptr<const AnalysisItems> items, QMdiArea *mdi) {
  auto *w = new TfrmCharts(centred, singleItem, kind, std::move(items));
  w->setAttribute(Qt::WA_DeleteOnClose);
  if (IsKind(kind, AnalysisKind::CpkChart)) w->openProbabilityPlot = [w] { OpenProbabilityPlotOf(w); };
  if (mdi) {
    QMdiSubWindow *sub = mdi->addSubWindow(w);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    ReleaseCtrlF4(sub);
    sub->resize(820, 600);
    if (centred) {
      const QRect area = mdi->viewport()->rect();
      sub->move(std::max(0, (area.width() - sub->width()) / 2),
                std::max(0, (area.height() - sub->height()) / 2));
    }
    sub->show();
  } else {
    w->resize(820, 600);
    if (centred)
      if (QScreen *s = w->screen()) w->move(s->availableGeometry().center() - w->rect().center());
    w->show();
  }
  return w;
}

bool BuildItemForKind(TfrmCharts *window, int row) {
  if (!HasItemBuilder(window->Kind) || !window->analysis()) return false;
  const BuildResult r = window->analysis()->buildItem(window->items(), row, window->page());
  window->setWindowTitle(r.title);
  return r.drawn;
}

bool BuildMergedForKind(TfrmCharts *window) {
  if (!window->analysis()) return false;
  const BuildResult r = window->analysis()->buildMerged(window->items(), window->page());
  window->setWindowTitle(r.title);
  return r.drawn;
}

void CascadeChartWindow(TfrmCharts *window, int index) {
  auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
  if (!sub || !sub->mdiArea()) return;
  // Each window one title bar lower and to the right of the one before, so every title shows.
  const int step = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub) + 6;
  const QRect area = sub->mdiArea()->viewport()->rect();
  const int rows = std::max(1, (area.height() - sub->height()) / step + 1);
  const int x = (index % rows) * step + (index / rows) * step * 4;
  sub->move(std::min(x, std::max(0, area.width() - 120)), (index % rows) * step);
}

TfrmCharts *OpenProbabilityPlotOf(TfrmCharts *capability) {
  auto items = std::make_shared<AnalysisItems>(capability->items());
  items->kind = int(AnalysisKind::ProbPlot);
  items->options.kind = items->kind;
  // The plot draws the models it can straighten; a transforming model's data are plotted as normal.
  const auto method = CapabilityMethod(items->options.capMethod);
  if (method != CapabilityMethod::Lognormal && method != CapabilityMethod::Weibull)
    items->options.capMethod = int(CapabilityMethod::Normal);
  auto *sub = qobject_cast<QMdiSubWindow *>(capability->parentWidget());
  const bool merged = items->subgroups != AnalysisItems::Subgroups::EachColumn;
  TfrmCharts *w = CreateChartWindow(true, true, items->kind, items, sub ? sub->mdiArea() : nullptr);
  const int row = capability->CurrentRow;  // the item shown
  if (!(merged ? BuildMergedForKind(w) : BuildItemForKind(w, row))) {
    CloseChartWindow(w);
    return nullptr;
  }
  if (merged)
    w->redraw = [w] { BuildMergedForKind(w); };
  else
    w->redraw = [w, row] { BuildItemForKind(w, row); };
  return w;
}

void CloseChartWindow(TfrmCharts *window) {
  if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
    sub->close();
  } else {
    window->close();
  }
}

bool DispatchAnalysis(TfrmSettings &dialog, QList<TfrmCharts *> *opened) {
  const int kind = dialog.Kind;
  if (!HasItemBuilder(kind)) return true;
  auto items = std::make_shared<const AnalysisItems>(dialog.itemsSnapshot());
  QMdiArea *mdi = dialog.mdiArea();
  auto open = [&](bool centred, bool single) { return CreateChartWindow(centred, single, kind, items, mdi); };
  // A window whose analysis drew nothing is closed (the builder said why); false when none drew.
  auto keep = [&](TfrmCharts *w, bool drawn) {
    if (!drawn) {
      CloseChartWindow(w);
      return false;
    }
    if (opened) opened->append(w);
    return true;
  };
  // Subgroups across rows or columns, merged charts and the multivariate charts (every item one
  // variable) are one chart of every item.
  if (items->subgroups != AnalysisItems::Subgroups::EachColumn ||
      (KindFactsOf(kind).mergeCharts && items->mergeCharts) ||
      FamilyOf(kind) == AnalysisFamily::Multivariate) {
    TfrmCharts *w = open(true, true);
    if (!keep(w, BuildMergedForKind(w))) return false;
    w->redraw = [w] { BuildMergedForKind(w); };
    return true;
  }
  if (dialog.rbOneChartEachItem->isChecked()) {
    int placed = 0, drawn = 0;
    for (int row = items->firstRow(); row <= items->lastRow(); ++row) {
      TfrmCharts *w = open(false, true);
      w->CurrentRow = row;
      CascadeChartWindow(w, placed++);
      if (!keep(w, BuildItemForKind(w, row))) continue;
      w->redraw = [w, row] { BuildItemForKind(w, row); };
      ++drawn;
    }
    // Nothing drawn (the builder named the cell): the dialog stays open with its settings.
    return drawn > 0;
  }
  // The window draws its first item when shown and closes itself when that draws nothing.
  TfrmCharts *w = open(true, false);
  if (w->firstItemFailed()) return false;
  keep(w, true);
  return true;
}
