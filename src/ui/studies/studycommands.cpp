#include "ui/studies/studycommands.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "analysis/analysiskind.h"
#include "analysis/msasheets.h"
#include "analysis/studyanalyses.h"
#include "analysis/tmsa.h"
#include "app/language.h"
#include "app/messages.h"
#include "ui/analysis/dispatch.h"
#include "ui/charts/frmcharts.h"
#include "ui/main/frmmain.h"
#include "ui/studies/frmmsa_lbsettings.h"
#include "ui/studies/frmmsasettings.h"
#include "ui/studies/frmstudysettings.h"
#include "ui/studies/frmuncertainty.h"
#include "workbook/sheet.h"
#include "workbook/studyforms.h"
#include "workbook/studyinputs.h"
#include "workbook/workbook.h"

namespace {
TfrmCharts *StudyWindow(int kind, const QString &caption, QMdiArea *mdi) {
  TfrmCharts *w = CreateChartWindow(true, true, kind, nullptr, mdi);
  w->setWindowTitle(caption);
  auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
  // Beside a maximised window the area shows the new one maximised too: sizing it by hand would
  // leave it frameless at part of the area, with the data window showing behind.
  if (sub && sub->isMaximized()) return w;
  QWidget *frame = sub ? static_cast<QWidget *>(sub) : w;
  frame->resize(750, 530);
  if (mdi) {
    const QRect area = mdi->viewport()->rect();
    // Six panels and three tables are unreadable at the minimum size: use most of the area.
    frame->resize((area.size() * 0.92).expandedTo(frame->size()));
    frame->move(std::max(0, (area.width() - frame->width()) / 2),
                std::max(0, (area.height() - frame->height()) / 2));
  }
  return w;
}

// Draws the study in its window, and again on a language switch with titles and labels in the
// new words.
void DrawStudy(TfrmCharts *w, const char *captionKey, const QString &drawKey) {
  w->redraw = [w, captionKey, drawKey] {
    if (!w->analysis()) return;
    w->setWindowTitle(LangText(captionKey));
    w->analysis()->drawKey(w->page(), drawKey, w->windowTitle());
  };
  w->redraw();
}
}  // namespace

TfrmCharts *RunGRRStudy(const Sheet &sheet, QMdiArea *mdi) {
  TMSA probe;
  QString where;
  if (!ReadGRRSheet(sheet, probe, where)) {
    ShowInfo(where);
    return nullptr;
  }
  if (!probe.result().ok) {
    ShowInfo(LangText("GRRTooLarge"));
    return nullptr;
  }
  TfrmCharts *w = StudyWindow(int(AnalysisKind::GRR), LangText("GRRChart"), mdi);
  ReadGRRSheet(sheet, *w->analysisAs<TMSA>(), where);
  DrawStudy(w, "GRRChart", QStringLiteral("GRR"));
  return w;
}

TfrmCharts *RunLinearityStudy(const Sheet &sheet, QMdiArea *mdi) {
  TMSA_LB probe;
  QString where;
  if (!ReadLBSheet(sheet, probe, where)) {
    ShowInfo(where);
    return nullptr;
  }
  if (!probe.result().ok()) {
    ShowInfo(probe.failureText());
    return nullptr;
  }
  TfrmCharts *w = StudyWindow(int(AnalysisKind::Linearity), LangText("LBChartCaption"), mdi);
  ReadLBSheet(sheet, *w->analysisAs<TMSA_LB>(), where);
  DrawStudy(w, "LBChartCaption", QStringLiteral("MAS_LB"));
  return w;
}

namespace {
// Reads the sheet into a trial study first, so a sheet without a study opens no window; null
// after saying why.
template <class Study>
TfrmCharts *RunSheetStudy(const Sheet &sheet, QMdiArea *mdi, AnalysisKind kind, const char *captionKey,
                          const QString &drawKey, bool (*read)(const Sheet &, Study &, QString &)) {
  Study probe;
  QString error;
  if (!read(sheet, probe, error)) {
    ShowInfo(error);
    return nullptr;
  }
  if (!probe.Compute()) {
    ShowInfo(probe.failureText());
    return nullptr;
  }
  TfrmCharts *w = StudyWindow(int(kind), LangText(captionKey), mdi);
  auto *study = qobject_cast<Study *>(w->analysis());
  read(sheet, *study, error);
  DrawStudy(w, captionKey, drawKey);
  return w;
}

// Opens a new-sheet dialog, made on first use and kept.
template <class Dialog>
std::function<void()> NewSheetCommand(TfrmMain *window) {
  auto dialog = std::make_shared<Dialog *>(nullptr);
  return [window, dialog] {
    if (!window->workbook()) return;
    if (!*dialog) *dialog = new Dialog(window);
    (*dialog)->book = window->workbook();
    (*dialog)->InsertMode = false;
    (*dialog)->exec();
  };
}
}  // namespace

