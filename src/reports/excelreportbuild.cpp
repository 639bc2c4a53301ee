#include "reports/excelreportbuild.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/appsettings.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/startup.h"
#include "app/texts.h"
#include "reports/excelreporttemplate.h"
#include "reports/xlsxformfill.h"
#include "workbook/sheet.h"

QString ExcelReportFolder() {
  const QString set = AppSetting(QStringLiteral("ExcelReportDir")).trimmed();
  // "C:\ExcelReports" (the old default) names a drive of another system: here it would become a
  // folder of that name under whatever folder the program runs in.
  static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:([\\\\/]|$)"));
  if (!set.isEmpty() && !drive.match(set).hasMatch()) return set;
  QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (docs.isEmpty()) docs = QDir::homePath();
  return QDir(docs).filePath(QString::fromLatin1(kProductName) + QStringLiteral("/Excel Reports"));
}

ExcelReportOutput ExcelReportOutputFromSettings() {
  ExcelReportOutput o;
  o.autoSave = AppSettingIs(QStringLiteral("AutoSaveExcelReport"), QStringLiteral("Y"));
  o.dir = ExcelReportFolder();
  o.pattern = AppSetting(QStringLiteral("ExcelReportFileName"));
  return o;
}

QString UsableTemplatePath(const QString &templatePath) {
  const QFileInfo fi(templatePath);
  if (fi.suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) != 0) return templatePath;
  const QString converted = fi.absolutePath() + '/' + fi.completeBaseName() + QStringLiteral(".xlsx");
  if (QFileInfo(converted).isFile() && QFileInfo(converted).lastModified() >= fi.lastModified())
    return converted;
  const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  if (office.isEmpty()) return QString();
  // The suite writes into a folder of its own; the result then replaces an older conversion.
  QTemporaryDir out;
  QTemporaryDir profile;
  QProcess p;
  p.start(office, {QStringLiteral("-env:UserInstallation=file://") + profile.path(),
                   QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xlsx"),
                   QStringLiteral("--outdir"), out.path(), fi.absoluteFilePath()});
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
    return QString();
  }
  const QString made = out.filePath(fi.completeBaseName() + QStringLiteral(".xlsx"));
  if (!QFileInfo(made).isFile()) return QString();
  QFile::remove(converted);
  return QFile::copy(made, converted) ? converted : QString();
}

QString BuildExcelReport(const Sheet &sheet, const QString &templateText, const ExcelReportOutput &output,
                         int *pageCount) {
  BusyScope busy(LangText("BuildingReportNow"));
  const ExcelTemplateSettings t = ParseExcelTemplate(templateText);
  const QString stored = ResolveExcelTemplate(t.templateFile);
  if (stored.isEmpty() || !QFileInfo(stored).isFile()) {
    ShowInfo(
        LangText("FileIsLost").replace(QStringLiteral("%1"), stored.isEmpty() ? t.templateFile : stored));
    return QString();
  }
  const QString form = UsableTemplatePath(stored);
  if (form.isEmpty()) {
    ShowInfo(LangText("XlsTemplateNeedsConversion").replace(QStringLiteral("%1"), stored));
    return QString();
  }
  // The form has rows of items with target and limits above the readings: other sheets would
  // put readings where the limits go.
  if (!sheet.isMultiTitle()) {
    ShowInfo(LangText("ExcelReportNeedsItemSheet").replace(QStringLiteral("%1"), sheet.caption()));
    return QString();
  }
  const ReportPages pages = BuildReportPages(sheet, t);
  switch (pages.status) {
    case ReportPages::Status::Ok:
      break;
    case ReportPages::Status::NoData:
      ShowInfo(LangText("NoData"));
      return QString();
    case ReportPages::Status::TooManyPages:
      ShowInfo(LangText("ExcelReportTooManyPages")
                   .replace(QStringLiteral("%1"), QString::number(pages.wanted))
                   .replace(QStringLiteral("%2"), QString::number(MaxReportPages)));
      return QString();
    case ReportPages::Status::TooManyPlaces:
      ShowInfo(LangText("ExcelReportTooManyPlaces")
                   .replace(QStringLiteral("%1"), QString::number(pages.wanted))
                   .replace(QStringLiteral("%2"), QString::number(MaxReportPlaces)));
      return QString();
    case ReportPages::Status::NothingPlaced:
      ShowInfo(LangText("ExcelReportNothingPlaced"));
      return QString();
  }
  const QString rawName = sheet.addString().isEmpty() ? QStringLiteral("TempData") : sheet.addString();
  QString path = output.path;
  QString dir = output.dir, pattern = output.pattern;
  if (path.isEmpty() && !output.autoSave) {
    // Shown, not kept: a file of its own in the temporary folder.
    dir = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation)).filePath("VarometReports");
    pattern = QStringLiteral("%s_Report_%d_%n.xlsx");
  }
  if (path.isEmpty()) {
    if (!QDir().mkpath(dir)) {
      ShowInfo(LangText("FolderCannotBeMade").replace(QStringLiteral("%1"), dir));
      return QString();
    }
    path = MakeReportFileName(rawName, t.templateFile, dir, pattern);
    if (path.isEmpty()) {
      ShowInfo(LangText("ExcelReportNoFreeName").replace(QStringLiteral("%1"), dir));
      return QString();
    }
  } else if (!QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
    ShowInfo(LangText("FolderCannotBeMade").replace(QStringLiteral("%1"), QFileInfo(path).absolutePath()));
    return QString();
  }
  QString error;
  if (!FillXlsxForm(form, pages.pages, path, &error)) {
    ShowInfo(LangText("FileOpFailed") + '\n' + error);
    return QString();
  }
  if (pageCount) *pageCount = int(pages.pages.size());
  return path;
}
