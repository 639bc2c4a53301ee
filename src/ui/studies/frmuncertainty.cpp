#include "ui/studies/frmuncertainty.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPicture>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "reports/reporthelpers.h"
#include "ui/common/namedwidgets.h"
#include "ui/reports/frmreport.h"
#include "workbook/sheet.h"
#include "workbook/studyinputs.h"
#include "workbook/workbook.h"

namespace {
bool Given(double v) { return IsValidValue(v) && std::isfinite(v); }

// A label's caption without its mnemonic and colon ("&&" stays one "&").
QString Plain(const QLabel *label) {
  QString t = label->text();
  t.replace(QStringLiteral("&&"), QChar(1)).remove('&').replace(QChar(1), '&');
  return t.remove(':').remove(QChar(0xFF1A)).trimmed();
}

// The study sheets of `book` whose kind is `kind`, after an entry for none; each keeps its index.
void ListSheets(QComboBox *combo, const Workbook *book, const QString &kind) {
  const QString kept = combo->currentIndex() > 0 ? combo->currentText() : QString();
  combo->clear();
  combo->addItem(LangText("UncNone"), -1);
  for (int i = 0; book && i < book->sheetCount(); ++i)
    if (book->sheet(i)->dataFormat() == kind) combo->addItem(book->sheet(i)->caption(), i);
  combo->setCurrentIndex(std::max(0, combo->findText(kept)));
}

const Sheet *Chosen(const QComboBox *combo, const Workbook *book) {
  const int i = combo->currentData().toInt();
  return book && i >= 0 && i < book->sheetCount() ? book->sheet(i) : nullptr;
}

QString Number(double v, int decimals) {
  return Given(v) ? QString::number(v, 'f', decimals) : QStringLiteral("N/A");
}

QString Share(double u, double combined, bool counted) {
  if (!counted || !(combined > 0)) return QString();
  return QString::number(100 * u * u / (combined * combined), 'f', 1);
}

QTableWidget *Table(QWidget *parent, const char *name) {
  auto *t = Named<QTableWidget>(parent, name);
  t->verticalHeader()->hide();
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionMode(QAbstractItemView::NoSelection);
  t->horizontalHeader()->setStretchLastSection(true);
  t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
  return t;
}

void Fill(QTableWidget *t, const QStringList &header, const QVector<QStringList> &rows) {
  t->clear();
  t->setColumnCount(int(header.size()));
  t->setRowCount(int(rows.size()));
  t->setHorizontalHeaderLabels(header);
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size() && c < header.size(); ++c)
      t->setItem(r, c, new QTableWidgetItem(rows[r][c]));
  t->resizeColumnsToContents();
}
}  // namespace

