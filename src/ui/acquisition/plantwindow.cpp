#include "ui/acquisition/plantwindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlDriver>
#include <QVBoxLayout>
#include <map>

#include "acquisition/plantschema.h"
#include "acquisition/stationdatabase.h"
#include "app/language.h"
#include "app/messages.h"
#include "app/numbertext.h"
#include "app/runstate.h"
#include "stats/cpklevels.h"
#include "ui/acquisition/plantchart.h"
#include "ui/charts/frmcharts.h"
#include "ui/main/frmmain.h"

namespace {
// Alarm red; capability grades from poor to excellent; grey for no readings.
const QColor kAlarm(211, 47, 47);
const QColor kGrades[] = {QColor(230, 81, 0), QColor(249, 168, 37), QColor(192, 202, 51), QColor(67, 160, 71),
                          QColor(27, 94, 32)};
const QColor kInControl(67, 160, 71);
const QColor kNoData(158, 158, 158);
const int kColumns = 5;
}  // namespace

PlantTile::PlantTile(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("tile"));
  setMinimumSize(sizeHint());
}

void PlantTile::setState(const PlantState &state) {
  m_state = state;
  setToolTip(state.characteristic.name);
  update();
}

QColor PlantTile::stateColour() const {
  switch (m_state.state) {
    case PlantTileState::Alarm:
      return kAlarm;
    case PlantTileState::NoData:
      return kNoData;
    case PlantTileState::InControl:
      break;
  }
  static const CpkLevels levels;
  if (!IsValidValue(m_state.cpk)) return kInControl;
  return kGrades[std::clamp(levels.GradeLevel(m_state.cpk), 0, 4)];
}

