// The chart commands as a user meets them: every kind has its command, and an analysis that
// cannot be drawn says why instead of leaving an empty window.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QToolBar>

#include "analysis/analysiskind.h"
#include "analysisdialogfixture.h"
#include "app/language.h"
#include "app/texts.h"
#include "charts/tchartpage.h"
#include "ui/analysis/dispatch.h"
#include "ui/common/languagemenu.h"
#include "ui/common/messageboxes.h"
#include "ui/main/frmmain.h"

namespace {
struct KindCommandTest : AnalysisDialogTest {
  int chartWindows() {
    QTest::qWait(20);  // a navigation window that drew nothing closes itself from the event loop
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (qobject_cast<TfrmCharts *>(w) && w->isVisible()) ++n;
    return n;
  }
  // One item of `kind` over sheet column `col`, dispatched one window per item or navigated.
  QList<TfrmCharts *> dispatch(Sheet *s, int kind, int listRow, bool eachItem, const QString &size = {}) {
    prepare(s, kind, QStringLiteral("Chart"));
    dlg->asgAllColumns->setCurrentRow(listRow);
    dlg->sbtnAddOneClick();
    if (!size.isEmpty()) dlg->setCellText(2, 2, size);
    (eachItem ? dlg->rbOneChartEachItem : dlg->rbChartGuiding)->setChecked(true);
    QList<TfrmCharts *> opened;
    DispatchAnalysis(*dlg, &opened);
    return opened;
  }
};

bool InMenuBar(TfrmMain &main, QAction *a) {
  for (QAction *heading : main.menuBar()->actions())
    if (heading->menu() && heading->menu()->actions().contains(a)) return true;
  return false;
}
}  // namespace

// Walks the kind table: each kind with a command has a live menu item and tool button with an
// icon, and its command opens the settings dialog for that kind on a sheet that suits it.
TEST_F(KindCommandTest, EveryKindOpensItsSettingsFromItsCommand) {
  TfrmMain main;
  main.NewWorkbook();
  RegisterAnalysisCommands(main);
  Sheet *s = main.activeSheet();
  ASSERT_TRUE(s);
  // Counts, inspected quantities and defect names: every kind finds a column here.
  const QStringList names = {"scratch", "dent", "burr", "scratch", "crack", "dent", "burr", "dent"};
  for (int r = 0; r < names.size(); ++r) {
    const int row = r + s->frozenRowCount();
    s->setText(0, row, QString::number((r * 7) % 5));
    s->setText(1, row, QStringLiteral("50"));
    s->setText(2, row, names[r]);
  }
  int commands = 0;
  for (const KindFacts *facts : AllKinds()) {
    if (!facts->command[0]) continue;
    ++commands;
    const QString name = QString::fromLatin1(facts->command);
    SCOPED_TRACE(name.toStdString());
    QAction *a = main.action(name);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->isEnabled());
    EXPECT_TRUE(InMenuBar(main, a));
    EXPECT_TRUE(main.toolBar()->actions().contains(a));
    EXPECT_FALSE(a->icon().isNull());
    int kind = -1, columns = 0;
    bool shown = false;
    QTimer::singleShot(0, [&] {
      TfrmSettings *d = SettingsDialog();
      shown = d->isVisible();
      kind = d->Kind;
      columns = d->asgAllColumns->count();
      d->btnCancelClick();
    });
    a->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(kind, int(facts->kind));
    EXPECT_GT(columns, 0);
  }
  EXPECT_GE(commands, 20);
  EXPECT_TRUE(messages.recorder.infos.isEmpty()) << messages.recorder.infos.join('|').toStdString();

  // A sheet with only text: the numeric kinds say so instead of an empty dialog.
  for (int r = 0; r < names.size(); ++r)
    for (int c = 0; c < 2; ++c) s->setText(c, r + s->frozenRowCount(), names[r]);
  main.action("actXRChart")->trigger();
  EXPECT_EQ(messages.recorder.infos.value(0), LangText("NoSuitableColumns"));
  main.CloseAllChildren();
}

// The moving-average chart has no place in the menu layout: it comes right after the kind before it
// in the kind table (CUSUM), in the same menu.
TEST_F(KindCommandTest, KindWithoutMenuPlaceFollowsTheKindBeforeIt) {
  TfrmMain main;
  RegisterAnalysisCommands(main);
  QAction *cusum = main.action("actCUSUMChart"), *ma = main.action("actMAChart");
  ASSERT_TRUE(cusum && ma);
  QMenu *menu = nullptr;
  for (QAction *heading : main.menuBar()->actions())
    if (heading->menu() && heading->menu()->actions().contains(cusum)) menu = heading->menu();
  ASSERT_TRUE(menu);
  const QList<QAction *> items = menu->actions();
  ASSERT_TRUE(items.contains(ma));
  EXPECT_EQ(items.indexOf(ma), items.indexOf(cusum) + 1);
  EXPECT_EQ(items.count(ma), 1);
}

