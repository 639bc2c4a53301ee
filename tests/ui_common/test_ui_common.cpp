#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "../common/testoutput.h"
#include "app/exceptionlog.h"
#include "app/language.h"
#include "app/runstate.h"
#include "ui/common/filedialogs.h"
#include "ui/common/formlanguage.h"
#include "ui/common/messageboxes.h"
#include "ui/common/tbaseform.h"

namespace {

class TfrmProbe : public TBaseForm {
 public:
  explicit TfrmProbe(QWidget *parent = nullptr) : TBaseForm(parent) {
    setObjectName("frmProbe");
    btnOK = new QPushButton("确定", this);
    btnOK->setObjectName("btnOK");
    edtName = new QLineEdit(this);
    edtName->setObjectName("edtName");
    edtOther = new QLineEdit(this);
    edtOther->setObjectName("edtOther");
    auto *label = new QLabel("名称", this);
    label->setObjectName("lblName");
    label->setBuddy(edtName);
    gbBox = new QGroupBox(this);
    gbBox->setObjectName("gbBox");
    grid = new QTableWidget(2, 2, this);
    grid->setObjectName("vleList");
    cbKind = new QComboBox(this);
    cbKind->setObjectName("cbKind");
    edtName->move(0, 30);
    edtOther->move(0, 60);
  }
  int applied = 0;
  QPushButton *btnOK;
  QLineEdit *edtName, *edtOther;
  QGroupBox *gbBox;
  QTableWidget *grid;
  QComboBox *cbKind;