void PaintUncertaintyZones(QPainter &p, const QRect &area, const UncertaintyStudyResult &r) {
  const UncertaintyBudget &b = r.budget;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(area, Qt::white);
  const QFontMetrics fm = p.fontMetrics();
  if (!b.ok || !b.hasZones) {
    p.setPen(Qt::darkGray);
    p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, LangText("UncZonesNeedLimits"));
    p.restore();
    return;
  }
  const double lsl = r.inputs.lsl, usl = r.inputs.usl, u = b.expandedProcess;
  // The tolerance in the middle, with room for the uncertain and nonconforming bands beside it.
  const double margin = std::max(2 * u, 0.15 * (usl - lsl));
  const double from = lsl - margin, to = usl + margin;
  const int left = area.left() + 10, width = std::max(10, area.width() - 20);
  const auto X = [&](double v) { return left + int(std::lround((v - from) / (to - from) * width)); };
  const int top = area.top() + fm.height() + 8,
            barHeight = std::max(16, area.height() - 3 * fm.height() - 24);
  const QColor red(230, 120, 110), amber(245, 200, 90), green(120, 190, 120);
  const auto band = [&](double a, double z, const QColor &c) {
    if (z > a) p.fillRect(QRect(QPoint(X(a), top), QPoint(X(z), top + barHeight)), c);
  };
  band(from, b.nonconformLow, red);
  band(b.nonconformLow, std::min(b.conformLow, b.nonconformHigh), amber);
  if (!b.noConformZone) band(b.conformLow, b.conformHigh, green);
  band(std::max(b.conformHigh, b.nonconformLow), b.nonconformHigh, amber);
  band(b.nonconformHigh, to, red);
  p.setPen(QPen(Qt::black, 1));
  p.drawRect(QRect(QPoint(X(from), top), QPoint(X(to), top + barHeight)));
  // The limits as lines above the bar, the band edges as numbers below it.
  p.setPen(QPen(Qt::darkBlue, 2));
  for (const auto &[v, name] : {std::pair<double, const char *>{lsl, "LSL"}, {usl, "USL"}}) {
    p.drawLine(X(v), top - 4, X(v), top + barHeight + 4);
    const QString text = QString::fromLatin1(name) + " " + QString::number(v, 'g', 10);
    p.drawText(X(v) - fm.horizontalAdvance(text) / 2, top - 6, text);
  }
  p.setPen(Qt::black);
  int lastRight = -1000;
  for (double v : {b.nonconformLow, b.conformLow, b.conformHigh, b.nonconformHigh}) {
    const QString text = Number(v, r.decimals);
    const int x = X(v) - fm.horizontalAdvance(text) / 2;
    const int y = top + barHeight + fm.ascent() + 4 + (x < lastRight + 4 ? fm.height() : 0);
    p.drawLine(X(v), top + barHeight, X(v), top + barHeight + 3);
    p.drawText(x, y, text);
    lastRight = std::max(lastRight, x + fm.horizontalAdvance(text));
  }
  // What each colour says.
  int x = left;
  const int y = area.bottom() - 4;
  for (const auto &[c, key] : {std::pair<QColor, const char *>{green, "UncConforming"},
                               {amber, "UncNotProven"},
                               {red, "UncNonconforming"}}) {
    p.fillRect(QRect(x, y - fm.ascent() + 2, 12, fm.ascent() - 2), c);
    p.drawText(x + 16, y, LangText(key));
    x += 16 + fm.horizontalAdvance(LangText(key)) + 18;
  }
  p.restore();
}

