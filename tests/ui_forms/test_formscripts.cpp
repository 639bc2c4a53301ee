/*
 * Checks that each form in the list shows captions in the right script under English, Simplified
 * (ChineseGB) and Traditional (ChineseBig5) Chinese, and that switching language while forms are
 * open recaptions them exactly as a fresh build would. FormTexts collects every visible caption of
 * a form. HasCjk and the two character tables judge those captions. Forms supplies one factory per
 * form, UseLanguage loads a language's strings, and FreshTexts builds a form under a language and
 * reads it. Each test first points the program's folders at a temporary config directory and
 * clears the loaded strings at the end.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "app/language.h"
#include "app/runstate.h"
#include "reports/reportsheet.h"
#include "ui/acquisition/frmcomportsettings.h"
#include "ui/acquisition/frmdatabaseimportrule.h"
#include "ui/acquisition/frmdatabaseimportrules.h"
#include "ui/acquisition/frmdatabaseimportrulesetting.h"
#include "ui/acquisition/frmdatafileimportrules.h"
#include "ui/acquisition/frmmqttsettings.h"
#include "ui/acquisition/plantchart.h"
#include "ui/acquisition/plantwindow.h"
#include "ui/analysis/frmcpklevel.h"
#include "ui/analysis/frmrulemodify.h"
#include "ui/analysis/frmrules.h"
#include "ui/analysis/frmsettings.h"
#include "ui/common/frmarrangefiles.h"
#include "ui/common/languagemenu.h"
#include "ui/data/frmcopyoptions.h"
#include "ui/data/frmdata.h"
#include "ui/data/frmfindandreplace.h"
#include "ui/data/frmsort.h"
#include "ui/main/frmabout.h"
#include "ui/options/frmoptions.h"
#include "ui/reports/frmcellproperty.h"
#include "ui/reports/frmexcelreporttemplate.h"
#include "ui/reports/frmexcelreporttemplates.h"
#include "ui/reports/frmprintpagesetup.h"
#include "ui/reports/frmprintpreview.h"
#include "ui/reports/frmreport.h"
#include "ui/reports/frmreportoptions.h"
#include "ui/studies/frmmsa_lbsettings.h"
#include "ui/studies/frmmsasettings.h"
#include "ui/studies/frmuncertainty.h"

// Every form is captioned in Chinese in code; under English no Chinese may remain, and under
// Traditional Chinese no Simplified-only character.
namespace {

// The order of the texts comes from findChildren, so two builds of the same form yield lists in
// matching order; the second test compares them with EXPECT_EQ. Empty titles, tooltips and
// captions are kept in the list.
QStringList FormTexts(QWidget *form) {
  QStringList out{form->windowTitle()};
  for (QLabel *l : form->findChildren<QLabel *>()) out << l->text();
  for (QAbstractButton *b : form->findChildren<QAbstractButton *>()) out << b->text() << b->toolTip();
  for (QGroupBox *g : form->findChildren<QGroupBox *>()) out << g->title();
  for (QAction *a : form->findChildren<QAction *>()) out << a->text();
  for (QTabBar *t : form->findChildren<QTabBar *>())
    for (int i = 0; i < t->count(); ++i) out << t->tabText(i);
  for (QComboBox *c : form->findChildren<QComboBox *>())
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
  // A column with no header item gives a null pointer, so it is skipped.
  for (QTableWidget *t : form->findChildren<QTableWidget *>())
    for (int i = 0; i < t->columnCount(); ++i)
      if (t->horizontalHeaderItem(i)) out << t->horizontalHeaderItem(i)->text();
  return out;
}

// Scans UTF-16 code units from the CJK radicals block up to the end of the unified ideographs.
// Full-width CJK punctuation such as U+3002 therefore counts, while Hangul syllables and
// supplementary-plane ideographs, which fall outside the range or are stored as surrogates, do
// not.
bool HasCjk(const QString &s) {
  for (QChar c : s)
    if (c.unicode() >= 0x2E80 && c.unicode() <= 0x9FFF) return true;
  return false;
}

// Frequent characters whose Traditional form differs.
const char *const kSimplifiedOnly[] = {"数", "据", "项", "图", "设", "选", "为", "这", "无", "开", "关", "错",
                                       "误", "请", "读", "写", "样", "检", "验", "规", "则", "极", "线", "计",
                                       "组", "输", "导", "报", "单", "个", "记", "录", "测", "范", "围", "确",
                                       "认", "删", "级", "别", "义", "标", "准", "应", "结", "论"};

// And the other way round: characters only Traditional Chinese writes.
const char *const kTraditionalOnly[] = {
    "數", "據", "項", "圖", "設", "選", "為", "這", "無", "開", "關", "錯", "誤", "請", "讀", "寫",
    "樣", "檢", "驗", "規", "則", "極", "線", "計", "組", "輸", "導", "報", "單", "個", "記", "錄",
    "測", "範", "圍", "確", "認", "刪", "級", "別", "義", "標", "準", "應", "結", "論", "欄", "資"};

// The name appears only in failure messages. The factory returns a new form that the caller owns.
struct FormCase {
  const char *name;
  std::function<std::unique_ptr<QWidget>()> make;
};

// The list is a function-local static built on first use, so both tests walk the same entries in
// the same order.
const QList<FormCase> &Forms() {
  static const QList<FormCase> forms = {
      {"frmRules", [] { return std::make_unique<TfrmRules>(); }},
      {"frmRuleModify", [] { return std::make_unique<TfrmRuleModify>(); }},
      {"frmCpkLevel", [] { return std::make_unique<TfrmCpkLevel>(); }},
      {"frmSettings", [] { return std::make_unique<TfrmSettings>(); }},
      {"frmAbout", [] { return std::make_unique<TfrmAbout>(); }},
      {"frmData", [] { return std::make_unique<TfrmData>(); }},
      {"frmComPortSettings", [] { return std::make_unique<TfrmComPortSettings>(); }},
      {"frmSort", [] { return std::make_unique<TfrmSort>(); }},
      {"frmCopyOptions", [] { return std::make_unique<TfrmCopyOptions>(); }},
      {"frmFindAndReplace", [] { return std::make_unique<TfrmFindAndReplace>(nullptr); }},
      {"frmArrangeFiles", [] { return std::make_unique<TfrmArrangeFiles>(); }},
      {"frmOptions", [] { return std::make_unique<TfrmOptions>(); }},
      {"frmDataFileImportRules", [] { return std::make_unique<TfrmDataFileImportRules>(); }},
      {"frmExcelReportTemplates", [] { return std::make_unique<TfrmExcelReportTemplates>(QString()); }},
      {"frmExcelReportTemplate",
       [] { return std::make_unique<TfrmExcelReportTemplate>(QString(), QString()); }},
      {"frmDirectToExcelReportSetting",
       [] { return std::make_unique<TfrmDirectToExcelReportSetting>(QString()); }},
      {"frmDatabaseImportRules", [] { return std::make_unique<TfrmDatabaseImportRules>(); }},
      {"frmDatabaseImportRule", [] { return std::make_unique<TfrmDatabaseImportRule>(); }},
      {"frmMqttSettings", [] { return std::make_unique<TfrmMqttSettings>(); }},
      {"frmPlant", [] { return std::make_unique<PlantWindow>(); }},
      {"frmPlantAcknowledge",
       [] { return std::make_unique<PlantAcknowledgeDialog>(QStringList(), QStringList()); }},
      {"frmDatabaseImportRuleSetting", [] { return std::make_unique<TfrmDatabaseImportRuleSetting>(); }},
      {"frmMSASettings", [] { return std::make_unique<TfrmMSASettings>(); }},
      {"frmMSA_LBSettings", [] { return std::make_unique<TfrmMSA_LBSettings>(); }},
      {"frmReport", [] { return std::make_unique<TfrmReport>(); }},
      {"frmCellProperty", [] { return std::make_unique<TfrmCellProperty>(); }},
      {"frmPrintPageSetup", [] { return std::make_unique<TfrmPrintPageSetup>(); }},
      {"frmReportOptions", [] { return std::make_unique<TfrmReportOptions>(); }},
      {"frmUncertainty", [] { return std::make_unique<TfrmUncertainty>(); }},
      {"frmPrintPreview",
       [] {
         // The preview keeps a pointer to a report sheet. A function-static sheet outlives every
         // preview built here, including those kept open in the second test, and all those
         // previews share it.
         static ReportSheet sheet;
         return std::make_unique<TfrmPrintPreview>(&sheet);
       }},
  };
  return forms;
}

// The name is set first so that the strings file taken from Run() afterwards belongs to the new
// language.
void UseLanguage(const char *language) {
  SetActiveLanguageName(QString::fromLatin1(language));
  LoadLanguageStrings(::Run().languageFile());
}

// The texts of a form made and shown afresh under `language`.
QStringList FreshTexts(const FormCase &f, const char *language) {
  // The strings are loaded before the form is built, so the form is captioned from them when it is
  // constructed.
  UseLanguage(language);
  std::unique_ptr<QWidget> w = f.make();
  // Showing and hiding lets any work done on first show run before the texts are read.
  w->show();
  w->hide();
  return FormTexts(w.get());
}

}  // namespace

// Runs 3 languages × 30 forms, with every collected text of every form checked.
TEST(FormScripts, NoTextInTheWrongScript) {
  QTemporaryDir config;
  // The temporary directory is removed when the test ends, so nothing is written to a lasting
  // config folder.
  SetProgramFolders(QStringLiteral(VAROMET_BIN_DIR), config.path());
  for (const char *language : {"English", "ChineseBig5", "ChineseGB"}) {
    for (const FormCase &f : Forms()) {
      for (const QString &text : FreshTexts(f, language)) {
        // Under English any character in the CJK range fails. Under ChineseBig5 a caption holding
        // "数" fails, and under ChineseGB one holding "數" fails.
        if (QLatin1String(language) == QLatin1String("English")) {
          EXPECT_FALSE(HasCjk(text)) << f.name << ": " << text.toStdString();
        } else {
          const bool big5 = QLatin1String(language) == QLatin1String("ChineseBig5");
          for (const char *c :
               big5 ? QList<const char *>(std::begin(kSimplifiedOnly), std::end(kSimplifiedOnly))
                    : QList<const char *>(std::begin(kTraditionalOnly), std::end(kTraditionalOnly)))
            EXPECT_FALSE(text.contains(QString::fromUtf8(c)))
                << language << " " << f.name << ": " << text.toStdString();
        }
      }
    }
  }
  // Drops the loaded strings so later tests in the process start without them.
  ClearLanguageStrings();
}

// Every form open while the user switches language takes the new language's texts at once, the
// same as a form opened afresh in it, whichever language it came from.
TEST(FormScripts, SwitchingLanguageAtRunTimeRecaptionsOpenForms) {
  QTemporaryDir config;
  SetProgramFolders(QStringLiteral(VAROMET_BIN_DIR), config.path());
  // Visits each of the six ordered pairs of distinct languages once: E→GB, GB→Big5, Big5→E,
  // E→Big5, Big5→GB, GB→E.
  const char *const order[] = {"English",     "ChineseGB", "ChineseBig5", "English",
                               "ChineseBig5", "ChineseGB", "English"};
  // Every form is built under English and stays shown for the whole loop.
  UseLanguage(order[0]);
  std::vector<std::unique_ptr<QWidget>> open;
  for (const FormCase &f : Forms()) {
    open.push_back(f.make());
    open.back()->show();
  }
  for (size_t i = 1; i < std::size(order); ++i) {
    const char *language = order[i];
    // Switches through the language menu, the path a user takes, rather than through UseLanguage.
    TLanguageMenu::instance()->SelectLanguage(QString::fromLatin1(language));
    // What the switched forms show, before a fresh form loads the language again.
    std::vector<QStringList> shown;
    // The texts are captured before FreshTexts runs, because FreshTexts reloads the strings itself
    // and would hide a menu switch that failed to load them.
    for (const auto &w : open) shown.push_back(FormTexts(w.get()));
    // Entry k of shown belongs to Forms()[k], because open was filled in the list's order.
    for (int k = 0; k < Forms().size(); ++k)
      EXPECT_EQ(shown[size_t(k)], FreshTexts(Forms()[k], language))
          << order[i - 1] << " -> " << language << ": " << Forms()[k].name;
    // Qt's own dialogs (the file dialogs) speak the program's language too.
    const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
    if (QLatin1String(language) == QLatin1String("English"))
      EXPECT_EQ(lookIn, "Look in:");
    else
      EXPECT_NE(lookIn, "Look in:") << language;
    UseLanguage(language);
  }
  // The forms are destroyed before the strings are cleared.
  open.clear();
  ClearLanguageStrings();
}