void PlantTile::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  const bool alarm = m_state.state == PlantTileState::Alarm;
  p.setPen(QColor(200, 200, 200));
  p.setBrush(alarm ? QColor(255, 235, 238) : QColor(Qt::white));
  p.drawRoundedRect(r, 5, 5);
  p.fillRect(QRectF(r.left(), r.top(), 7, r.height()), stateColour());
  const QRectF text = r.adjusted(14, 4, -6, -4);
  QFont bold = font();
  bold.setBold(true);
  p.setFont(bold);
  p.setPen(Qt::black);
  p.drawText(text, Qt::AlignLeft | Qt::AlignTop,
             QFontMetrics(bold).elidedText(m_state.characteristic.name, Qt::ElideRight, int(text.width())));
  QFont big = font();
  big.setPointSizeF(font().pointSizeF() * 1.4);
  p.setFont(big);
  const QString value = m_state.count > 0 ? QString::number(m_state.lastValue, 'g', 6) +
                                                (m_state.characteristic.unit.isEmpty()
                                                     ? QString()
                                                     : QLatin1Char(' ') + m_state.characteristic.unit)
                                          : LangText(QStringLiteral("PlantWebNoData"));
  p.drawText(text.adjusted(0, QFontMetrics(bold).height() + 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, value);
  p.setFont(font());
  if (m_state.openAlarms > 0)
    p.drawText(text, Qt::AlignRight | Qt::AlignTop,
               QStringLiteral("%1 %2").arg(QChar(0x26A0)).arg(m_state.openAlarms));
  const std::vector<double> &v = m_state.recent;
  if (v.size() > 1) {
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    const double span = *hi - *lo > 0 ? *hi - *lo : 1;
    const QRectF spark(text.left(), text.bottom() - 26, text.width(), 24);
    QPainterPath path;
    for (size_t i = 0; i < v.size(); ++i) {
      const QPointF pt(spark.left() + spark.width() * double(i) / double(v.size() - 1),
                       spark.bottom() - (v[i] - *lo) / span * spark.height());
      i ? path.lineTo(pt) : path.moveTo(pt);
    }
    p.setPen(QPen(QColor(55, 71, 79), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
  }
}

void PlantTile::mouseDoubleClickEvent(QMouseEvent *) { emit opened(m_state.characteristic.name); }

PlantWindow::PlantWindow(QWidget *parent, QMdiArea *mdi) : TBaseForm(parent), m_mdi(mdi) {
  setObjectName(QStringLiteral("frmPlant"));
  setWindowTitle(QStringLiteral("工厂"));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  lblSearch = new QLabel(QStringLiteral("搜索(&S)："), this);
  lblSearch->setObjectName(QStringLiteral("lblSearch"));
  edtSearch = new QLineEdit(this);
  edtSearch->setObjectName(QStringLiteral("edtSearch"));
  edtSearch->setClearButtonEnabled(true);
  lblSearch->setBuddy(edtSearch);
  btnCauses = new QPushButton(QStringLiteral("原因排列图(&C)..."), this);
  btnCauses->setObjectName(QStringLiteral("btnCauses"));
  lblStatus = new QLabel(this);
  lblStatus->setObjectName(QStringLiteral("lblStatus"));
  scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("scrPlant"));
  scroll->setWidgetResizable(true);
  m_groups = new QWidget(scroll);
  m_groupLayout = new QVBoxLayout(m_groups);
  m_groupLayout->addStretch(1);
  scroll->setWidget(m_groups);
  auto *top = new QHBoxLayout;
  top->addWidget(lblSearch);
  top->addWidget(edtSearch, 1);
  top->addWidget(lblStatus, 1);
  top->addWidget(btnCauses);
  auto *menus = new QMenuBar(this);
  QMenu *alarms = menus->addMenu(QStringLiteral("报警(&A)"));
  alarms->setObjectName(QStringLiteral("mnuAlarms"));
  actCauses = alarms->addAction(QStringLiteral("原因排列图(&C)..."));
  actCauses->setObjectName(QStringLiteral("actCauses"));
  connect(actCauses, &QAction::triggered, this, [this] { openCauses(); });
  auto *layout = new QVBoxLayout(this);
  layout->setMenuBar(menus);
  layout->addLayout(top);
  layout->addWidget(scroll, 1);
  connect(edtSearch, &QLineEdit::textChanged, this, &PlantWindow::applyFilter);
  connect(btnCauses, &QPushButton::clicked, this, [this] { openCauses(); });
  // A notification brings a change at once; the poll catches what a lost connection missed.
  m_poll.setInterval(2000);
  connect(&m_poll, &QTimer::timeout, this, [this] { refresh(); });
  rememberSize(QSize(1040, 640));
}

PlantWindow::~PlantWindow() = default;

bool PlantWindow::setRule(const DatabaseRuleSettings &rule) {
  m_rule = rule;
  m_db.close();
  return refresh(true);
}

bool PlantWindow::refresh(bool all) {
  if (!m_db.isOpen()) {
    all = true;
    int from = 0;
    if (ConnectForRule(m_db, m_rule, {}, 0) != crConnected ||
        !MigratePlantSchema(m_db.database(), from, m_error)) {
      if (m_error.isEmpty()) m_error = m_db.lastError();
      m_db.close();
      showStatus();
      return false;
    }
    QSqlDriver *driver = m_db.database().driver();
    if (driver->subscribeToNotification(QStringLiteral("plant")))
      connect(driver, &QSqlDriver::notification, this,
              [this] { QTimer::singleShot(30, this, [this] { refresh(); }); });
    if (!m_poll.isActive()) m_poll.start();
  }
  m_error.clear();
  std::vector<PlantState> changed;
  if (all) m_watermark = QDateTime();
  if (!ReadChangedPlantStates(m_db.database(), m_watermark, changed, m_error) ||
      (all && !ReadPlantStates(m_db.database(), changed, m_error))) {
    m_db.close();
    showStatus();
    return false;
  }
  if (all) {
    m_states = std::move(changed);
    rebuild();
  } else if (!changed.empty()) {
    bool added = false;
    for (PlantState &s : changed) {
      auto it = std::find_if(m_states.begin(), m_states.end(), [&](const PlantState &o) {
        return o.characteristic.name == s.characteristic.name;
      });
      if (it != m_states.end()) {
        *it = s;
      } else {
        m_states.push_back(s);
        added = true;
      }
    }
    if (added) {
      rebuild();
    } else {
      for (PlantTile *t : tiles())
        for (const PlantState &s : changed)
          if (t->state().characteristic.name == s.characteristic.name) t->setState(s);
    }
  }
  showStatus();
  return true;
}

void PlantWindow::showStatus() {
  if (!m_error.isEmpty()) {
    lblStatus->setText(LangText(QStringLiteral("PlantCannotRead")).arg(m_error.left(200)));
    return;
  }
  int alarms = 0;
  for (const PlantState &s : m_states) alarms += s.state == PlantTileState::Alarm;
  lblStatus->setText(LangText(QStringLiteral("PlantStatus")).arg(m_states.size()).arg(alarms));
}

void PlantWindow::rebuild() {
  while (m_groupLayout->count() > 1) {
    QLayoutItem *item = m_groupLayout->takeAt(0);
    delete item->widget();
    delete item;
  }
  std::map<std::pair<QString, QString>, std::vector<const PlantState *>> groups;
  for (const PlantState &s : m_states)
    groups[{s.characteristic.line, s.characteristic.station}].push_back(&s);
  int at = 0;
  for (const auto &[key, list] : groups) {
    QStringList title;
    if (!key.first.isEmpty()) title << key.first;
    if (!key.second.isEmpty()) title << key.second;
    auto *box =
        new QGroupBox(title.isEmpty() ? QStringLiteral("-") : title.join(QStringLiteral(" / ")), m_groups);
    auto *grid = new QGridLayout(box);
    int i = 0;
    for (const PlantState *s : list) {
      auto *tile = new PlantTile(box);
      tile->setState(*s);
      connect(tile, &PlantTile::opened, this, [this](const QString &name) { openChart(name); });
      grid->addWidget(tile, i / kColumns, i % kColumns);
      ++i;
    }
    grid->setColumnStretch(kColumns, 1);
    m_groupLayout->insertWidget(at++, box);
  }
  applyFilter();
}

std::vector<PlantTile *> PlantWindow::tiles() const {
  const QList<PlantTile *> all = m_groups->findChildren<PlantTile *>();
  return {all.begin(), all.end()};
}

void PlantWindow::applyFilter() {
  const QString query = edtSearch->text().trimmed();
  for (QGroupBox *box : m_groups->findChildren<QGroupBox *>()) {
    bool any = false;
    for (PlantTile *t : box->findChildren<PlantTile *>()) {
      const PlantCharacteristic &c = t->state().characteristic;
      const bool shown = query.isEmpty() || c.name.contains(query, Qt::CaseInsensitive) ||
                         c.line.contains(query, Qt::CaseInsensitive) ||
                         c.station.contains(query, Qt::CaseInsensitive);
      t->setVisible(shown);
      any = any || shown;
    }
    box->setVisible(any);
  }
}

TfrmCharts *PlantWindow::openChart(const QString &name) {
  for (const PlantState &s : m_states)
    if (s.characteristic.name == name) return PlantChart::Open(m_rule, s.characteristic, m_mdi);
  return nullptr;
}

TfrmCharts *PlantWindow::openCauses() {
  std::vector<PlantEvent> events;
  if (!m_db.isOpen() || !ReadPlantEvents(m_db.database(), QString(), false, 1000000, events, m_error)) {
    showStatus();
    return nullptr;
  }
  return OpenPlantCausesPareto(events, m_mdi);
}

void PlantWindow::languageApplied() {
  showStatus();
  for (PlantTile *t : tiles()) t->update();
}

void RegisterPlantWindow(TfrmMain &main) {
  main.setActionHandler(QStringLiteral("actPlant"), [&main] {
    DatabaseRuleSettings rule;
    if (!StationDatabaseRule(Run().settingsFile(), rule)) {
      ShowInfo(LangText(QStringLiteral("PlantNoDatabase")));
      return;
    }
    auto *w = new PlantWindow(&main, main.mdiArea());
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setRule(rule);
    w->show();
  });
}
