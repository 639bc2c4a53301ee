#include "ui/reports/frmexcelreporttemplate.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "app/inifile.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "app/texts.h"
#include "reports/excelreporttemplate.h"
#include "ui/common/filedialogs.h"
#include "ui/common/namedwidgets.h"

namespace {
// The sample-value rows: stored key and the language keys of its label (by spec type or
// capability type where the label changes).
struct SampleRow {
  const char *key, *label, *otherLabel;
};
const SampleRow kSampleRows[] = {
    {"ItemName", "ItemName", nullptr},
    {"Target", "Target", nullptr},
    {"USL", "USL", "PlusTol"},
    {"LSL", "LSL", "MinusTol"},
    {"SampleStart", "SampleValue", nullptr},
    {"Mean", "MeanValue", nullptr},
    {"StdDev", "StdDevValue", nullptr},
    {"Max", "MaxValue", nullptr},
    {"Min", "MinValue", nullptr},
    {"Range", "RangeValue", nullptr},
    {"Ca", "CA", nullptr},
    {"Cp", "Pp", "Cp"},
    {"Cpk", "Ppk", "Cpk"},
};
const char *const kGeneralKeys[] = {"ItemsPerPage", "SamplesPerItem", "EmptyAfterItems", "EmptyAfterSamples",
                                    "ItemStart"};
const char *const kSingleKeys[] = {"RawDataFileNameCell", "SubgroupSizeCell", "StdDevByCell"};
const char *const kSingleLabels[] = {"RawDataFileName", "SubgroupSize", "StdDevBy"};

QTableWidgetItem *CheckItem(bool on) {
  auto *i = new QTableWidgetItem;
  i->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  i->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  return i;
}
QTableWidgetItem *LabelItem(const QString &text) {
  auto *i = new QTableWidgetItem(text);
  i->setFlags(Qt::ItemIsEnabled);
  return i;
}
QString CellText(const QTableWidget *t, int row, int col) {
  const QTableWidgetItem *i = t->item(row, col);
  return i ? i->text().trimmed() : QString();
}
bool Checked(const QTableWidget *t, int row, int col) {
  const QTableWidgetItem *i = t->item(row, col);
  return i && i->checkState() == Qt::Checked;
}
QTableWidget *Grid(QWidget *parent, const char *name, int cols) {
  auto *t = Named<QTableWidget>(parent, name);
  t->setColumnCount(cols);
  t->verticalHeader()->hide();
  t->verticalHeader()->setDefaultSectionSize(20);
  t->horizontalHeader()->setStretchLastSection(true);
  return t;
}
}  // namespace

