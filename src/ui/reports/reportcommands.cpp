#include "ui/reports/reportcommands.h"

#include <QMdiSubWindow>
#include <QPushButton>

#include "analysis/analysiskind.h"
#include "analysis/grrreport.h"
#include "app/language.h"
#include "app/messages.h"
#include "charts/chartreport.h"
#include "charts/tchartpage.h"
#include "ui/charts/frmcharts.h"
#include "ui/data/frmdata.h"
#include "ui/main/frmmain.h"
#include "ui/reports/frmreport.h"
#include "ui/reports/frmreportoptions.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"

namespace {
TfrmReport *Finish(TfrmReport *report, bool show) {
  if (show) {
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->refresh();
    report->showMaximized();
    report->exec();
  } else {
    report->refresh();
  }
  return report;
}
}  // namespace

ReportTable ChartResultTable(TfrmCharts *w) {
  const std::unique_ptr<ResultView> view = w->resultView();
  if (!view) return ReportTable();
  return w->amendTable ? w->amendTable(view->resultTable()) : view->resultTable();
}

QVector<QStringList> ChartResultWorkings(TfrmCharts *w) {
  const std::unique_ptr<ResultView> view = w->resultView();
  return view ? view->tableExplain() : QVector<QStringList>();
}

TfrmReport *ShowChartReport(TfrmCharts *w, bool show, bool workings) {
  QWidget *parent = w->window();
  if (w->analysis() && w->analysis()->hasOwnReport()) {
    auto *report = new TfrmReport(parent);
    {
      BusyScope busy(LangText("BuildingReportNow"));
      w->analysis()->writeOwnReport(report->sheet);
    }
    return Finish(report, show);
  }
  ChartReportOptions options;
  options.title = w->page()->title();
  options.workings = workings;
  if (show && !AskReportOptions(false, w->Kind, false, options, parent)) return nullptr;
  auto *report = new TfrmReport(parent);
  {
    BusyScope busy(LangText("BuildingReportNow"));
    ReportTable table = ChartResultTable(w);
    if (options.workings) table = AddWorkingsColumn(table, ChartResultWorkings(w), LangText("ExplainHow"));
    TChartPage &page = *w->page();
    LayoutChartReport(report->sheet, options, ChartPicture(page), ChartVector(page), 1, 1, table);
  }
  return Finish(report, show);
}

ReportTable SheetCellTable(const Sheet &s) {
  ReportTable t;
  const int cols = s.usedColCount(), rows = s.usedRowCount();
  t.reserve(cols);
  for (int c = 0; c < cols; ++c) {
    QStringList column;
    column.reserve(rows);
    for (int r = 0; r < rows; ++r) column << s.text(c, r);
    t << column;
  }
  return t;
}

void RegisterReportCommands(TfrmMain &main) {
  TfrmMain *window = &main;
  main.setActionHandler(QStringLiteral("actGeneralReport"), [window] {
    Sheet *s = window->activeSheet();
    if (!s || s->usedColCount() == 0 || (!s->isStudySheet() && window->HasNoDataColumns())) {
      ShowInfo(LangText("NoData"));
      return;
    }
    if (s->dataFormat() == SheetKinds::MSAForm) {
      auto *report = new TfrmReport(window);
      {
        BusyScope busy(LangText("BuildingReportNow"));
        BuildGRRSheetReport(report->sheet, *s, s->caption());
      }
      Finish(report, true);
      return;
    }
    ChartReportOptions options;
    options.title = s->caption();
    if (!AskReportOptions(true, -1, s->isMultiTitle(), options, window)) return;
    options.mode = 2;
    auto *report = new TfrmReport(window);
    {
      BusyScope busy(LangText("BuildingReportNow"));
      LayoutChartReport(report->sheet, options, QImage(), QPicture(), s->frozenColCount(),
                        s->frozenRowCount(), SheetCellTable(*s));
    }
    Finish(report, true);
  });
}
