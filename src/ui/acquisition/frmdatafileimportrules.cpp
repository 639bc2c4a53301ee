#include "ui/acquisition/frmdatafileimportrules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>

#include "acquisition/importdatalines.h"
#include "acquisition/importrule.h"
#include "app/inifile.h"
#include "app/inputlimits.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "app/texts.h"
#include "ui/acquisition/rulepreviewmodel.h"
#include "ui/common/filedialogs.h"
#include "workbook/excelreader.h"

namespace {
const char *const kFormats[] = {"txt", "xls", "xml", "htm"};
const char *const kFormatKeys[] = {"txtDataFormat", "xlsDataFormat", "xmlDataFormat", "htmDataFormat"};
const char *const kTextFlagKeys[] = {"Nothing", "SingleQuotationMarks", "DoubleQuotationMarks"};

// Separator and flag boxes by their rule key.
struct FlagBox {
  const char *key;
  QCheckBox *TfrmDataFileImportRules::*box;
};
const FlagBox kSeparatorBoxes[] = {
    {"Tab", &TfrmDataFileImportRules::cbTab},     {"Blank", &TfrmDataFileImportRules::cbBlank},
    {"Comma", &TfrmDataFileImportRules::cbComma}, {"Semicolon", &TfrmDataFileImportRules::cbSemicolon},
    {"Other", &TfrmDataFileImportRules::cbOther}, {"AllAsOne", &TfrmDataFileImportRules::cbAllAsOne},
};

// What the editor shows for a key the rule does not hold.
QString EditorDefault(const QString &key) {
  if (key == "TitleRows" || key == "FooterRows") return QStringLiteral("0");
  if (key == "RecycleAreaRows" || key == "ItemAreaRows") return QStringLiteral("1");
  return QString();
}

// The keys stored as validated whole numbers, checked before a rule is saved.
const char *const kValidatedKeys[] = {"TitleRows", "FooterRows", "ItemAreaRows", "ItemNameCol1",
                                      "ItemNameRow1"};

bool IsExcelFormat(const QString &format) { return format == "xls" || format == "xml"; }

// A sample shown in the editor is read whole; beyond this it would only stall the window.
constexpr qint64 MaxSampleBytes = qint64(64) << 20;
}  // namespace

TfrmDataFileImportRules::TfrmDataFileImportRules(QWidget *parent) : TBaseForm(parent) {
  setObjectName(QStringLiteral("frmDataFileImportRules"));
  setWindowTitle(QString::fromUtf8("数据文件导入规则"));
  buildLayout();
  FillFormatLists();
  cboTextFlag->setCurrentIndex(0);

  connect(btnLoadSampleFile, &QPushButton::clicked, this, &TfrmDataFileImportRules::btnLoadSampleFileClick);
  connect(cboSourceDataFormat, QOverload<int>::of(&QComboBox::activated), this,
          &TfrmDataFileImportRules::cboSourceDataFormatChange);
  connect(cboDataFileImportRules, QOverload<int>::of(&QComboBox::activated), this,
          &TfrmDataFileImportRules::cboDataFileImportRulesChange);
  for (QCheckBox *b : {cbTab, cbBlank, cbComma, cbSemicolon, cbOther, cbAllAsOne})
    connect(b, &QCheckBox::toggled, this, [this] {
      if (!m_loading) ReSplit();
    });
  connect(cboTextFlag, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
    if (!m_loading) ReSplit();
  });
  connect(edtOther, &QLineEdit::textChanged, this, &TfrmDataFileImportRules::edtOtherChange);
  connect(edtInvalidRows, &QLineEdit::textChanged, this, &TfrmDataFileImportRules::edtInvalidRowsChange);
  connect(edtShapeSpecItems, &QLineEdit::textChanged, this, &TfrmDataFileImportRules::edtInvalidRowsChange);
  connect(positionEdit("ItemAreaRows"), &QLineEdit::textChanged, this,
          &TfrmDataFileImportRules::edtItemAreaRowsChange);
  connect(positionEdit("ItemAreaRowsShapeSpec"), &QLineEdit::textChanged, this,
          &TfrmDataFileImportRules::edtItemAreaRowsChange);
  connect(btnAddCurrentRule, &QPushButton::clicked, this, &TfrmDataFileImportRules::btnAddCurrentRuleClick);
  connect(btnUpdateCurrentRule, &QPushButton::clicked, this,
          &TfrmDataFileImportRules::btnUpdateCurrentRuleClick);
  connect(btnRemoveCurrentRule, &QPushButton::clicked, this,
          &TfrmDataFileImportRules::btnRemoveCurrentRuleClick);
  connect(btnClose, &QPushButton::clicked, this, &TfrmDataFileImportRules::btnCloseClick);
}

