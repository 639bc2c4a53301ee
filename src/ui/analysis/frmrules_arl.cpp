// The rule dialog's run-length panel: ARL in control and after shifts of the mean for the checked
// rules, simulated in a worker thread so that the dialog never waits for it.
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QSpinBox>
#include <QTableWidget>
#include <QThread>
#include <QVBoxLayout>

#include "app/language.h"
#include "app/numbertext.h"
#include "ui/analysis/frmrules.h"

namespace {
QLabel *Hidden(QWidget *parent, const char *name, const QString &text) {
  auto *label = new QLabel(text, parent);
  label->setObjectName(name);
  label->hide();
  return label;
}

QString ArlText(const ArlFigure &f, const QString &exact, const QString &atLeast) {
  if (f.lowerBound) return atLeast.arg(f.arl, 0, 'f', 0);
  const QString value = QString::number(f.arl, 'f', f.arl < 10 ? 2 : 1);
  if (f.exact) return value + QStringLiteral(" (") + exact + QLatin1Char(')');
  return value + QStringLiteral(" ± ") + QString::number(f.standardError, 'g', 2);
}
}  // namespace

void TfrmRules::buildArlPanel() {
  gbArl = new QGroupBox(QStringLiteral("平均运行长度 (ARL)"), this);
  gbArl->setObjectName("gbArl");
  lblArlShift = Hidden(this, "lblArlShift", QStringLiteral("均值偏移 (σ)"));
  lblArlValue = Hidden(this, "lblArlValue", QStringLiteral("ARL"));
  lblArlBusy = Hidden(this, "lblArlBusy", QStringLiteral("正在计算…"));
  lblArlNote = Hidden(this, "lblArlNote",
                      QStringLiteral("均值图，每个偏移模拟 %1 点（种子固定）；R0 与极差图不计在内。"));
  lblArlExact = Hidden(this, "lblArlExact", QStringLiteral("精确"));
  lblArlAtLeast = Hidden(this, "lblArlAtLeast", QStringLiteral("≥ %1（未出现信号）"));
  lblArlNoRule = Hidden(this, "lblArlNoRule", QStringLiteral("未选择控制图规则。"));
  lblArlSubgroup = new QLabel(QStringLiteral("子组大小："), gbArl);
  lblArlSubgroup->setObjectName("lblArlSubgroup");
  spnArlSubgroup = new QSpinBox(gbArl);
  spnArlSubgroup->setObjectName("spnArlSubgroup");
  spnArlSubgroup->setRange(1, 100);
  spnArlSubgroup->setValue(5);
  lblArlSubgroup->setBuddy(spnArlSubgroup);
  tblArl = new QTableWidget(5, 2, gbArl);
  tblArl->setObjectName("tblArl");
  tblArl->verticalHeader()->hide();
  tblArl->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tblArl->setSelectionMode(QAbstractItemView::NoSelection);
  tblArl->horizontalHeader()->setStretchLastSection(true);
  tblArl->setColumnWidth(0, 110);
  tblArl->setMinimumWidth(300);
  lblArlStatus = new QLabel(gbArl);
  lblArlStatus->setObjectName("lblArlStatus");
  lblArlStatus->setWordWrap(true);
  lblArlStatus->setMaximumWidth(300);
  auto *size = new QHBoxLayout;
  size->addWidget(lblArlSubgroup);
  size->addWidget(spnArlSubgroup);
  size->addStretch();
  auto *box = new QVBoxLayout(gbArl);
  box->addLayout(size);
  box->addWidget(tblArl, 1);
  box->addWidget(lblArlStatus);
  connect(spnArlSubgroup, qOverload<int>(&QSpinBox::valueChanged), this, [this] { refreshArl(); });
}

TfrmRules::~TfrmRules() {
  // Workers stop within a few thousand points once cancelled; none may outlive the dialog.
  if (m_arlCancel) m_arlCancel->store(true);
  for (QThread *t : m_arlThreads) {
    t->wait();
    delete t;
  }
}

void TfrmRules::setSubgroupSize(int n) { spnArlSubgroup->setValue(std::max(1, std::min(100, n))); }

void TfrmRules::refreshArl() {
  if (m_arlCancel) m_arlCancel->store(true);
  m_arl.clear();
  m_arlProblem.clear();
  if (!m_fullList) {
    m_arlRunning = false;
    showArl();
    return;
  }
  ArlRequest request;
  request.rules = checkedRules();
  request.subgroupSize = spnArlSubgroup->value();
  m_arlProblem = ArlRequestProblem(request);
  if (!m_arlProblem.isEmpty()) {
    m_arlRunning = false;
    showArl();
    emit arlFinished();
    return;
  }
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  m_arlCancel = cancel;
  const quint64 generation = ++m_arlGeneration;
  m_arlRunning = true;
  showArl();
  QThread *worker = QThread::create([this, request, cancel, generation] {
    std::vector<ArlFigure> figures = ComputeArl(request, cancel.get());
    if (cancel->load()) return;
    // Delivered in the dialog's thread; dropped when the dialog is gone or the rules changed since.
    QMetaObject::invokeMethod(
        this,
        [this, generation, figures = std::move(figures)]() mutable {
          if (generation != m_arlGeneration) return;
          m_arl = std::move(figures);
          m_arlRunning = false;
          showArl();
          emit arlFinished();
        },
        Qt::QueuedConnection);
  });
  m_arlThreads << worker;
  connect(worker, &QThread::finished, this, [this, worker] {
    m_arlThreads.removeOne(worker);
    worker->deleteLater();
  });
  worker->start(QThread::LowPriority);
}

void TfrmRules::showArl() {
  tblArl->setHorizontalHeaderLabels({lblArlShift->text(), lblArlValue->text()});
  const double shifts[] = {0, 0.5, 1, 1.5, 2};
  for (int r = 0; r < 5; ++r) {
    auto *shift = new QTableWidgetItem(r == 0 ? QStringLiteral("0 (ARL₀)") : QString::number(shifts[r]));
    shift->setTextAlignment(Qt::AlignCenter);
    tblArl->setItem(r, 0, shift);
    QString value;
    if (std::size_t(r) < m_arl.size())
      value = ArlText(m_arl[std::size_t(r)], lblArlExact->text(), lblArlAtLeast->text());
    else if (m_arlRunning)
      value = lblArlBusy->text();
    auto *cell = new QTableWidgetItem(value);
    cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tblArl->setItem(r, 1, cell);
  }
  if (!m_arlProblem.isEmpty())
    lblArlStatus->setText(m_arlProblem == QLatin1String("ArlNoRules") ? lblArlNoRule->text()
                                                                      : LangText(m_arlProblem));
  else
    lblArlStatus->setText(lblArlNote->text().arg(QLocale().toString(ArlRequest().points)));
}