// Too few values, a subgroup size below 1 reaching the chart, or a text cell: a message saying
// why, and no chart window left open empty, in either arrangement.
TEST_F(KindCommandTest, AnalysesThatCannotBeDrawnSayWhyAndOpenNoWindow) {
  Sheet *s = singleSheet({"One", "Text", "Good"}, {{"10.5"}, {"10.1", "10.2", "abc", "10.4"}, numbers(12)});
  for (bool eachItem : {true, false}) {
    SCOPED_TRACE(eachItem ? "one window per item" : "navigation");
    messages.recorder.infos.clear();
    // A navigation window closes itself once its first item drew nothing, and is not counted.
    EXPECT_TRUE(dispatch(s, 6, 0, eachItem).isEmpty());
    EXPECT_EQ(chartWindows(), 0);
    ASSERT_EQ(messages.recorder.infos.size(), 1);
    EXPECT_EQ(messages.recorder.infos[0], QStringLiteral("Chart - One\n") + LangText("TooFewIndividuals"));

    messages.recorder.infos.clear();
    EXPECT_TRUE(dispatch(s, 6, 1, eachItem).isEmpty());
    EXPECT_EQ(chartWindows(), 0);
    ASSERT_EQ(messages.recorder.infos.size(), 1);
    EXPECT_EQ(messages.recorder.infos[0],
              LangText("MustBeNumeric") + "\n" + LangText("BadCellAt").arg(s->caption(), "B", "3", "abc"));
  }
  // A subgroup size of 0 is refused by the dialog; should one reach the chart, it says so.
  messages.recorder.infos.clear();
  EXPECT_TRUE(dispatch(s, 4, 2, true, QStringLiteral("0")).isEmpty());
  EXPECT_EQ(chartWindows(), 0);
  EXPECT_EQ(messages.recorder.infos.value(0),
            QStringLiteral("Chart - Good\n") + LangText("SubgroupSizeTooSmall"));
  // Twelve readings in subgroups of 13: not one complete subgroup, and the message says why.
  messages.recorder.infos.clear();
  EXPECT_TRUE(dispatch(s, 4, 2, true, QStringLiteral("13")).isEmpty());
  EXPECT_EQ(messages.recorder.infos.value(0), QStringLiteral("Chart - Good\n") + LangText("TooFewSubgroups") +
                                                  " " + LangText("TooFewReadings").arg(13));
  // The good column still draws and keeps its window.
  messages.recorder.infos.clear();
  EXPECT_EQ(dispatch(s, 6, 2, true).size(), 1);
  EXPECT_EQ(chartWindows(), 1);
  EXPECT_TRUE(messages.recorder.infos.isEmpty());
}

// A message shown while the busy window is up is not hidden under it: opening a file of random
// bytes shows its message as the top window, with the busy window out of the way.
TEST_F(KindCommandTest, MessageWhileBusyIsTheTopWindow) {
  const QString path = dir.filePath("random.vnx");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray bytes(4096, '\0');
    for (char &c : bytes) c = char(QRandomGenerator::global()->bounded(256));
    f.write(bytes);
  }
  GuiMessageService gui;
  MessageService *previous = SetMessageService(&gui);
  TfrmMain main;
  main.show();
  QString text;
  bool busyVisible = true, boxOnTop = false;
  int looks = 0;
  std::function<void()> look = [&] {
    auto *box = qobject_cast<TMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) {
      if (++looks < 300) QTimer::singleShot(10, look);
      return;
    }
    text = box->text();
    busyVisible = gui.busyWindow() && gui.busyWindow()->isVisible();
    // Nothing stays on top above the box.
    boxOnTop = true;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w != box && w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint)) boxOnTop = false;
    box->buttons().value(0)->click();
  };
  QTimer::singleShot(0, look);
  EXPECT_FALSE(main.OpenProjectFile(path));
  SetMessageService(previous);
  EXPECT_EQ(text, FileOpFailedText(path));
  EXPECT_FALSE(busyVisible);
  EXPECT_TRUE(boxOnTop);
  EXPECT_EQ(gui.busyDepth(), 0);
  EXPECT_FALSE(gui.busyWindow());
}

// A language switch while a chart window is open re-captions its buttons and redraws the chart's
// fixed labels in the new language.
TEST_F(KindCommandTest, OpenChartFollowsALanguageSwitch) {
  Sheet *s = singleSheet({"Diameter"}, {numbers(25)});
  prepare(s, 1, QStringLiteral("Capability"));
  dlg->sbtnAddOneClick();
  dlg->setCellText(2, 3, "10");
  dlg->setCellText(2, 4, "11");
  dlg->setCellText(2, 5, "9");
  dlg->rbOneChartEachItem->setChecked(true);
  QList<TfrmCharts *> opened;
  ASSERT_TRUE(DispatchAnalysis(*dlg, &opened));
  ASSERT_EQ(opened.size(), 1);
  TfrmCharts *w = opened[0];
  auto labels = [w] {
    QStringList out;
    for (const auto &l : w->page()->endLabels(0)) out << l.text;
    return out;
  };
  EXPECT_TRUE(labels().contains("LSL")) << labels().join('|').toStdString();
  const QString englishClose = w->btnClose->text();
  TLanguageMenu::instance()->SelectLanguage("ChineseGB");
  EXPECT_TRUE(labels().contains(LangText("HistLSL"))) << labels().join('|').toStdString();
  EXPECT_EQ(LangText("HistLSL"), QString::fromUtf8("规格下限"));
  EXPECT_TRUE(labels().contains(LangText("HistMean")));
  EXPECT_NE(w->btnClose->text(), englishClose);
  TLanguageMenu::instance()->SelectLanguage("English");
  EXPECT_TRUE(labels().contains("LSL"));
  EXPECT_EQ(w->btnClose->text(), englishClose);
}