TfrmDataFileImportRules::~TfrmDataFileImportRules() = default;

void TfrmDataFileImportRules::FillFormatLists() {
  const int format = std::max(0, cboSourceDataFormat->currentIndex());
  const int flag = std::max(0, cboTextFlag->currentIndex());
  const bool loading = m_loading;
  m_loading = true;
  cboSourceDataFormat->clear();
  for (const char *k : kFormatKeys) cboSourceDataFormat->addItem(LangText(k));
  cboTextFlag->clear();
  for (const char *k : kTextFlagKeys) cboTextFlag->addItem(LangText(k));
  cboSourceDataFormat->setCurrentIndex(format);
  cboTextFlag->setCurrentIndex(flag);
  m_loading = loading;
}

void TfrmDataFileImportRules::languageApplied() { FillFormatLists(); }

void TfrmDataFileImportRules::showEvent(QShowEvent *event) {
  TBaseForm::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TfrmDataFileImportRules::FormShow() {
  cboDataFileImportRules->clear();
  cboDataFileImportRules->addItems(DataFileImportRuleNames(m_settingsFile));
  if (cboDataFileImportRules->count() > 0) {
    cboDataFileImportRules->setCurrentIndex(0);
    LoadRule(cboDataFileImportRules->currentText());
  } else {
    LoadRule(QString());
  }
  UpdateButtons();
}

void TfrmDataFileImportRules::UpdateButtons() {
  const bool selected = cboDataFileImportRules->currentIndex() >= 0;
  btnRemoveCurrentRule->setEnabled(selected);
  btnUpdateCurrentRule->setEnabled(selected);
}

void TfrmDataFileImportRules::SetFormat(const QString &format) {
  int i = 0;
  for (; i < 4; ++i)
    if (format == QLatin1String(kFormats[i])) break;
  if (i == 4) i = 0;
  m_format = QString::fromLatin1(kFormats[i]);
  const bool loading = m_loading;
  m_loading = true;
  cboSourceDataFormat->setCurrentIndex(i);
  m_loading = loading;
  pnlTextRule->setVisible(!IsExcelFormat(m_format));
}

void TfrmDataFileImportRules::LoadRule(const QString &name) {
  m_loading = true;
  // A blank rule is read as a key that no rule has: every key then shows its editor default.
  const QString text = name.isEmpty() ? QString() : DataFileImportRuleText(m_settingsFile, name);
  auto value = [&](const QString &key, const QString &def = QString()) {
    return GetKeyValue(text, key, def);
  };
  const QString sampleName = value("SampleFile");
  QString format = value("DataFormat").trimmed().toLower();
  if (format.isEmpty())
    format = sampleName.isEmpty() ? QStringLiteral("txt") : DataFormatFromExtension(sampleName);
  SetFormat(format);
  m_samplePath.clear();
  m_sampleLines.clear();
  memSourceData->clear();
  m_preview->clear();
  btnLoadSampleFile->setToolTip(QString());
  const QString sample = ResolveImportSample(sampleName);
  if (!sample.isEmpty() && QFileInfo(sample).isFile()) LoadSampleIntoPreview(sample);
  for (const FlagBox &f : kSeparatorBoxes) (this->*f.box)->setChecked(value(f.key, "N") == "Y");
  edtOther->setText(value("OtherValue"));
  cboTextFlag->setCurrentIndex(std::clamp(TextToIntOrMissing(value("TextFlagIndex", "0")), 0, 2));
  for (auto it = m_positions.cbegin(); it != m_positions.cend(); ++it)
    it.value()->setText(value(it.key(), EditorDefault(it.key())));
  cbUSLTol->setChecked(value("USLTol", "Y") == "Y");
  cbLSLTol->setChecked(value("LSLTol", "Y") == "Y");
  m_loading = false;
  ReSplit();
}

void TfrmDataFileImportRules::LoadSampleIntoPreview(const QString &path) {
  m_samplePath = path;
  btnLoadSampleFile->setToolTip(path);
  m_sampleLines.clear();
  memSourceData->clear();
  m_preview->clear();
  // A FIFO or a device would block the dialog or never end.
  if (!InputLimits::IsRegularFile(path)) {
    ShowInfo(LangText("FileOpFailed"));
    return;
  }
  if (IsExcelFormat(m_format)) {
    ImportedWorkbook wb;
    QString error;
    {
      BusyScope busy(LangText("OpeningFileNow"));
      if (!ReadExcelWorkbook(path, wb, &error)) {
        ShowInfo(LangText("FileOpFailed"));
        return;
      }
    }
    if (!wb.sheets.empty()) m_preview->setRows(ImportedSheetRows(wb.sheets.front()));
    asgDataPreview->resizeColumnsToContents();
    return;
  }
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly) || f.size() > MaxSampleBytes) {
    ShowInfo(LangText("FileOpFailed"));
    return;
  }
  const QString text = DecodeDataFileText(f.readAll());
  m_sampleLines = m_format == "htm" ? HtmlTableRows(text) : SplitTextLines(text);
  memSourceData->setPlainText(m_sampleLines.join('\n'));
}