UncertaintyZonesView::UncertaintyZonesView(QWidget *parent) : QWidget(parent) {
  setMinimumHeight(120);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void UncertaintyZonesView::paintEvent(QPaintEvent *) {
  QPainter p(this);
  if (result)
    PaintUncertaintyZones(p, rect(), *result);
  else
    p.fillRect(rect(), Qt::white);
}

TfrmUncertainty::TfrmUncertainty(QWidget *parent) : TBaseForm(parent) {
  setObjectName(QStringLiteral("frmUncertainty"));
  setWindowTitle(QStringLiteral("Measurement uncertainty"));
  auto *sheets = Named<QGroupBox>(this, "gbSheets", QStringLiteral("Studies"));
  auto *sg = new QGridLayout(sheets);
  const auto combo = [&](const char *name, const char *label, const char *text, int row) {
    auto *c = Named<QComboBox>(sheets, name);
    c->setMinimumWidth(160);
    auto *l = Named<QLabel>(sheets, label, QString::fromLatin1(text));
    l->setBuddy(c);
    sg->addWidget(l, row, 0);
    sg->addWidget(c, row, 1);
    return c;
  };
  cboType1Sheet = combo("cboType1Sheet", "lblType1Sheet", "Type-1 study:", 0);
  cboGRRSheet = combo("cboGRRSheet", "lblGRRSheet", "Gauge R&&R:", 1);
  cboLinearitySheet = combo("cboLinearitySheet", "lblLinearitySheet", "Linearity:", 2);

  auto *inputs = Named<QGroupBox>(this, "gbInputs", QStringLiteral("Inputs"));
  auto *ig = new QGridLayout(inputs);
  int n = 0;
  const auto edit = [&](const char *name, const char *label, const char *text, const QString &value = {}) {
    auto *e = Named<QLineEdit>(inputs, name, value);
    e->setMaximumWidth(110);
    auto *l = Named<QLabel>(inputs, label, QString::fromLatin1(text));
    l->setBuddy(e);
    ig->addWidget(l, n % 5, 2 * (n / 5));
    ig->addWidget(e, n % 5, 2 * (n / 5) + 1);
    ++n;
    return e;
  };
  edtUSL = edit("edtUSL", "lblUSL", "USL:");
  edtLSL = edit("edtLSL", "lblLSL", "LSL:");
  edtTolerance = edit("edtTolerance", "lblTolerance", "Tolerance:");
  edtResolution = edit("edtResolution", "lblResolution", "Resolution:");
  edtK = edit("edtK", "lblK", "Coverage k:", QStringLiteral("2"));
  edtCalibration = edit("edtCalibration", "lblCalibration", "Calibration U:");
  edtCalibrationK = edit("edtCalibrationK", "lblCalibrationK", "Calibration k:", QStringLiteral("2"));
  edtTemperature = edit("edtTemperature", "lblTemperature", "Temperature u:");
  edtObject = edit("edtObject", "lblObject", "Part u:");

  btnCalculate = NamedButton(this, "btnCalculate", QStringLiteral("&Calculate"));
  btnReport = NamedButton(this, "btnReport", QStringLiteral("&Report..."));
  btnClose = NamedButton(this, "btnClose", QStringLiteral("Close"));
  tblBudget = Table(this, "tblBudget");
  tblResults = Table(this, "tblResults");
  zones = new UncertaintyZonesView(this);
  zones->setObjectName(QStringLiteral("pbZones"));

  auto *top = new QHBoxLayout;
  top->addWidget(sheets);
  top->addWidget(inputs, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnCalculate);
  buttons->addWidget(btnReport);
  buttons->addWidget(btnClose);
  auto *results = new QHBoxLayout;
  results->addWidget(tblBudget, 3);
  results->addWidget(tblResults, 2);
  auto *v = new QVBoxLayout(this);
  v->addLayout(top);
  v->addLayout(results, 1);
  v->addWidget(zones);
  v->addLayout(buttons);
  connect(btnCalculate, &QPushButton::clicked, this, &TfrmUncertainty::btnCalculateClick);
  connect(btnReport, &QPushButton::clicked, this, [this] { btnReportClick(); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  rememberSize(QSize(1240, 720));
}

void TfrmUncertainty::showEvent(QShowEvent *event) {
  TBaseForm::showEvent(event);
  fillSheets();
}

void TfrmUncertainty::languageApplied() {
  fillSheets();
  showResult();
}

void TfrmUncertainty::fillSheets() {
  ListSheets(cboType1Sheet, book, SheetKinds::Type1Form);
  ListSheets(cboGRRSheet, book, SheetKinds::MSAForm);
  ListSheets(cboLinearitySheet, book, SheetKinds::MSA_LBForm);
}

bool TfrmUncertainty::calculate() {
  UncertaintyRequest request;
  UncertaintyInputs &in = request.inputs;
  // Typed numbers: blank leaves an input to the studies (or out).
  const struct {
    QLineEdit *edit;
    double *value;
  } typed[] = {{edtUSL, &in.usl},
               {edtLSL, &in.lsl},
               {edtTolerance, &in.tolerance},
               {edtResolution, &in.resolution},
               {edtK, &in.coverage},
               {edtCalibration, &in.calibrationU},
               {edtCalibrationK, &in.calibrationK},
               {edtTemperature, &in.temperature},
               {edtObject, &in.object}};
  for (const auto &t : typed) {
    const QString text = t.edit->text().trimmed();
    if (text.isEmpty()) continue;
    const double v = IsNumericText(text) ? TextToFloatOrMissing(text) : MissingValue;
    if (!Given(v)) {
      const auto *label = qobject_cast<QLabel *>(findChild<QLabel *>("lbl" + t.edit->objectName().mid(3)));
      ShowInfo(LangText("InvalidData") + "\n" + (label ? Plain(label) : t.edit->objectName()));
      t.edit->setFocus();
      t.edit->selectAll();
      return false;
    }
    *t.value = v;
  }
  if (Given(in.usl) != Given(in.lsl)) {
    ShowInfo(LangText("UncLimitsTogether"));
    (Given(in.usl) ? edtLSL : edtUSL)->setFocus();
    return false;
  }
  QString error;
  if (const Sheet *s = Chosen(cboType1Sheet, book)) {
    Type1Request t;
    if (!ReadType1Form(*s, t, error)) return ShowInfo(error), false;
    const Type1StudyResult study = ComputeType1Study(t);
    if (!study.ok()) return ShowInfo(s->caption() + ": " + FailureText(study.failure())), false;
    request.type1 = study;
  }
  if (const Sheet *s = Chosen(cboGRRSheet, book)) {
    GRRStudyInput g;
    if (!ReadGRRForm(*s, g, error)) return ShowInfo(error), false;
    const GRRStudyResult study = ComputeGRRStudy(g.request);
    if (!study.range.ok) return ShowInfo(s->caption() + ": " + LangText("GRRTooLarge")), false;
    request.grr = study;
  }
  if (const Sheet *s = Chosen(cboLinearitySheet, book)) {
    LinearityStudyInput l;
    if (!ReadLinearityForm(*s, l, error)) return ShowInfo(error), false;
    const LinearityStudyResult study = ComputeLinearityStudy(l.request, l.header.decimals);
    if (!study.ok()) return ShowInfo(s->caption() + ": " + FailureText(study.failure())), false;
    request.linearity = study;
  }
  if (!request.type1 && !request.grr) {
    ShowInfo(LangText("UncNoRepeatability"));
    return false;
  }
  const UncertaintyStudyResult computed = ComputeUncertaintyStudy(request);
  if (!computed.budget.ok) {
    ShowInfo(UncertaintyFailureText(computed.budget.failure));
    return false;
  }
  result = computed;
  showResult();
  return true;
}

void TfrmUncertainty::btnCalculateClick() { calculate(); }

QStringList TfrmUncertainty::budgetHeader() const {
  return {LangText("UncColComponent"), LangText("UncColInput"), LangText("UncColU"),
          LangText("UncColShareMS"), LangText("UncColShareMP")};
}

QVector<QStringList> TfrmUncertainty::budgetRows() const {
  QVector<QStringList> rows;
  if (!result) return rows;
  const UncertaintyBudget &b = result->budget;
  const int d = result->decimals;
  for (const UncertaintyComponent &c : b.components)
    rows << QStringList{UncertaintySourceText(c.source), Number(c.value, d), Number(c.u, d + 1),
                        Share(c.u, b.uSystem, c.countedSystem), Share(c.u, b.uProcess, c.countedProcess)};
  return rows;
}

QVector<QStringList> TfrmUncertainty::resultRows() const {
  QVector<QStringList> rows;
  if (!result) return rows;
  const UncertaintyBudget &b = result->budget;
  const UncertaintyInputs &in = result->inputs;
  const int d = result->decimals;
  const QString pct = QStringLiteral("%1 %");
  const auto verdict = [](bool ok, const char *yes, const char *no) { return LangText(ok ? yes : no); };
  rows << QStringList{LangText("UncTol"), Number(b.tolerance, d)}
       << QStringList{LangText("UncK"), QString::number(b.coverage, 'g', 4)}
       << QStringList{LangText("UncUMS"), Number(b.uSystem, d + 1)}
       << QStringList{LangText("UncExpMS"), Number(b.expandedSystem, d)}
       << QStringList{LangText("UncQMS"), pct.arg(Number(b.qSystem, 1)),
                      QStringLiteral("≤ ") + pct.arg(in.systemLimit),
                      verdict(b.systemCapable, "UncCapable", "UncNotCapable")}
       << QStringList{LangText("UncUMP"), Number(b.uProcess, d + 1)}
       << QStringList{LangText("UncExpMP"), Number(b.expandedProcess, d)}
       << QStringList{LangText("UncQMP"), pct.arg(Number(b.qProcess, 1)),
                      QStringLiteral("≤ ") + pct.arg(in.processLimit),
                      verdict(b.processCapable, "UncCapable", "UncNotCapable")};
  if (Given(b.resolutionShare))
    rows << QStringList{LangText("UncResShare"), pct.arg(Number(b.resolutionShare, 2)),
                        QStringLiteral("≤ ") + pct.arg(in.resolutionLimit),
                        verdict(b.resolutionOk, "UncResOk", "UncResNotOk")};
  if (b.hasZones)
    rows << QStringList{LangText("UncConforming"),
                        b.noConformZone ? LangText("UncNoConformZone")
                                        : QStringLiteral("%1 … %2").arg(Number(b.conformLow, d),
                                                                        Number(b.conformHigh, d))}
         << QStringList{
                LangText("UncNonconforming"),
                QStringLiteral("< %1, > %2").arg(Number(b.nonconformLow, d), Number(b.nonconformHigh, d))};
  return rows;
}

void TfrmUncertainty::showResult() {
  Fill(tblBudget, budgetHeader(), budgetRows());
  Fill(tblResults,
       {LangText("UncColName"), LangText("UncColValue"), LangText("UncColLimit"), LangText("UncColVerdict")},
       resultRows());
  zones->result = result ? &*result : nullptr;
  zones->update();
}

void TfrmUncertainty::buildReport(ReportSheet &sheet) const {
  ResetReportSheet(sheet);
  sheet.ensureSize(8, 8);
  int row = 3;
  // The sheets and typed inputs behind the figures.
  ReportTable inputs{{LangText("UncInputs"), QString()}};
  for (const auto &[label, combo] :
       {std::pair<const char *, const QComboBox *>{"lblType1Sheet", cboType1Sheet},
        {"lblGRRSheet", cboGRRSheet},
        {"lblLinearitySheet", cboLinearitySheet}})
    if (combo->currentIndex() > 0)
      inputs << QStringList{Plain(findChild<QLabel *>(label)), combo->currentText()};
  for (const QLineEdit *e : {edtUSL, edtLSL, edtTolerance, edtResolution, edtK, edtCalibration,
                             edtCalibrationK, edtTemperature, edtObject})
    if (!e->text().trimmed().isEmpty())
      inputs << QStringList{Plain(findChild<QLabel *>("lbl" + e->objectName().mid(3))), e->text().trimmed()};
  const QColor header(220, 225, 240), data(Qt::white);
  WriteReportTable(sheet, 1, row, data, header, 1, 0, inputs);
  row += int(inputs.size()) + 1;
  ReportTable budget{budgetHeader()};
  budget += budgetRows();
  WriteReportTable(sheet, 1, row, data, header, 1, 0, budget);
  row += int(budget.size()) + 1;
  ReportTable results{
      {LangText("UncColName"), LangText("UncColValue"), LangText("UncColLimit"), LangText("UncColVerdict")}};
  for (QStringList r : resultRows()) {
    while (r.size() < 4) r << QString();
    results << r;
  }
  WriteReportTable(sheet, 1, row, data, header, 1, 0, results);
  row += int(results.size()) + 1;
  if (result) {
    QImage picture(760, 150, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPicture vector;
    {
      QPainter p(&picture);
      p.setFont(BaseFormFont());
      PaintUncertaintyZones(p, picture.rect(), *result);
    }
    {
      QPainter p(&vector);
      p.setFont(BaseFormFont());
      PaintUncertaintyZones(p, picture.rect(), *result);
    }
    PutChartPicture(sheet, picture, vector, 1, row);
  }
  // Centred over what the sheet holds now.
  WriteReportTitle(sheet, LangText("UncReportTitle"));
  FitReportSheet(sheet);
}

TfrmReport *TfrmUncertainty::btnReportClick(bool show) {
  if (!calculate()) return nullptr;
  auto *report = new TfrmReport(this);
  {
    BusyScope busy(LangText("BuildingReportNow"));
    buildReport(report->sheet);
  }
  report->refresh();
  if (show) {
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->showMaximized();
    report->exec();
    return nullptr;
  }
  return report;
}
