#pragma once
#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <vector>

#include "acquisition/databaseconnection.h"
#include "acquisition/databaserule.h"
#include "acquisition/plantstore.h"
#include "ui/common/tbaseform.h"

class QAction;
class QLabel;
class QLineEdit;
class QMdiArea;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TfrmCharts;

// One characteristic on the plant window: its state colour (red while an alarm waits, otherwise the
// capability grade of its window), name, last value and sparkline. Double-click opens its chart.
class PlantTile : public QWidget {
  Q_OBJECT
 public:
  explicit PlantTile(QWidget *parent = nullptr);
  void setState(const PlantState &state);
  const PlantState &state() const { return m_state; }
  QColor stateColour() const;
  QSize sizeHint() const override { return {190, 96}; }

 signals:
  void opened(const QString &name);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

 private:
  PlantState m_state;
};

// The plant: every characteristic of the plant database as a tile, grouped by line and station,
// kept up to date as readings arrive; a search narrows it, a double-click opens a chart in the
// program's chart window, and the Pareto of alarm causes is one command away.
class PlantWindow : public TBaseForm {
  Q_OBJECT
 public:
  // Charts open in `mdi` (windows of their own without one).
  explicit PlantWindow(QWidget *parent = nullptr, QMdiArea *mdi = nullptr);
  ~PlantWindow() override;
  // Connects to the plant database and shows it; false (with the reason on the window) when it fails.
  bool setRule(const DatabaseRuleSettings &rule);
  // Reads what changed (everything when `all`); false when the database cannot be read.
  bool refresh(bool all = false);
  std::vector<PlantTile *> tiles() const;  // every tile, shown or filtered out
  TfrmCharts *openChart(const QString &name);
  // The Pareto of the causes of every acknowledged alarm.
  TfrmCharts *openCauses();

  QLabel *lblSearch = nullptr, *lblStatus = nullptr;
  QLineEdit *edtSearch = nullptr;
  QPushButton *btnCauses = nullptr;
  QAction *actCauses = nullptr;
  QScrollArea *scroll = nullptr;

 protected:
  void languageApplied() override;

 private:
  void rebuild();
  void applyFilter();
  void showStatus();

  DatabaseRuleSettings m_rule;
  DatabaseConnection m_db;
  std::vector<PlantState> m_states;
  QDateTime m_watermark;
  QTimer m_poll;
  QWidget *m_groups = nullptr;
  QVBoxLayout *m_groupLayout = nullptr;
  QPointer<QMdiArea> m_mdi;
  QString m_error;
};

// Opens the plant window of the station's plant database (setting StationDatabase).
class TfrmMain;
void RegisterPlantWindow(TfrmMain &main);