TfrmExcelReportTemplate::TfrmExcelReportTemplate(const QString &settingsFile, const QString &name,
                                                 QWidget *parent)
    : TBaseForm(parent),
      m_settingsFile(settingsFile),
      m_name(name.trimmed()),
      m_new(name.trimmed().isEmpty()) {
  setObjectName(QStringLiteral("frmExcelReportTemplate"));
  setWindowTitle(QString::fromUtf8("Excel 报表模板"));
  buildLayout();
  Load();
  connect(btnBrowse, &QPushButton::clicked, this, &TfrmExcelReportTemplate::btnBrowseClick);
  connect(btnOpen, &QPushButton::clicked, this, &TfrmExcelReportTemplate::btnOpenClick);
  connect(btnOK, &QPushButton::clicked, this, &TfrmExcelReportTemplate::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  for (QComboBox *c : {cboDataDirection, cboSpecType, cboCpkType})
    connect(c, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &TfrmExcelReportTemplate::RefreshLabels);
  connect(cboTextColCount, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
          &TfrmExcelReportTemplate::cboTextColCountChange);
  connect(asgTextCols, &QTableWidget::itemChanged, this, [this] {
    if (!m_loading) RefreshTimeRows();
  });
}

void TfrmExcelReportTemplate::buildLayout() {
  lblTemplateName = Label(this, "lblTemplateName", "模板名称：");
  edtTemplateName = Named<QLineEdit>(this, "edtTemplateName");
  lblTemplateFile = Label(this, "lblTemplateFile", "模板文件：");
  edtTemplateFile = Named<QLineEdit>(this, "edtTemplateFile");
  btnBrowse = Named<QPushButton>(this, "btnBrowse", QStringLiteral("..."));
  btnOpen = Named<QPushButton>(this, "btnOpen", QString::fromUtf8("打开(&P)"));
  lblDataDirection = Label(this, "lblDataDirection", "样本数据方向：");
  cboDataDirection = Named<QComboBox>(this, "cboDataDirection");
  lblSpecType = Label(this, "lblSpecType", "规格格式：");
  cboSpecType = Named<QComboBox>(this, "cboSpecType");
  lblCpkType = Label(this, "lblCpkType", "CPK 计算方式：");
  cboCpkType = Named<QComboBox>(this, "cboCpkType");
  lblSubgroupSize = Label(this, "lblSubgroupSize", "子组大小：");
  cboSubgroupSize = Named<QComboBox>(this, "cboSubgroupSize");
  for (int i = 1; i <= 25; ++i) cboSubgroupSize->addItem(QString::number(i));
  lblStdDevBy = Label(this, "lblStdDevBy", "标准差估算方式：");
  cboStdDevBy = Named<QComboBox>(this, "cboStdDevBy");
  lblTextCols = Label(this, "lblTextCols", "文本列：");
  lblTextColCount = Label(this, "lblTextColCount", "数量：");
  cboTextColCount = Named<QComboBox>(this, "cboTextColCount");
  for (int i = 0; i <= 10; ++i) cboTextColCount->addItem(QString::number(i));
  lblGeneralValues = Label(this, "lblGeneralValues", "基本值设定：");
  lblSampleValues = Label(this, "lblSampleValues", "样本相关值设定：");
  lblSingleValues = Label(this, "lblSingleValues", "单个值设定：");
  lblNote = Label(this, "lblNote",
                  "注：这里所说的行（数）和列（数）对应于 Excel 中标题栏所表示的行（数）和列（数）");
  lblNote->setWordWrap(true);
  asgTextCols = Grid(this, "asgTextCols", 4);
  asgGeneralValues = Grid(this, "asgGeneralValues", 2);
  asgSampleValues = Grid(this, "asgSampleValues", 3);
  asgSingleValues = Grid(this, "asgSingleValues", 3);
  btnOK = Named<QPushButton>(this, "btnOK", QString::fromUtf8("确定(&O)"));
  btnCancel = Named<QPushButton>(this, "btnCancel", QString::fromUtf8("取消(&C)"));
  btnOK->setDefault(true);
  btnCancel->setAutoDefault(false);
  btnBrowse->setAutoDefault(false);
  btnOpen->setAutoDefault(false);
  lblTemplateName->setBuddy(edtTemplateName);
  lblTemplateFile->setBuddy(edtTemplateFile);

  auto *top = new QGridLayout;
  top->addWidget(lblTemplateName, 0, 0);
  top->addWidget(edtTemplateName, 0, 1, 1, 3);
  top->addWidget(lblTemplateFile, 1, 0);
  top->addWidget(edtTemplateFile, 1, 1, 1, 3);
  top->addWidget(btnBrowse, 1, 4);
  top->addWidget(btnOpen, 1, 5);
  top->addWidget(lblDataDirection, 2, 0);
  top->addWidget(cboDataDirection, 2, 1);
  top->addWidget(lblSpecType, 2, 2);
  top->addWidget(cboSpecType, 2, 3);
  top->addWidget(lblCpkType, 3, 0);
  top->addWidget(cboCpkType, 3, 1);
  top->addWidget(lblSubgroupSize, 3, 2);
  top->addWidget(cboSubgroupSize, 3, 3);
  top->addWidget(lblStdDevBy, 3, 4);
  top->addWidget(cboStdDevBy, 3, 5);
  top->setColumnStretch(1, 1);
  top->setColumnStretch(3, 1);
  auto *left = new QVBoxLayout;
  auto *textHead = new QHBoxLayout;
  textHead->addWidget(lblTextCols);
  textHead->addStretch();
  textHead->addWidget(lblTextColCount);
  textHead->addWidget(cboTextColCount);
  left->addLayout(textHead);
  left->addWidget(asgTextCols, 2);
  left->addWidget(lblGeneralValues);
  left->addWidget(asgGeneralValues, 2);
  left->addWidget(lblSingleValues);
  left->addWidget(asgSingleValues, 2);
  auto *right = new QVBoxLayout;
  right->addWidget(lblSampleValues);
  right->addWidget(asgSampleValues, 1);
  auto *grids = new QHBoxLayout;
  grids->addLayout(left, 1);
  grids->addLayout(right, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(lblNote, 1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto *all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addLayout(grids, 1);
  all->addLayout(buttons);
  resize(860, 640);
}

QString TfrmExcelReportTemplate::templateName() const { return edtTemplateName->text().trimmed(); }

void TfrmExcelReportTemplate::languageApplied() { RefreshLabels(); }

void TfrmExcelReportTemplate::Load() {
  m_loading = true;
  m_text = m_new ? QString() : ExcelReportTemplateText(m_settingsFile, m_name);
  auto value = [&](const char *key, const QString &def) {
    return GetKeyValue(m_text, QString::fromLatin1(key), def);
  };
  edtTemplateName->setText(m_name);
  edtTemplateName->setReadOnly(!m_new);
  edtTemplateFile->setText(value("TemplateFile", QString()));
  // Lists of texts first, so that the indexes below select the right entries.
  RefreshLabels();
  cboDataDirection->setCurrentIndex(value("DataDirection", "V") == "H" ? 1 : 0);
  cboSpecType->setCurrentIndex(value("SpecType", "S") == "T" ? 1 : 0);
  cboCpkType->setCurrentIndex(value("CpkType", "O") == "W" ? 1 : 0);
  cboSubgroupSize->setCurrentIndex(std::clamp(TextToIntOrMissing(value("SubgroupSize", "5")), 1, 25) - 1);
  QString method =
      IniReadString(m_settingsFile, QStringLiteral("Application"), QStringLiteral("StdDevBy"), "3");
  if (!IsIntegerText(method.trimmed())) method = QStringLiteral("3");
  cboStdDevBy->setCurrentIndex(std::clamp(TextToIntOrMissing(value("StdDevBy", method)), 1, 3) - 1);
  const int textCols = std::clamp(TextToIntOrMissing(value("TextColCount", "0")), 0, 10);
  cboTextColCount->setCurrentIndex(textCols);
  asgTextCols->setRowCount(textCols);
  for (int k = 0; k < textCols; ++k) {
    const QString nested = value(QStringLiteral("TextCol%1").arg(k + 1).toLatin1().constData(), QString());
    asgTextCols->setItem(k, 0, new QTableWidgetItem(GetKeyValue(nested, "TextColFrom")));
    asgTextCols->setItem(k, 1, CheckItem(GetKeyValue(nested, "TimeCol", "N") == "Y"));
    asgTextCols->setItem(k, 2, CheckItem(GetKeyValue(nested, "Export", "N") == "Y"));
    asgTextCols->setItem(k, 3, new QTableWidgetItem(GetKeyValue(nested, "TextColTo")));
  }
  asgTextCols->setEnabled(textCols > 0);
  asgGeneralValues->setRowCount(5);
  const char *generalDefaults[] = {"", "5", "0", "0", ""};
  for (int i = 0; i < 5; ++i)
    asgGeneralValues->setItem(i, 1, new QTableWidgetItem(value(kGeneralKeys[i], generalDefaults[i])));
  asgSampleValues->setRowCount(int(std::size(kSampleRows)));
  for (int i = 0; i < int(std::size(kSampleRows)); ++i) {
    const QString pos = value(kSampleRows[i].key, "-1").trimmed();
    const bool set = !pos.isEmpty() && pos != "-1";
    asgSampleValues->setItem(i, 1, CheckItem(set));
    asgSampleValues->setItem(i, 2, new QTableWidgetItem(set ? pos : QString()));
  }
  asgSingleValues->setRowCount(3);
  for (int i = 0; i < 3; ++i) {
    const QString cell = value(kSingleKeys[i], QString()).trimmed();
    asgSingleValues->setItem(i, 1, CheckItem(!cell.isEmpty()));
    asgSingleValues->setItem(i, 2, new QTableWidgetItem(cell));
  }
  m_loading = false;
  RefreshTimeRows();
  RefreshLabels();
}

void TfrmExcelReportTemplate::RefreshLabels() {
  const bool loading = m_loading;
  m_loading = true;
  auto fill = [](QComboBox *c, std::initializer_list<const char *> keys) {
    const int i = std::max(0, c->currentIndex());
    const QSignalBlocker quiet(c);
    c->clear();
    for (const char *k : keys) c->addItem(LangText(k));
    c->setCurrentIndex(i);
  };
  fill(cboDataDirection, {"Vertically", "Horizontally"});
  fill(cboSpecType, {"Specification", "Tolerance"});
  fill(cboCpkType, {"Overall", "Within"});
  fill(cboStdDevBy, {"ByRange", "ByStdDev", "ByPooledStdDev"});
  m_loading = loading;
  const bool v = cboDataDirection->currentIndex() == 0;
  const bool tol = cboSpecType->currentIndex() == 1;
  const bool within = cboCpkType->currentIndex() == 1;
  for (QWidget *w : {static_cast<QWidget *>(lblSubgroupSize), static_cast<QWidget *>(cboSubgroupSize),
                     static_cast<QWidget *>(lblStdDevBy), static_cast<QWidget *>(cboStdDevBy)})
    w->setVisible(within);
  asgTextCols->setHorizontalHeaderLabels(
      {LangText("SourceCol"), LangText("Time"), LangText("Export"), LangText(v ? "DestCol" : "DestRow")});
  asgGeneralValues->setHorizontalHeaderLabels({LangText("Items"), LangText("Value")});
  asgSampleValues->setHorizontalHeaderLabels(
      {LangText("Items"), LangText("Export"), LangText(v ? "DestRow" : "DestCol")});
  asgSingleValues->setHorizontalHeaderLabels({LangText("Items"), LangText("Export"), LangText("DestCell")});
  const char *general[] = {
      "ItemsPerPage", "SamplesPerItem", v ? "EmptyColsAfterItems" : "EmptyRowsAfterItems",
      v ? "EmptyRowsAfterSamples" : "EmptyColsAfterSamples", v ? "ItemStartCol" : "ItemStartRow"};
  for (int i = 0; i < asgGeneralValues->rowCount() && i < 5; ++i)
    asgGeneralValues->setItem(i, 0, LabelItem(LangText(general[i])));
  for (int i = 0; i < asgSampleValues->rowCount(); ++i) {
    const SampleRow &r = kSampleRows[i];
    const bool other = r.otherLabel && ((i == 2 || i == 3) ? tol : within);
    asgSampleValues->setItem(i, 0, LabelItem(LangText(other ? r.otherLabel : r.label)));
  }
  for (QTableWidget *t : {asgGeneralValues, asgSampleValues}) t->resizeColumnToContents(0);
  for (int i = 0; i < 3 && i < asgSingleValues->rowCount(); ++i) {
    asgSingleValues->setItem(i, 0, LabelItem(LangText(kSingleLabels[i])));
    // Subgroup size and method only mean something for capability within subgroups.
    for (int c = 1; c < 3; ++c)
      if (QTableWidgetItem *it = asgSingleValues->item(i, c))
        it->setFlags(i == 0 || within ? it->flags() | Qt::ItemIsEnabled : it->flags() & ~Qt::ItemIsEnabled);
  }
  asgSingleValues->resizeColumnToContents(0);  // the labels were just (re)written
}

void TfrmExcelReportTemplate::cboTextColCountChange() {
  if (m_loading) return;
  const int n = cboTextColCount->currentIndex();
  const int old = asgTextCols->rowCount();
  m_loading = true;
  asgTextCols->setRowCount(n);
  for (int k = old; k < n; ++k) {
    asgTextCols->setItem(k, 0, new QTableWidgetItem);
    asgTextCols->setItem(k, 1, CheckItem(false));
    asgTextCols->setItem(k, 2, CheckItem(false));
    asgTextCols->setItem(k, 3, new QTableWidgetItem);
  }
  m_loading = false;
  asgTextCols->setEnabled(n > 0);
  RefreshTimeRows();
}

// One "time period" row per text column marked as a time column, keeping what was typed.
void TfrmExcelReportTemplate::RefreshTimeRows() {
  QHash<int, QPair<bool, QString>> typed;
  for (int r = 3; r < asgSingleValues->rowCount(); ++r)
    if (QTableWidgetItem *i = asgSingleValues->item(r, 0))
      typed.insert(i->data(Qt::UserRole).toInt(),
                   {Checked(asgSingleValues, r, 1), CellText(asgSingleValues, r, 2)});
  const bool loading = m_loading;
  m_loading = true;
  asgSingleValues->setRowCount(3);
  for (int k = 0; k < asgTextCols->rowCount(); ++k) {
    if (!Checked(asgTextCols, k, 1)) continue;
    QString cell;
    bool on = false;
    if (typed.contains(k + 1)) {
      on = typed[k + 1].first;
      cell = typed[k + 1].second;
    } else {
      const QString nested = GetKeyValue(m_text, QStringLiteral("TextCol%1").arg(k + 1));
      cell = GetKeyValue(nested, "TimePeriodDestCell");
      on = !cell.isEmpty();
    }
    const int r = asgSingleValues->rowCount();
    asgSingleValues->setRowCount(r + 1);
    QTableWidgetItem *label =
        LabelItem(LangText("TimePeriodN").replace(QStringLiteral("%n"), QString::number(k + 1)));
    label->setData(Qt::UserRole, k + 1);
    asgSingleValues->setItem(r, 0, label);
    asgSingleValues->setItem(r, 1, CheckItem(on));
    asgSingleValues->setItem(r, 2, new QTableWidgetItem(cell));
  }
  asgSingleValues->resizeColumnToContents(0);
  m_loading = loading;
}

void TfrmExcelReportTemplate::btnBrowseClick() {
  QString path;
  if (templateFilePicker) {
    path = templateFilePicker();
  } else if (!OpenFileDialog(LangText("xlsFile") + ',' + LangText("allFile"), ExcelTemplateFolder(),
                             QString(), path, this)) {
    return;
  }
  if (!path.isEmpty()) edtTemplateFile->setText(path);
}

// The template file as typed: a stored name inside the template folder or a file chosen
// anywhere, which is copied there when `copy` is set. Empty after a message.
QString TfrmExcelReportTemplate::StoredTemplatePath(bool copy) {
  const QString typed = edtTemplateFile->text().trimmed();
  if (typed.isEmpty()) {
    ShowInfo(LangText("TemplateFileIsEmpty"));
    return QString();
  }
  const QString inFolder = ResolveExcelTemplate(QFileInfo(typed).fileName());
  const QString source = QFileInfo(typed).isAbsolute() ? typed : inFolder;
  if (!QFileInfo(source).isFile()) {
    ShowInfo(LangText("FileIsLost").replace(QStringLiteral("%1"), source.isEmpty() ? typed : source));
    return QString();
  }
  if (!copy || source == inFolder) return source;
  if (inFolder.isEmpty() || !QDir().mkpath(ExcelTemplateFolder()) ||
      (!QFileInfo::exists(inFolder) && !QFile::copy(source, inFolder))) {
    ShowInfo(LangText("FileOpFailed"));
    return QString();
  }
  return inFolder;
}

void TfrmExcelReportTemplate::btnOpenClick() {
  const QString path = StoredTemplatePath(false);
  if (!path.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool TfrmExcelReportTemplate::Validate() {
  auto bad = [](QTableWidget *t, int row, int col) {
    ShowInfo(LangText("InvalidData"));
    t->setFocus();
    t->setCurrentCell(row, col);
    return false;
  };
  for (int k = 0; k < asgTextCols->rowCount(); ++k)
    if (Checked(asgTextCols, k, 2) && CellText(asgTextCols, k, 3).isEmpty()) return bad(asgTextCols, k, 3);
  for (int i = 0; i < 4; ++i)
    if (!IsIntegerText(CellText(asgGeneralValues, i, 1))) return bad(asgGeneralValues, i, 1);
  if (CellText(asgGeneralValues, 4, 1).isEmpty()) return bad(asgGeneralValues, 4, 1);
  for (int i = 0; i < asgSampleValues->rowCount(); ++i)
    if (Checked(asgSampleValues, i, 1) && CellText(asgSampleValues, i, 2).isEmpty())
      return bad(asgSampleValues, i, 2);
  return true;
}

void TfrmExcelReportTemplate::btnOKClick() {
  const QString name = templateName();
  if (name.isEmpty()) {
    ShowInfo(LangText("TemplateNameIsEmpty"));
    return;
  }
  // A name the settings file would read as another key or section is refused.
  if (name.contains('=') || name.startsWith('[') || name.startsWith(';')) {
    ShowInfo(LangText("InvalidData"));
    return;
  }
  if (m_new && ExcelReportTemplateNames(m_settingsFile).contains(name, Qt::CaseInsensitive)) {
    ShowInfo(LangText("TemplateNameExists"));
    return;
  }
  if (!Validate()) return;
  const QString stored = StoredTemplatePath(true);
  if (stored.isEmpty()) return;
  QString t = m_text;
  auto set = [&t](const QString &key, const QString &v) { t = SetKeyValue(t, key, v); };
  set("TemplateFile", QFileInfo(stored).fileName());
  set("DataDirection", cboDataDirection->currentIndex() == 1 ? "H" : "V");
  set("SpecType", cboSpecType->currentIndex() == 1 ? "T" : "S");
  set("CpkType", cboCpkType->currentIndex() == 1 ? "W" : "O");
  set("SubgroupSize", cboSubgroupSize->currentText());
  const QString method = QString::number(cboStdDevBy->currentIndex() + 1);
  set("StdDevBy", method);
  set("TextColCount", QString::number(asgTextCols->rowCount()));
  QHash<int, QString> timeCells;
  for (int r = 3; r < asgSingleValues->rowCount(); ++r)
    if (Checked(asgSingleValues, r, 1))
      timeCells.insert(asgSingleValues->item(r, 0)->data(Qt::UserRole).toInt(),
                       CellText(asgSingleValues, r, 2));
  for (int k = 0; k < asgTextCols->rowCount(); ++k) {
    QString nested;
    nested = SetKeyValue(nested, "TextColFrom", CellText(asgTextCols, k, 0));
    nested = SetKeyValue(nested, "TimeCol", Checked(asgTextCols, k, 1) ? "Y" : "N");
    nested = SetKeyValue(nested, "Export", Checked(asgTextCols, k, 2) ? "Y" : "N");
    nested = SetKeyValue(nested, "TextColTo", CellText(asgTextCols, k, 3));
    nested = SetKeyValue(nested, "TimePeriodDestCell",
                         Checked(asgTextCols, k, 1) ? timeCells.value(k + 1) : QString());
    set(QStringLiteral("TextCol%1").arg(k + 1), nested);
  }
  for (int i = 0; i < 5; ++i) set(kGeneralKeys[i], CellText(asgGeneralValues, i, 1));
  for (int i = 0; i < asgSampleValues->rowCount(); ++i)
    set(kSampleRows[i].key,
        Checked(asgSampleValues, i, 1) ? CellText(asgSampleValues, i, 2) : QStringLiteral("-1"));
  for (int i = 0; i < 3; ++i)
    set(kSingleKeys[i], Checked(asgSingleValues, i, 1) ? CellText(asgSingleValues, i, 2) : QString());
  if (!IniWriteString(m_settingsFile, ExcelReportTemplatesSection, name, t)) {
    ShowInfo(LangText("FileOpFailed"));
    return;
  }
  IniWriteString(m_settingsFile, QStringLiteral("Application"), QStringLiteral("StdDevBy"), method);
  m_text = t;
  accept();
}
