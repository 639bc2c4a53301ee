#pragma once
#include <QMainWindow>

class QMdiArea;
class QLabel;

// The MDI frame.
class TfrmMain : public QMainWindow {
  Q_OBJECT
public:
  explicit TfrmMain(QWidget *parent = nullptr);
  ~TfrmMain() override;

  // Opens a project file as the workbook; false (after a message) when it cannot be read.
  bool OpenProjectFile(const QString &path);
  void NewWorkbook();
  void RefreshCaption();
  void RefreshAllTexts();
  QMdiArea *mdiArea() const { return m_mdi; }

public Q_SLOTS:
  void clipboardChanged();

protected:
  void closeEvent(QCloseEvent *event) override;

private:
  void buildMenus();
  QMdiArea *m_mdi;
  QLabel *m_statusPanels[4];
  QString m_appliedLanguage;
};