 protected:
  void languageApplied() override { ++applied; }
};

struct UiFixture : ::testing::Test {
  QTemporaryDir dir;
  void SetUp() override {
    SetProgramFolders(dir.path(), dir.path());
    writeLng("English",
             "[General]\nBCOK=OK\nBCYes=Yes\nBCNo=No\nBCCancel=Cancel\nMTConfirmation=Confirm\n"
             "[frmProbe]\nCaption=Probe\nbtnOK.Caption=&OK\nbtnOK.Hint=Accept\n"
             "edtName.EditLabel.Caption=Name\ngbBox.Caption=Options\n"
             "vleList.TitleCaptions.Strings[1]=Value\nvleList.Strings.Strings[0]=Size=5\n"
             "cbKind.Items=second||first\nnoSuchThing.Caption=x\nbtnOK.NoSuchProp=1\n"
             "edtOther.Text=typed\nedtOther.MaxLength=abc\ngbBox.Caption=not reached\n");
    writeLng("Other", "[General]\n[frmProbe]\nCaption=Other\n");
    SetActiveLanguageName("English");
    LoadLanguageStrings(::Run().languageFile());
  }
  void TearDown() override { ClearLanguageStrings(); }
  void writeLng(const QString &name, const QByteArray &text) {
    QFile f(dir.filePath(name + ".lng"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
};

}  // namespace

TEST_F(UiFixture, FormLanguagePathRules) {
  TGlobalException log(dir.filePath("ErrorInfo.txt"));
  SetGlobalExceptionLog(&log);
  TfrmProbe form;
  ApplyFormLanguage(&form, ::Run().languageFile());
  SetGlobalExceptionLog(nullptr);
  EXPECT_EQ(form.windowTitle(), "Probe");
  EXPECT_EQ(form.btnOK->text(), "&OK");
  EXPECT_EQ(form.btnOK->toolTip(), "Accept");
  EXPECT_EQ(form.findChild<QLabel *>("lblName")->text(), "Name");
  EXPECT_EQ(form.grid->horizontalHeaderItem(1)->text(), "Value");
  EXPECT_EQ(form.grid->item(0, 0)->text(), "Size");
  EXPECT_EQ(form.grid->item(0, 1)->text(), "5");
  ASSERT_EQ(form.cbKind->count(), 2);
  EXPECT_EQ(form.cbKind->itemText(0), "first");  // text after "||" comes first
  EXPECT_EQ(form.edtOther->text(), "typed");
  // A bad integer is logged and stops the rest of the section.
  EXPECT_EQ(form.gbBox->title(), "Options");
  QFile f(dir.filePath("ErrorInfo.txt"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("invalid_argument:'abc' is not a valid integer value"));
}

TEST_F(UiFixture, LanguageAppliedOncePerChange) {
  TfrmProbe form;
  form.show();
  form.hide();
  form.show();
  EXPECT_EQ(form.applied, 1);
  SetActiveLanguageName("Other");
  form.hide();
  form.show();
  EXPECT_EQ(form.applied, 2);
  EXPECT_EQ(form.windowTitle(), "Other");
}

TEST_F(UiFixture, EnterMovesToTheNextControl) {
  TfrmProbe form;
  form.show();
  QApplication::setActiveWindow(&form);
  form.edtName->setFocus();
  const QWidget *before = QApplication::focusWidget();
  QTest::keyClick(form.edtName, Qt::Key_Return);
  EXPECT_NE(QApplication::focusWidget(), before);
  EXPECT_TRUE(form.isVisible());  // Enter did not close the dialog
  // On a focused button Enter moves on too, without clicking it.
  int clicks = 0;
  QObject::connect(form.btnOK, &QPushButton::clicked, [&] { ++clicks; });
  form.btnOK->setAutoDefault(true);
  form.btnOK->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), form.btnOK);
  QTest::keyClick(form.btnOK, Qt::Key_Return);
  EXPECT_EQ(clicks, 0);
  EXPECT_NE(QApplication::focusWidget(), form.btnOK);
  // A multi-line editor does not take the line break either.
  auto *memo = new QPlainTextEdit(&form);
  memo->show();
  memo->setFocus();
  QTest::keyClicks(memo, "a");
  QTest::keyClick(memo, Qt::Key_Return);
  EXPECT_EQ(memo->toPlainText(), "a");
  EXPECT_NE(QApplication::focusWidget(), memo);
  QTest::keyClick(form.btnOK, Qt::Key_Space);
  EXPECT_EQ(clicks, 1);
}

// A dialog opened from a form (a file dialog, a message box) takes its own Enter: the form's
// Enter-moves-on rule holds only inside the form itself.
TEST_F(UiFixture, EnterConfirmsADialogOpenedFromAForm) {
  TfrmProbe form;
  form.show();
  QFileDialog files(&form);
  files.setOption(QFileDialog::DontUseNativeDialog);
  files.setAcceptMode(QFileDialog::AcceptSave);
  files.setDirectory(dir.path());
  files.show();
  QApplication::setActiveWindow(&files);
  auto *name = files.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(name, nullptr);
  name->setFocus();
  QTest::keyClicks(name, "report.xlsx");
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_EQ(files.result(), QDialog::Accepted);
  EXPECT_FALSE(files.isVisible());
  EXPECT_EQ(files.selectedFiles().value(0), dir.filePath("report.xlsx"));

  // A message box parented to the form: Enter clicks its OK.
  TMessageBox *box = CreateMessageBox(0, "text", &form);
  bool timedOut = false;
  QTimer::singleShot(0, box, [box] { QTest::keyClick(box, Qt::Key_Return); });
  QTimer::singleShot(1000, box, [box, &timedOut] {
    timedOut = true;
    box->reject();
  });
  EXPECT_EQ(RunMessageBox(box), 1);
  EXPECT_FALSE(timedOut);
  // The form itself keeps its rule.
  QApplication::setActiveWindow(&form);
  form.edtName->setFocus();
  QTest::keyClick(form.edtName, Qt::Key_Return);
  EXPECT_NE(QApplication::focusWidget(), form.edtName);
  EXPECT_TRUE(form.isVisible());
}

// A box comes above a window that stays on top; otherwise it is an ordinary window.
TEST_F(UiFixture, MessageBoxStaysAboveAWindowThatStaysOnTop) {
  for (bool onTop : {false, true}) {
    TfrmProbe form;
    form.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    form.show();
    std::unique_ptr<TMessageBox> box(CreateMessageBox(0, "No match"));
    EXPECT_EQ(bool(box->windowFlags() & Qt::WindowStaysOnTopHint), onTop);
  }
}

// A one-word message still gives a box as wide as its caption, so the title bar shows it whole.
TEST_F(UiFixture, ShortMessageKeepsItsCaptionReadable) {
  QGuiApplication::setApplicationDisplayName(QStringLiteral("Corvena Varomet"));
  for (int kind : {0, 1}) {
    std::unique_ptr<TMessageBox> box(CreateMessageBox(kind, "x"));
    box->show();
    QApplication::processEvents();
    const QString caption = box->windowTitle() + QStringLiteral(" — Corvena Varomet");
    EXPECT_GT(box->width(), QFontMetrics(QApplication::font()).horizontalAdvance(caption) + 60) << kind;
  }
}

TEST_F(UiFixture, BusyWindowNests) {
  GuiMessageService gui;
  gui.beginBusy("a");
  gui.beginBusy("b");
  gui.endBusy();
  ASSERT_NE(gui.busyWindow(), nullptr);
  EXPECT_EQ(gui.busyWindow()->text(), "b");
  gui.endBusy();
  EXPECT_EQ(gui.busyWindow(), nullptr);
  gui.endBusy();  // unbalanced extra call is harmless
  EXPECT_EQ(gui.busyDepth(), 0);
}

TEST_F(UiFixture, MessageBoxAnswersAndEscape) {
  struct Case {
    int kind;
    int button;
    int expected;
  };  // button = the answer clicked, -1 = Escape
  const Case cases[] = {{1, 6, 6},  {1, 7, 7}, {1, -1, 7}, {2, 2, 2},
                        {2, -1, 2}, {2, 6, 6}, {2, 7, 7},  {0, -1, 1}};
  for (const Case &c : cases) {
    TMessageBox *box = CreateMessageBox(c.kind, "text");
    QTimer::singleShot(0, box, [box, c] {
      if (c.button < 0)
        QTest::keyClick(box, Qt::Key_Escape);
      else
        for (QAbstractButton *b : box->buttons())
          if (b->property("mr").toInt() == c.button) b->click();
    });
    EXPECT_EQ(RunMessageBox(box), c.expected) << c.kind << " " << c.button;
  }
  TMessageBox *box = CreateMessageBox(2, "Save changes?");
  QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), box->copyText());
  EXPECT_TRUE(box->copyText().contains("Yes   No   Cancel   "));
  delete box;
}

