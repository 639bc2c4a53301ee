#include "ui/acquisition/plantdatabasefeed.h"

#include <QDateTime>
#include <QLabel>
#include <QStatusBar>
#include <QSysInfo>
#include <vector>

#include "acquisition/stationdatabase.h"
#include "app/inifile.h"
#include "app/language.h"
#include "app/numbertext.h"
#include "app/runstate.h"
#include "ui/main/frmmain.h"
#include "workbook/sheet.h"
#include "workbook/workbookops.h"

namespace {
TPlantDatabaseFeed *g_feed = nullptr;
const int kRetryMs = 5000;
}  // namespace

TPlantDatabaseFeed::TPlantDatabaseFeed(TfrmMain &main) : QObject(&main), m_main(main) {
  g_feed = this;
  m_label = new QLabel(&main);
  m_label->setObjectName(QStringLiteral("lblPlantDatabase"));
  m_label->hide();
  main.statusBar()->addWidget(m_label);
  m_retry.setInterval(kRetryMs);
  connect(&m_retry, &QTimer::timeout, this, &TPlantDatabaseFeed::retry);
}

TPlantDatabaseFeed::~TPlantDatabaseFeed() {
  if (g_feed == this) g_feed = nullptr;
}

TPlantDatabaseFeed *TPlantDatabaseFeed::instance() { return g_feed; }

StationDatabase *TPlantDatabaseFeed::database() {
  if (!m_checked) {
    m_checked = true;
    DatabaseRuleSettings rule;
    const QString ini = Run().settingsFile();
    if (StationDatabaseRule(ini, rule)) {
      m_ruleName =
          IniReadString(ini, QStringLiteral("Application"), QStringLiteral("StationDatabase")).trimmed();
      m_db = std::make_unique<StationDatabase>(rule, QSysInfo::machineHostName(),
                                               StationQueueFile(Run().configFolder));
      // Readings left from an earlier run go first.
      if (m_db->pending() > 0) QTimer::singleShot(0, this, &TPlantDatabaseFeed::retry);
    }
  }
  return m_db.get();
}

bool TPlantDatabaseFeed::isOwnRule(const QString &ruleName) const {
  return !m_ruleName.isEmpty() && ruleName.compare(m_ruleName, Qt::CaseInsensitive) == 0;
}

qint64 TPlantDatabaseFeed::pending() const { return m_db ? m_db->pending() : 0; }

void TPlantDatabaseFeed::appendReading(const QString &source, const QString &characteristic, double value,
                                       const QDateTime &sampleTime) {
  StationDatabase *db = database();
  if (!db) return;
  db->append(source, characteristic,
             sampleTime.isValid() ? sampleTime.toUTC() : QDateTime::currentDateTimeUtc(), value);
  afterAppend();
}

void TPlantDatabaseFeed::appendSheet(const Sheet &sheet, const QString &source) {
  StationDatabase *db = database();
  if (!db) return;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  std::vector<StationReading> readings;
  const int firstRow = std::max(1, sheet.frozenRowCount());
  for (int c = 0; c < sheet.usedColCount(); ++c) {
    QString title = sheet.text(c, 0).trimmed();
    if (title.isEmpty()) title = sheet.caption() + QLatin1Char('!') + ColumnLetters(c);
    for (int r = firstRow; r < sheet.usedRowCount(); ++r) {
      const QString text = sheet.text(c, r).trimmed();
      if (IsNumericText(text)) readings.push_back({source, title, now, TextToFloatOrMissing(text)});
    }
  }
  db->appendMany(readings);
  afterAppend();
}

void TPlantDatabaseFeed::afterAppend() {
  const qint64 waiting = pending();
  if (waiting > 0) {
    m_label->setText(LangText(QStringLiteral("PlantDatabaseWaiting"))
                         .replace(QLatin1String("%1"), QString::number(waiting)));
    m_label->setToolTip(m_db ? m_db->lastError() : QString());
    m_label->show();
    if (!m_retry.isActive()) m_retry.start();
  } else {
    m_label->hide();
    m_retry.stop();
  }
}

void TPlantDatabaseFeed::retry() {
  if (m_db) m_db->flush();
  afterAppend();
}

TPlantDatabaseFeed *RegisterPlantDatabaseFeed(TfrmMain &main) { return new TPlantDatabaseFeed(main); }
