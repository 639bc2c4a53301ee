#include "ui/reports/excelreportcommands.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

#include "acquisition/importrule.h"
#include "acquisition/importrulelayout.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/runstate.h"
#include "reports/excelreportbuild.h"
#include "reports/excelreporttemplate.h"
#include "ui/acquisition/importcommands.h"
#include "ui/main/frmmain.h"
#include "ui/reports/frmexcelreporttemplates.h"
#include "workbook/sheet.h"
#include "workbook/workbook.h"
#include "workbook/workbookops.h"

namespace {
ReportOpener &Opener() {
  static ReportOpener opener;
  return opener;
}

void Show(const QString &path) {
  if (path.isEmpty()) return;
  if (Opener())
    Opener()(path);
  else
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void ExportExcelReport(TfrmMain *main, const QString &name) {
  const Sheet *sheet = main->activeSheet();
  if (!sheet || !main->RequireData()) return;
  bool found = false;
  const QString text = ExcelReportTemplateText(Run().settingsFile(), name, &found);
  if (!found) {
    ShowInfo(LangText("FileOpFailed"));
    return;
  }
  Show(BuildExcelReport(*sheet, text, ExcelReportOutputFromSettings()));
}

QString EscapeAmpersands(QString s) { return s.replace('&', QStringLiteral("&&")); }

// A drop-down of stored names, an entry when there is none, and the command that edits them.
void FillMenu(QMenu *menu, const QStringList &names, const char *noneKey, QAction *editor,
              const std::function<void(const QString &)> &run) {
  menu->clear();
  for (const QString &n : names) {
    QAction *a = menu->addAction(EscapeAmpersands(n));
    a->setData(n);
    QObject::connect(a, &QAction::triggered, menu, [run, n] { run(n); });
  }
  if (names.isEmpty()) menu->addAction(LangText(noneKey))->setEnabled(false);
  menu->addSeparator();
  menu->addAction(editor);
}

void AttachMenu(TfrmMain &main, const char *action, const char *menuName, void (*fill)(QMenu *, TfrmMain &)) {
  TfrmMain *w = &main;
  auto *menu = new QMenu(w);
  menu->setObjectName(QString::fromLatin1(menuName));
  QObject::connect(menu, &QMenu::aboutToShow, w, [menu, w, fill] { fill(menu, *w); });
  main.setActionHandler(QString::fromLatin1(action), [] {});
  main.action(QString::fromLatin1(action))->setMenu(menu);
}
}  // namespace

ReportOpener SetReportOpener(ReportOpener opener) {
  ReportOpener old = std::move(Opener());
  Opener() = std::move(opener);
  return old;
}

void FillExcelReportTemplatesMenu(QMenu *menu, TfrmMain &main) {
  TfrmMain *w = &main;
  FillMenu(menu, ExcelReportTemplateNames(Run().settingsFile()), "NoExcelReportTemplates",
           main.action(QStringLiteral("actExcelReportTemplates")),
           [w](const QString &n) { ExportExcelReport(w, n); });
}

void FillDataFileToExcelReportMenu(QMenu *menu, TfrmMain &main) {
  TfrmMain *w = &main;
  FillMenu(menu, DataFileToExcelReportPairs(Run().settingsFile()), "NoExcelReportTemplates",
           main.action(QStringLiteral("actDataFileToExcelReportSetting")),
           [w](const QString &pair) { Show(DataFileToExcelReport(*w, pair)); });
}

QString DataFileToExcelReport(TfrmMain &main, const QString &pair) {
  const int sep = pair.indexOf(QLatin1String(PairSeparator));
  if (sep < 0) return QString();
  const QString ruleName = pair.left(sep), templateName = pair.mid(sep + int(strlen(PairSeparator)));
  bool ruleFound = false, templateFound = false;
  const QString rule = DataFileImportRuleText(Run().settingsFile(), ruleName, &ruleFound);
  const QString form = ExcelReportTemplateText(Run().settingsFile(), templateName, &templateFound);
  if (!ruleFound || !templateFound) {
    ShowInfo(LangText("FileOpFailed"));
    return QString();
  }
  // The data go into a workbook of their own, which never shows.
  Workbook hidden;
  hidden.setPrecision(Run().precision);
  AddSingleTitleSheet(hidden);
  const QStringList files = ChooseImportFiles(RuleFileFilter(rule), true, &main);
  if (files.isEmpty() || !ImportDataFilesByRule(hidden, rule, files)) return QString();
  return BuildExcelReport(*hidden.activeSheet(), form, ExcelReportOutputFromSettings());
}

void RegisterExcelReportCommands(TfrmMain &main) {
  TfrmMain *w = &main;
  main.setActionHandler(QStringLiteral("actExcelReportTemplates"), [w] {
    TfrmExcelReportTemplates dlg(Run().settingsFile(), w);
    dlg.exec();
  });
  main.setActionHandler(QStringLiteral("actDataFileToExcelReportSetting"), [w] {
    TfrmDirectToExcelReportSetting dlg(Run().settingsFile(), w);
    dlg.exec();
  });
  AttachMenu(main, "actExportExcelReport", "apmExportExcelReports", &FillExcelReportTemplatesMenu);
  AttachMenu(main, "actDataFileToExcelReport", "apmDataFileToExcelReport", &FillDataFileToExcelReportMenu);
}