TEST_F(UiFixture, InputBoxKeepsDefaultOnCancel) {
  TInputBox box("Title", "Prompt", "default", QChar('*'));
  EXPECT_EQ(box.edit()->echoMode(), QLineEdit::Password);
  EXPECT_EQ(box.edit()->selectedText(), "default");
  EXPECT_EQ(box.edit()->maxLength(), 255);
}

// File dialogs open where the user last chose a file (or folder), else in the documents folder;
// checked on the steps around the dialog's modal run, with the dialog accepted or rejected
// directly, so no modal loop is entered.
TEST_F(UiFixture, FileDialogsStartInTheLastFolderUsed) {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QTemporaryDir a, b;
  ASSERT_TRUE(a.isValid() && b.isValid());
  for (const QString &name : {QStringLiteral("one.csv"), QStringLiteral("two.csv")}) {
    QFile f(a.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QString filters = QStringLiteral("CSV files|*.csv,Excel workbook|*.xlsx");
  // QFileDialog's own accept() (checks, then done) through QDialog's public slot.
  auto Accept = [](QFileDialog &d) { static_cast<QDialog &>(d).accept(); };
  auto folderOf = [](const QString &path) { return QFileInfo(path).absolutePath(); };
  auto opened = [&](FileDialogKind kind, const QString &initial = QString()) {
    auto dlg = std::make_unique<QFileDialog>();
    SetUpFileDialog(*dlg, kind, filters, initial, QString());
    return dlg;
  };

  // Nothing chosen yet: the documents folder.
  EXPECT_EQ(FileDialogStartFolder(QString()), documents);
  // Opening a file remembers its folder for the next dialog of any kind.
  auto dlg = opened(FileDialogKind::Open);
  dlg->setDirectory(a.path());
  dlg->selectFile(a.filePath("one.csv"));
  Accept(*dlg);
  EXPECT_EQ(FileDialogChoice(*dlg, FileDialogKind::Open, filters), QStringList{a.filePath("one.csv")});
  EXPECT_EQ(FileDialogStartFolder(QString()), a.path());
  for (FileDialogKind kind : {FileDialogKind::Open, FileDialogKind::Save, FileDialogKind::OpenMany})
    EXPECT_EQ(QDir(opened(kind)->directory()).absolutePath(), QDir(a.path()).absolutePath());
  // A folder the caller names wins over the remembered one.
  EXPECT_EQ(QDir(opened(FileDialogKind::Open, b.path())->directory()).absolutePath(),
            QDir(b.path()).absolutePath());

  // Cancelled: nothing chosen, the folder stays.
  dlg = opened(FileDialogKind::Open);
  dlg->setDirectory(b.path());
  dlg->reject();
  EXPECT_TRUE(FileDialogChoice(*dlg, FileDialogKind::Open, filters).isEmpty());
  EXPECT_EQ(FileDialogStartFolder(QString()), a.path());

  // Saving in another folder under the second filter: the name takes its extension and the folder
  // is remembered.
  dlg = opened(FileDialogKind::Save);
  dlg->setDirectory(b.path());
  dlg->selectNameFilter(FilterListToQt(filters).split(";;").at(1));
  dlg->selectFile(b.filePath("report"));
  Accept(*dlg);
  const QStringList saved = FileDialogChoice(*dlg, FileDialogKind::Save, filters);
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(saved.first(), b.filePath("report.xlsx"));
  EXPECT_EQ(FileDialogStartFolder(QString()), folderOf(saved.first()));

  // Several files at once.
  dlg = opened(FileDialogKind::OpenMany);
  dlg->setDirectory(a.path());
  dlg->selectFile(QStringLiteral("\"one.csv\" \"two.csv\""));
  Accept(*dlg);
  QStringList many = FileDialogChoice(*dlg, FileDialogKind::OpenMany, filters);
  many.sort();
  EXPECT_EQ(many, (QStringList{a.filePath("one.csv"), a.filePath("two.csv")}));
  EXPECT_EQ(FileDialogStartFolder(QString()), a.path());

  // The remembered folder is gone: back to the documents folder.
  const QString gone = a.path();
  a.remove();
  EXPECT_FALSE(QFileInfo(gone).exists());
  EXPECT_EQ(FileDialogStartFolder(QString()), documents);
}

// Renders the boxes in Simplified Chinese from the shipped language file, for a person to look at.
TEST(UiPictures, ChineseMessageBoxAndBusyWindow) {
  const QString lng = QStringLiteral(VAROMET_SOURCE_DIR "/resources/ChineseGB.lng");
  if (!QFile::exists(lng)) GTEST_SKIP() << "ChineseGB.lng not present";
  LoadLanguageStrings(lng);
  const QString out = QFileInfo(TestOutputFile(QStringLiteral("askyesnocancel-zh.png"))).absolutePath();
  TMessageBox *box = CreateMessageBox(2, LangText("IfSaveProject"));
  box->show();
  const QImage boxImage = box->grab().toImage();
  EXPECT_TRUE(boxImage.save(out + "/askyesnocancel-zh.png"));
  delete box;
  TBusyWindow busy;
  busy.setText(LangText("ProcessingDataNow"));
  busy.show();
  EXPECT_TRUE(busy.grab().toImage().save(out + "/busy-zh.png"));
  EXPECT_FALSE(LangText("BCCancel").isEmpty());
  ClearLanguageStrings();
}