// The language menu names every other language in its own words too, so a user who switched
// to a language they cannot read finds the way back.
TEST_F(KindCommandTest, LanguageMenuNamesOtherLanguagesInTheirOwnWords) {
  TfrmMain main;
  auto *menu = main.findChild<QMenu *>(QStringLiteral("Language"));
  ASSERT_NE(menu, nullptr);
  auto caption = [menu](const char *name) {
    auto *a = menu->findChild<QAction *>(QStringLiteral("lang_") + QLatin1String(name));
    return a ? a->text() : QString();
  };
  TLanguageMenu::instance()->SelectLanguage("ChineseGB");
  EXPECT_EQ(caption("English"), QString::fromUtf8("英文 (English)"));
  EXPECT_EQ(caption("ChineseGB"), QString::fromUtf8("简体中文"));
  EXPECT_EQ(caption("ChineseBig5"), QString::fromUtf8("繁体中文 (繁體中文)"));
  // Dates inside the texts follow the program's language too.
  EXPECT_EQ(ProgramLocale().language(), QLocale::Chinese);
  TLanguageMenu::instance()->SelectLanguage("English");
  EXPECT_EQ(caption("English"), QString("English"));
  EXPECT_EQ(caption("ChineseGB"), QString::fromUtf8("Simplified Chinese (简体中文)"));
}

// "One chart per item" places the windows in a cascade: no window covers another's title bar.
TEST_F(KindCommandTest, OneChartPerItemCascadesTheWindows) {
  TfrmMain main;
  main.resize(1200, 860);
  main.show();
  main.NewWorkbook();
  Sheet *s = main.activeSheet();
  for (int c = 0; c < 5; ++c) {
    s->setText(c, 0, QStringLiteral("Item %1").arg(c + 1));
    const QStringList v = numbers(20, 10 + c);
    for (int r = 0; r < v.size(); ++r) s->setText(c, r + s->frozenRowCount(), v[r]);
  }
  TfrmSettings *d = SettingsDialog(&main);
  d->setMdiArea(main.mdiArea());
  d->prepare(main.workbook(), s, "I-MR", 6);
  d->sbtnAddAllClick();
  d->rbOneChartEachItem->setChecked(true);
  QList<TfrmCharts *> opened;
  ASSERT_TRUE(DispatchAnalysis(*d, &opened));
  ASSERT_EQ(opened.size(), 5);
  QList<QRect> frames;
  for (TfrmCharts *w : opened) frames << w->parentWidget()->geometry();
  const int title = frames[0].height() - opened[0]->height();
  for (int i = 0; i < frames.size(); ++i)
    for (int j = i + 1; j < frames.size(); ++j) {
      const QRect titleBar(frames[i].topLeft(), QSize(frames[i].width(), std::max(12, title - 4)));
      EXPECT_FALSE(frames[j].intersects(titleBar)) << i << " under " << j;
    }
  main.CloseAllChildren();
}

// Ctrl+F4 closes the active chart window and leaves the data window; chart windows carry the
// program's icon.
TEST_F(KindCommandTest, CtrlF4ClosesTheActiveChartWindow) {
  TfrmMain main;
  main.show();
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  main.NewWorkbook();
  Sheet *s = main.activeSheet();
  const QStringList v = numbers(20);
  for (int r = 0; r < v.size(); ++r) s->setText(0, r + s->frozenRowCount(), v[r]);
  TfrmSettings *d = SettingsDialog(&main);
  d->setMdiArea(main.mdiArea());
  d->prepare(main.workbook(), s, "I-MR", 6);
  d->sbtnAddOneClick();
  d->rbOneChartEachItem->setChecked(true);
  QList<TfrmCharts *> opened;
  ASSERT_TRUE(DispatchAnalysis(*d, &opened));
  ASSERT_EQ(opened.size(), 1);
  EXPECT_FALSE(opened[0]->windowIcon().isNull());
  EXPECT_FALSE(QApplication::windowIcon().pixmap(32, 32).isNull());
  main.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(opened[0]->parentWidget()));
  QPointer<TfrmCharts> chart = opened[0];
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &main, Qt::Key_F4,
                  Qt::ControlModifier);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(chart.isNull() || !chart->isVisible());
  // With the data window active, Ctrl+F4 leaves it open.
  main.mdiArea()->setActiveSubWindow(main.dataSubWindow());
  QTest::keyClick(&main, Qt::Key_F4, Qt::ControlModifier);
  EXPECT_TRUE(main.dataSubWindow() && main.dataSubWindow()->isVisible());
  main.CloseAllChildren();
}