TfrmCharts *RunType1Study(const Sheet &sheet, QMdiArea *mdi) {
  TfrmCharts *w = RunSheetStudy<TType1Study>(sheet, mdi, AnalysisKind::Type1, "Type1Chart",
                                             QStringLiteral("Type1"), ReadType1Sheet);
  // Fewer readings than recommended: computed, but the user is told.
  const auto *study = w ? qobject_cast<TType1Study *>(w->analysis()) : nullptr;
  if (study && study->result().fewReadings)
    ShowInfo(LangText("Type1FewReadings").arg(study->result().n).arg(Type1RecommendedReadings));
  return w;
}

TfrmCharts *RunType3Study(const Sheet &sheet, QMdiArea *mdi) {
  GRRStudyInput input;
  QString error;
  if (!ReadGRRForm(sheet, input, error)) {
    ShowInfo(error);
    return nullptr;
  }
  input.request.type3 = true;
  const GRRStudyResult probe = ComputeGRRStudy(input.request);
  if (!probe.ok()) {
    ShowInfo(FailureText(probe.failure()));
    return nullptr;
  }
  TfrmCharts *w = StudyWindow(int(AnalysisKind::Type3), LangText("Type3Chart"), mdi);
  ApplyGRRInput(*w->analysisAs<TMSA>(), input);
  DrawStudy(w, "Type3Chart", QStringLiteral("Type3"));
  return w;
}

TfrmCharts *RunAgreementStudy(const Sheet &sheet, QMdiArea *mdi) {
  return RunSheetStudy<TAgreementStudy>(sheet, mdi, AnalysisKind::Agreement, "AgreementChart",
                                        QStringLiteral("Agreement"), ReadAgreementSheet);
}

void RegisterStudyCommands(TfrmMain &main) {
  RegisterMSAForms();
  TfrmMain *window = &main;
  // The dialogs are made on first use and kept.
  auto grrDialog = std::make_shared<TfrmMSASettings *>(nullptr);
  auto addGRR = [window, grrDialog](bool insert) {
    if (!window->workbook()) return;
    if (!*grrDialog) *grrDialog = new TfrmMSASettings(window);
    (*grrDialog)->book = window->workbook();
    (*grrDialog)->InsertMode = insert;
    (*grrDialog)->exec();
  };
  main.addGRRSheet = addGRR;
  main.setActionHandler(QStringLiteral("actAddMSASheet"), [addGRR] { addGRR(false); });
  main.setActionHandler(QStringLiteral("actAddMSALBSheet"), NewSheetCommand<TfrmMSA_LBSettings>(window));
  // The study commands run on a sheet of their own kind; any other active sheet gets a hint.
  main.setActionHandler(QStringLiteral("actGRR"), [window] {
    Sheet *s = window->activeSheet();
    if (s && s->dataFormat() == SheetKinds::MSAForm)
      RunGRRStudy(*s, window->mdiArea());
    else
      ShowInfo(LangText("GRRNeedsSheet"));
  });
  main.setActionHandler(QStringLiteral("actGageLinearityandBiasStudy"), [window] {
    Sheet *s = window->activeSheet();
    if (s && s->dataFormat() == SheetKinds::MSA_LBForm)
      RunLinearityStudy(*s, window->mdiArea());
    else
      ShowInfo(LangText("LinearityNeedsSheet"));
  });
  main.setActionHandler(QStringLiteral("actAddType1Sheet"), NewSheetCommand<TfrmType1Settings>(window));
  main.setActionHandler(QStringLiteral("actAddAgreementSheet"),
                        NewSheetCommand<TfrmAgreementSettings>(window));
  main.setActionHandler(QStringLiteral("actType1Study"), [window] {
    Sheet *s = window->activeSheet();
    if (s && s->dataFormat() == SheetKinds::Type1Form)
      RunType1Study(*s, window->mdiArea());
    else
      ShowInfo(LangText("Type1NeedsSheet"));
  });
  // A type-3 study reads a GRR sheet of one appraiser; the study says when there are more.
  main.setActionHandler(QStringLiteral("actType3Study"), [window] {
    Sheet *s = window->activeSheet();
    if (s && s->dataFormat() == SheetKinds::MSAForm)
      RunType3Study(*s, window->mdiArea());
    else
      ShowInfo(LangText("Type3NeedsSheet"));
  });
  // The uncertainty window reads the study sheets of the workbook; made on first use and kept.
  auto uncertainty = std::make_shared<TfrmUncertainty *>(nullptr);
  main.setActionHandler(QStringLiteral("actUncertainty"), [window, uncertainty] {
    if (!window->workbook()) return;
    if (!*uncertainty) *uncertainty = new TfrmUncertainty(window);
    (*uncertainty)->book = window->workbook();
    (*uncertainty)->exec();
  });
  main.setActionHandler(QStringLiteral("actAgreementStudy"), [window] {
    Sheet *s = window->activeSheet();
    if (s && s->dataFormat() == SheetKinds::AgreementForm)
      RunAgreementStudy(*s, window->mdiArea());
    else
      ShowInfo(LangText("AgreementNeedsSheet"));
  });
}