void TfrmDataFileImportRules::ReSplit() {
  if (!pnlTextRule->isVisibleTo(this) || m_sampleLines.isEmpty()) return;
  SeparatorSet sep;
  sep.tab = cbTab->isChecked();
  sep.blank = cbBlank->isChecked();
  sep.comma = cbComma->isChecked();
  sep.semicolon = cbSemicolon->isChecked();
  sep.custom = cbOther->isChecked();
  const FieldSplitter splitter(sep, cboTextFlag->currentIndex(), cbAllAsOne->isChecked(), edtOther->text());
  m_preview->setTextLines(m_sampleLines, splitter);
  // Whole lines before splitting, fields after: either way the text shows without eliding.
  asgDataPreview->resizeColumnsToContents();
}

QString TfrmDataFileImportRules::previewText(int row, int col) const { return m_preview->text(row, col); }
int TfrmDataFileImportRules::previewRows() const { return m_preview->rowCount(); }
int TfrmDataFileImportRules::previewCols() const { return m_preview->columnCount(); }

QString TfrmDataFileImportRules::RuleText() const {
  QString text;
  for (const QString &key : ImportRuleKeyOrder()) {
    QString v;
    if (key == "DataFormat")
      v = m_format;
    else if (key == "SampleFile")
      v = QFileInfo(m_samplePath).fileName();
    else if (key == "OtherValue")
      v = edtOther->text();
    else if (key == "TextFlagIndex")
      v = QString::number(std::max(0, cboTextFlag->currentIndex()));
    else if (key == "USLTol")
      v = cbUSLTol->isChecked() ? "Y" : "N";
    else if (key == "LSLTol")
      v = cbLSLTol->isChecked() ? "Y" : "N";
    else if (QLineEdit *e = m_positions.value(key))
      v = e->text().trimmed();
    else
      for (const FlagBox &f : kSeparatorBoxes)
        if (key == QLatin1String(f.key)) v = (this->*f.box)->isChecked() ? "Y" : "N";
    text = SetKeyValue(text, key, v);
  }
  return text;
}

bool TfrmDataFileImportRules::SaveRule(const QString &name) {
  if (m_samplePath.isEmpty()) {
    ShowInfo(LangText("NeedSampleFile"));
    return false;
  }
  for (const char *key : kValidatedKeys) {
    QLineEdit *e = positionEdit(QString::fromLatin1(key));
    int v = 0;
    if (!ParseIntOrMissing(e->text().trimmed(), false, LangText("InvalidData"), v)) {
      if (e->parentWidget() == tsOrdinaryItem) pcItemArea->setCurrentWidget(tsOrdinaryItem);
      e->setFocus();
      e->selectAll();
      return false;
    }
    e->setText(QString::number(v));
  }
  // The sample is kept in the samples folder under its own name; one already there stays.
  const QString kept = ResolveImportSample(QFileInfo(m_samplePath).fileName());
  if (kept.isEmpty() || !QDir().mkpath(QFileInfo(kept).absolutePath())) {
    ShowInfo(LangText("FileOpFailed"));
    return false;
  }
  if (!QFileInfo::exists(kept) && !QFile::copy(m_samplePath, kept)) {
    ShowInfo(LangText("FileOpFailed"));
    return false;
  }
  if (!IniWriteString(m_settingsFile, DataFileImportRulesSection, name, RuleText())) {
    ShowInfo(LangText("FileOpFailed"));
    return false;
  }
  return true;
}

void TfrmDataFileImportRules::btnLoadSampleFileClick() {
  QString path;
  if (sampleFilePicker) {
    path = sampleFilePicker();
  } else if (!OpenFileDialog(LangText("txtFile") + ',' + LangText("allFile"), QString(), QString(), path,
                             this)) {
    return;
  }
  if (!path.isEmpty()) LoadSampleFile(path);
}

