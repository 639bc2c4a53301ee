// The shipped language files against the keys the program looks up: every key present in all
// three languages, the same placeholders everywhere, and each file in its own script.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <iterator>

#include "app/inifile.h"
#include "app/language.h"
#include "app/texts.h"

// Readable failure output for Qt texts.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
void PrintTo(const QStringList &l, std::ostream *os) { *os << '{' << l.join(", ").toStdString() << '}'; }

namespace {

// Keys of [General] that the program builds at run time or looks up from tables, so a scan of
// the sources cannot find them all.
// clang-format off
const char *const kListedKeys[] = {
    "AV", "AVp", "About", "AccordingTo", "Action", "Actuals", "AnalysisResult", "AnalysisTime",
    "HistLSL", "HistMean", "HistMinus3Sigma", "HistPlus3Sigma", "HistTarget", "HistUSL",
    "Analyst", "And", "Ascending", "BCCancel", "BCNo", "BCOK", "BCYes", "BothSides", "Boundary",
    "BuildingReportNow", "ByPooledStdDev", "ByRange", "ByStdDev", "CA", "CL", "CPL", "CPU",
    "Calculated", "CannotBeEmpty", "CannotBeNegative", "Chart", "Colon", "Conclusion", "Constant",
    "Contribution", "Cp", "Cpk", "CpkAlert1", "CpkAlert2", "CpkDeficient1", "CpkDeficient2",
    "CpkExcellent1", "CpkExcellent2", "CpkGood1", "CpkGood2", "CpkName", "CpkPoor1", "CpkPoor2",
    "CpkTitle", "Data", "DataImportRuleExists", "DataNotEnough", "DataSeq", "DefectQty",
    "DefectRate", "Descending", "Description", "DestCell", "DestCol", "DestRow",
    "DifferentPassword", "DirDown", "DirLeft", "DirRight", "DirUp", "DoubleQuotationMarks", "EV",
    "EVp", "EmptyColsAfterItems", "EmptyColsAfterSamples", "EmptyRowsAfterItems",
    "EmptyRowsAfterSamples", "ExpPPMOverall", "ExpPPMWithin", "Export", "ExportingDataNow",
    "FileIsLost", "FileName", "FileNameExists", "FileOpFailed", "Frequencies", "FrequenciesAddUp",
    "GRRCaption1", "GRRCaption2", "GRRCaption3", "GRRChart", "GRRCoefficient", "GRRConclusion1",
    "GRRConclusion2", "GRRConclusion3", "GRRRChartTitle", "GRRReport", "GRRSXTitle", "GRRTSXTitle",
    "GRRTXTitle", "GRRVariationChartTitle", "GRRXChartTitle", "Horizontally",
    "IfDeleteDataImportRule", "IfDeleteDataSheet", "IfDeleteSelected", "IfPrint", "IfSaveProject",
    "IfUpdateDataImportRule", "IndividualValue", "InputBox", "InsideRing", "InspectionQty",
    "InstrumentID", "InstrumentName", "InvalidData", "ItemExists", "ItemIsEmpty", "ItemName",
    "ItemStartCol", "ItemStartRow", "Items", "ItemsPerPage", "LCL", "LSL", "LSLTarget",
    "LSLTargetUSL", "LSLUSL", "Labels", "LeftBracket", "MSANo", "MTConfirmation", "MTInformation",
    "MaxValue", "MeanValue", "MinValue", "Minus3Sigma", "MinusTol", "MovingRange", "MustBeInteger",
    "MustBeNumeric", "MustBeZeroAndU", "MustBeZeroU", "Name", "NameEmpty", "NameExists",
    "NeedChartTitle", "NeedDataImportRuleName", "NeedSampleFile", "NeedSheetName", "NoData",
    "NoExcel", "NoMatchedData", "NoSelectedData", "NormValues", "NotReachYieldTarget", "Nothing",
    "ObsPPM", "OneSheetAtLeastNeeded", "OpeningFileNow", "Options", "OptionsCPKLevel",
    "OptionsGeneral", "OptionsPopupMenu", "OtherValues", "Others", "OthersLine", "OutsideRing",
    "Overall", "PPL", "PPMLSL", "PPMTotal", "PPMUSL", "PPU", "PV", "PVp", "Percent",
    "PercentAddUp", "Plus3Sigma", "PlusTol", "Pp", "Ppk", "PpkTitle", "ProcessingDataNow",
    "Quantity", "R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8", "Range", "RangeValue",
    "RawDataFileName", "RegressionFormula", "RejectQty", "RejectQtyTooBig", "RejectRate",
    "RightBracket", "RingDistance", "RnRp", "Rsq", "RuleNameExists", "RuleNameIsEmpty",
    "RuleSettingIsEmpty", "RuleViolation", "Rules", "SLDouble", "SLMedium", "SLNone", "SLSingle",
    "Sample", "SampleSize", "SampleValue", "Samples", "SamplesPerItem", "SaveFileFailed",
    "SavingFileNow", "SelectExcelReport", "SelectExcelReportDir", "SelectImportRule",
    "SelectLocalDir", "Seq", "SetupPopupMenusFirst", "SingleQuotationMarks", "SourceCol",
    "SourceDataFile", "Specification", "SplitLine", "Statistics", "StdDevBy", "StdDevOverall",
    "StdDevValue", "StdDevWithin", "StudyVar", "SubgroupSize", "TV", "TVp", "Target", "TargetUSL",
    "TemplateFileIsEmpty", "TemplateNameExists", "TemplateNameIsEmpty", "TestTimes", "Tester",
    "Testers", "Time", "TimePeriodN", "Tolerance", "TotalColRow1", "TotalColRow2", "UCL", "USL",
    "USLLSLEmpty", "Underside", "Untitled", "UpdateDate", "UploadFinished", "UploadingNow",
    "Upside", "Value", "Variation", "Version", "Vertically", "ViolationInfo", "Within",
    "WrongExpression", "XVar", "YVar", "Yield", "allFile", "bmpFile", "emfFile",
    "frmChartsBackColor", "frmChartsChangeTitle", "frmChartsClose", "frmChartsCopy",
    "frmChartsPrint", "frmChartsReport", "frmChartsSaveAs", "gifFile", "htmDataFormat", "icoFile",
    "jpgFile", "prjFile", "prtFile", "txtDataFormat", "txtFile", "wmfFile", "xlsDataFormat",
    "xlsFile", "xmlDataFormat"
};
// clang-format on
static_assert(std::size(kListedKeys) == 294, "the listed [General] keys");

const QStringList kLanguages = {"English", "ChineseGB", "ChineseBig5"};

QString ResourceFile(const QString &name) { return QStringLiteral(VAROMET_SOURCE_DIR "/resources/") + name; }

struct GeneralSection {
  QHash<QString, QString> texts;  // lower-case key -> text
  QMap<QString, QString> keys;    // lower-case key -> key as written
  QStringList duplicates;
};

GeneralSection ReadGeneral(const QString &language) {
  GeneralSection g;
  for (const QString &line : IniReadSection(ResourceFile(language + ".lng"), "General")) {
    const int eq = line.indexOf('=');
    const QString key = line.left(eq);
    const QString lower = key.toLower();
    if (g.texts.contains(lower)) {
      g.duplicates << key;
      continue;
    }
    g.texts.insert(lower, line.mid(eq + 1));
    g.keys.insert(lower, key);
  }
  return g;
}

const QHash<QString, GeneralSection> &AllGeneral() {
  static const QHash<QString, GeneralSection> all = [] {
    QHash<QString, GeneralSection> h;
    for (const QString &l : kLanguages) h.insert(l, ReadGeneral(l));
    return h;
  }();
  return all;
}

// Keys written as a literal argument of LangText, also through QStringLiteral and friends.
QSet<QString> LangTextKeysIn(const QString &text) {
  static const QRegularExpression re(
      R"re(\bLangText\s*\(\s*(?:(?:QStringLiteral|QLatin1String|QString)\s*\(\s*|u8?)?"((?:[^"\\\n]|\\.)+)")re");
  QSet<QString> keys;
  for (auto it = re.globalMatch(text); it.hasNext();) keys.insert(it.next().captured(1));
  return keys;
}

// key -> first source file that uses it
QMap<QString, QString> LangTextKeysInSources() {
  QMap<QString, QString> keys;
  const QString root = QStringLiteral(VAROMET_SOURCE_DIR "/src");
  QDirIterator it(root, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) continue;
    for (const QString &k : LangTextKeysIn(QString::fromUtf8(f.readAll())))
      if (!keys.contains(k)) keys.insert(k, QDir(root).relativeFilePath(path));
  }
  return keys;
}

// The placeholders a caller fills: %d, %s, %1, %n and the rule parameters [n], [m], [k].
QStringList Placeholders(const QString &text) {
  static const QRegularExpression re(R"(%[ds1n]|\[[nmk]\])");
  QStringList out;
  for (auto it = re.globalMatch(text); it.hasNext();) out << it.next().captured(0);
  out.sort();
  return out;
}

bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Frequent characters whose simplified and traditional forms differ: simplified first.
const char *const kScriptPairs[] = {
    "数數", "据據", "项項", "图圖", "设設", "选選", "为為", "这這", "无無", "开開", "关關", "错錯", "误誤",
    "请請", "读讀", "写寫", "样樣", "检檢", "验驗", "规規", "则則", "极極", "线線", "计計", "组組", "输輸",
    "导導", "报報", "单單", "个個", "记記", "录錄", "测測", "范範", "围圍", "变變", "标標", "题題", "档檔",
    "时時", "间間", "点點", "动動", "显顯", "实實", "删刪", "编編", "辑輯", "过過", "内內", "复複", "与與",
    "并並", "汇匯", "总總", "异異", "执執", "优優", "质質", "负負", "须須", "产產", "应應", "该該", "认認",
    "确確", "载載", "启啟", "备備", "维維", "论論", "结結", "统統", "转轉", "边邊", "对對", "颜顏", "专專",
    "传傳", "网網", "页頁", "级級", "参參", "后後", "于於", "们們", "来來", "会會", "现現", "没沒", "问問",
    "进進", "经經", "长長", "从從", "条條", "当當", "处處", "类類", "种種", "积積", "区區", "称稱", "层層",
    "历歷", "压壓", "态態", "断斷", "离離", "续續", "连連", "侧側", "两兩", "双雙", "识識", "细細", "体體",
    "简簡", "换換", "键鍵", "码碼", "宽寬", "节節", "约約", "将將", "达達", "价價", "坏壞",
};

// Characters of `text` that belong to the other script (index 0 = simplified, 1 = traditional).
QString ForeignScriptChars(const QString &text, int foreign) {
  static const QHash<int, QSet<char32_t>> sets = [] {
    QHash<int, QSet<char32_t>> h;
    for (const char *p : kScriptPairs) {
      const QList<uint> cs = QString::fromUtf8(p).toUcs4();
      h[0].insert(cs[0]);
      h[1].insert(cs[1]);
    }
    return h;
  }();
  QString out;
  for (uint c : text.toUcs4())
    if (sets[foreign].contains(c)) out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
  return out;
}

QString CjkChars(const QString &text) {
  QString out;
  for (uint c : text.toUcs4())
    if (IsCjk(c)) out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
  return out;
}

}  // namespace

TEST(LanguageFiles, ScannerFindsLiteralKeysInEveryCallForm) {
  const QString code = R"(
    ShowInfo(LangText("NoData"));
    x = LangText( QStringLiteral("FileIsLost") ).replace("%1", p);
    y = LangText(QLatin1String("Seq")) + LangText(u"Quantity");
    z = MyLangText("NotAKey"); w = LangText(key); v = LangText("with \"quote\"");
  )";
  EXPECT_EQ(LangTextKeysIn(code),
            (QSet<QString>{"NoData", "FileIsLost", "Seq", "Quantity", R"(with \"quote\")"}));
}

TEST(LanguageFiles, EveryKeyUsedInCodeIsDefinedInEveryLanguage) {
  ASSERT_TRUE(QDir(VAROMET_SOURCE_DIR "/src").exists());
  const QMap<QString, QString> used = LangTextKeysInSources();
  for (const QString &lang : kLanguages) {
    const GeneralSection &g = AllGeneral()[lang];
    ASSERT_FALSE(g.texts.isEmpty()) << lang.toStdString() << ".lng has no [General] section";
    for (auto it = used.cbegin(); it != used.cend(); ++it)
      EXPECT_TRUE(g.texts.contains(it.key().toLower()))
          << "key \"" << it.key().toStdString() << "\" used in src/" << it.value().toStdString()
          << " is missing from " << lang.toStdString() << ".lng [General]";
  }
}

TEST(LanguageFiles, EveryListedKeyHasATextInEveryLanguage) {
  for (const QString &lang : kLanguages) {
    const GeneralSection &g = AllGeneral()[lang];
    EXPECT_TRUE(g.duplicates.isEmpty())
        << lang.toStdString() << ".lng defines twice: " << g.duplicates.join(", ").toStdString();
    for (const char *key : kListedKeys)
      EXPECT_FALSE(g.texts.value(QString(key).toLower()).isEmpty())
          << lang.toStdString() << ".lng lacks \"" << key << "\"";

    // The program's own loader sees the same texts, whatever the case of the key asked for.
    LoadLanguageStrings(ResourceFile(lang + ".lng"));
    for (const char *key : kListedKeys) {
      const QString k = QString::fromLatin1(key);
      EXPECT_EQ(LangText(k.toUpper()), g.texts.value(k.toLower())) << lang.toStdString() << " " << key;
      EXPECT_EQ(LangText(k.toLower()), LangText(k)) << lang.toStdString() << " " << key;
    }
  }
  ClearLanguageStrings();
}

TEST(LanguageFiles, PlaceholdersAgreeAcrossLanguages) {
  const GeneralSection &en = AllGeneral()["English"];
  for (const QString &lang : kLanguages) {
    const GeneralSection &g = AllGeneral()[lang];
    for (auto it = g.keys.cbegin(); it != g.keys.cend(); ++it) {
      if (lang != "English") {
        EXPECT_TRUE(en.texts.contains(it.key()))
            << it.value().toStdString() << " is in " << lang.toStdString() << ".lng but not in English.lng";
      }
      EXPECT_EQ(Placeholders(g.texts[it.key()]), Placeholders(en.texts.value(it.key())))
          << it.value().toStdString() << " in " << lang.toStdString()
          << ".lng: " << g.texts[it.key()].toStdString();
    }
  }

  // What the callers fill in, per key.
  const QMap<QString, QStringList> expected = {
      {"R0", {}},
      {"R1", {"[m]", "[n]"}},
      {"R2", {"[n]"}},
      {"R3", {"[n]"}},
      {"R4", {"[n]"}},
      {"R5", {"[k]", "[m]", "[n]"}},
      {"R6", {"[k]", "[m]", "[n]"}},
      {"R7", {"[m]", "[n]"}},
      {"R8", {"[m]", "[n]"}},
      {"TotalColRow1", {"%d", "%d"}},
      {"TotalColRow2", {"%d", "%d"}},
      {"FileIsLost", {"%1"}},
      {"InsideRing", {"%1"}},
      {"OutsideRing", {"%1"}},
      {"TimePeriodN", {"%n"}},
      {"prjFile", {"%s", "%s"}},
  };
  for (auto it = expected.cbegin(); it != expected.cend(); ++it)
    EXPECT_EQ(Placeholders(en.texts.value(it.key().toLower())), it.value()) << it.key().toStdString();
}

TEST(LanguageFiles, FileFiltersAreOneDescriptionAndTheSamePattern) {
  const QStringList filters = {"allFile", "bmpFile", "emfFile", "gifFile", "icoFile", "jpgFile",
                               "prjFile", "prtFile", "txtFile", "wmfFile", "xlsFile"};
  for (const QString &key : filters) {
    const QString english = AllGeneral()["English"].texts.value(key.toLower());
    const QString pattern = english.section('|', 1);
    EXPECT_TRUE(pattern.startsWith("*.")) << key.toStdString() << ": " << english.toStdString();
    for (const QString &lang : kLanguages) {
      const QString entry = AllGeneral()[lang].texts.value(key.toLower());
      EXPECT_EQ(entry.count('|'), 1) << lang.toStdString() << " " << key.toStdString();
      EXPECT_FALSE(entry.section('|', 0, 0).trimmed().isEmpty())
          << lang.toStdString() << " " << key.toStdString();
      EXPECT_EQ(entry.section('|', 1), pattern) << lang.toStdString() << " " << key.toStdString();
      EXPECT_EQ(SplitFilterList(entry + "," + english).size(), 2)
          << lang.toStdString() << " " << key.toStdString();
    }
  }
  QString prj = AllGeneral()["English"].texts.value("prjfile");
  prj.replace("%s", "vnx");
  EXPECT_EQ(FilterExtension(prj), ".vnx");
  EXPECT_EQ(FilterExtension(AllGeneral()["English"].texts.value("allfile")), ".*");
}

TEST(LanguageFiles, EachFileIsWrittenInItsOwnScript) {
  for (const QString &lang : kLanguages) {
    const GeneralSection &g = AllGeneral()[lang];
    for (auto it = g.keys.cbegin(); it != g.keys.cend(); ++it) {
      const QString text = g.texts[it.key()];
      const std::string where =
          lang.toStdString() + " " + it.value().toStdString() + ": " + text.toStdString();
      const QString foreign = lang == "English"       ? CjkChars(text)
                              : lang == "ChineseBig5" ? ForeignScriptChars(text, 0)
                                                      : ForeignScriptChars(text, 1);
      EXPECT_EQ(foreign, QString()) << where;
    }
  }
  // The check itself tells the scripts apart.
  EXPECT_EQ(ForeignScriptChars("数据项目", 0), QString("数据项"));
  EXPECT_EQ(ForeignScriptChars("數據項目", 1), QString("數據項"));
  EXPECT_EQ(CjkChars("Mean：5"), QString("："));
}

// Every form section of one language is in the others, key for key, so no form stays in another
// language's words (a Simplified-Chinese user met English template dialogs without this).
TEST(LanguageFiles, EveryFormSectionIsInEveryLanguage) {
  QHash<QString, QSet<QString>> keysOf[3];
  for (int l = 0; l < 3; ++l) {
    const QString file = ResourceFile(kLanguages[l] + ".lng");
    for (const QString &section : IniSectionNames(file)) {
      if (section.compare("General", Qt::CaseInsensitive) == 0) continue;
      QSet<QString> keys;
      for (const QString &line : IniReadSection(file, section))
        keys.insert(line.left(line.indexOf('=')).toLower());
      keysOf[l].insert(section.toLower(), keys);
    }
  }
  for (int l = 1; l < 3; ++l) {
    for (auto it = keysOf[0].cbegin(); it != keysOf[0].cend(); ++it) {
      const std::string where = kLanguages[l].toStdString() + " [" + it.key().toStdString() + "]";
      ASSERT_TRUE(keysOf[l].contains(it.key())) << where << " is missing";
      QStringList missing = (it.value() - keysOf[l][it.key()]).values();
      missing.sort();
      EXPECT_TRUE(missing.isEmpty()) << where << " lacks " << missing.join(", ").toStdString();
    }
    for (auto it = keysOf[l].cbegin(); it != keysOf[l].cend(); ++it)
      EXPECT_TRUE(keysOf[0].contains(it.key())) << "English lacks [" << it.key().toStdString() << "]";
  }
}

TEST(LanguageIni, ListsEveryLanguageInTheWordsOfEach) {
  const QString ini = ResourceFile("Language.ini");
  QStringList found = ListLanguages(VAROMET_SOURCE_DIR "/resources");
  found.sort();
  QStringList want = kLanguages;
  want.sort();
  EXPECT_EQ(found, want);
  for (const QString &section : kLanguages) {
    const QString menu = IniReadString(ini, section, "Language");
    EXPECT_TRUE(menu.contains('&')) << section.toStdString() << ": " << menu.toStdString();
    QString all = menu;
    for (const QString &name : kLanguages) {
      const QString caption = IniReadString(ini, section, name);
      EXPECT_FALSE(caption.isEmpty()) << section.toStdString() << " " << name.toStdString();
      all += caption;
    }
    const QString foreign = section == "English"       ? CjkChars(all)
                            : section == "ChineseBig5" ? ForeignScriptChars(all, 0)
                                                       : ForeignScriptChars(all, 1);
    EXPECT_EQ(foreign, QString()) << section.toStdString();
  }
}