void TfrmDataFileImportRules::LoadSampleFile(const QString &path) {
  // A new sample starts a blank rule, whose format follows the sample's extension.
  m_loading = true;
  cboDataFileImportRules->setCurrentIndex(-1);
  for (const FlagBox &f : kSeparatorBoxes) (this->*f.box)->setChecked(false);
  edtOther->clear();
  cboTextFlag->setCurrentIndex(0);
  for (auto it = m_positions.cbegin(); it != m_positions.cend(); ++it)
    it.value()->setText(EditorDefault(it.key()));
  cbUSLTol->setChecked(true);
  cbLSLTol->setChecked(true);
  SetFormat(DataFormatFromExtension(path));
  LoadSampleIntoPreview(path);
  m_loading = false;
  ReSplit();
  UpdateButtons();
}

void TfrmDataFileImportRules::cboSourceDataFormatChange() {
  if (m_loading) return;
  SetFormat(QString::fromLatin1(kFormats[std::clamp(cboSourceDataFormat->currentIndex(), 0, 3)]));
  // A loaded sample is shown again the way the chosen format reads it.
  if (!m_samplePath.isEmpty()) {
    LoadSampleIntoPreview(m_samplePath);
    ReSplit();
  }
}

void TfrmDataFileImportRules::cboDataFileImportRulesChange() {
  LoadRule(cboDataFileImportRules->currentText());
  UpdateButtons();
}

void TfrmDataFileImportRules::edtOtherChange() {
  cbOther->setChecked(!edtOther->text().isEmpty());
  if (!m_loading) ReSplit();
}

void TfrmDataFileImportRules::edtInvalidRowsChange() { edtItemAreaRowsChange(); }

void TfrmDataFileImportRules::edtItemAreaRowsChange() {
  if (m_loading) return;
  // Without dropped lines or form-tolerance items a block is one item.
  if (edtInvalidRows->text().trimmed().isEmpty() && edtShapeSpecItems->text().trimmed().isEmpty())
    edtRecycleAreaRows->setText(positionEdit("ItemAreaRows")->text());
}

void TfrmDataFileImportRules::btnAddCurrentRuleClick() {
  QString name;
  if (!InputTextBox(LangText("InputBox"), LangText("NeedDataImportRuleName"), QString(), QChar(), name))
    return;
  name = name.trimmed();
  if (name.isEmpty()) return;
  // The settings file would read a name with "=" or a line break as another key.
  if (name.contains('=') || name.contains('\n') || name.contains('\r') || name.startsWith('[') ||
      name.startsWith(';')) {
    ShowInfo(LangText("InvalidData"));
    return;
  }
  for (int i = 0; i < cboDataFileImportRules->count(); ++i)
    if (cboDataFileImportRules->itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
      ShowInfo(LangText("DataImportRuleExists"));
      return;
    }
  if (!SaveRule(name)) return;
  cboDataFileImportRules->addItem(name);
  cboDataFileImportRules->setCurrentIndex(cboDataFileImportRules->count() - 1);
  UpdateButtons();
}

void TfrmDataFileImportRules::btnUpdateCurrentRuleClick() {
  const QString name = cboDataFileImportRules->currentText();
  if (cboDataFileImportRules->currentIndex() < 0 || name.isEmpty()) return;
  if (AskYesNo(LangText("IfUpdateDataImportRule")) == mrNo) return;
  SaveRule(name);
}

void TfrmDataFileImportRules::btnRemoveCurrentRuleClick() {
  const int i = cboDataFileImportRules->currentIndex();
  if (i < 0) return;
  if (AskYesNo(LangText("IfDeleteDataImportRule")) == mrNo) return;
  const QString name = cboDataFileImportRules->itemText(i);
  if (!IniDeleteKey(m_settingsFile, DataFileImportRulesSection, name)) {
    ShowInfo(LangText("FileOpFailed"));
    return;
  }
  cboDataFileImportRules->removeItem(i);
  // The rule that took its place, or the one before when it was the last.
  cboDataFileImportRules->setCurrentIndex(std::min(i, cboDataFileImportRules->count() - 1));
  LoadRule(cboDataFileImportRules->currentText());
  UpdateButtons();
}

void TfrmDataFileImportRules::btnCloseClick() { close(); }

void ShowDataFileImportRules(const QString &settingsFile, QWidget *parent) {
  TfrmDataFileImportRules dlg(parent);
  dlg.setSettingsFile(settingsFile);
  dlg.exec();
}
