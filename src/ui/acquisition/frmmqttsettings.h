#pragma once
#include <memory>

#include "acquisition/mqttsource.h"
#include "ui/common/tbaseform.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

// The broker, its credentials and TLS files, and what the messages hold: a topic per characteristic
// or one topic with JSON payloads. "Test" connects with what the form shows and lists each message
// as it comes with the reading it gives or why it gives none. The password goes to the keychain,
// never to the settings file.
class TfrmMqttSettings : public TBaseForm {
  Q_OBJECT
 public:
  explicit TfrmMqttSettings(QWidget *parent = nullptr);
  ~TfrmMqttSettings() override;
  void setSettingsFile(const QString &file);
  MqttSettings settingsShown() const;
  void showSettings(const MqttSettings &s);

  QLabel *lblHost, *lblPort, *lblClientId, *lblUser, *lblPassword, *lblKeepAlive, *lblCaFile, *lblCertFile,
      *lblKeyFile, *lblJsonTopic, *lblValuePath, *lblTimePath, *lblCharacteristicPath, *lblLive;
  QLineEdit *edtHost, *edtClientId, *edtUser, *edtPassword, *edtCaFile, *edtCertFile, *edtKeyFile,
      *edtJsonTopic, *edtValuePath, *edtTimePath, *edtCharacteristicPath;
  QSpinBox *spnPort, *spnKeepAlive;
  QCheckBox *cbTls;
  QGroupBox *gbBroker, *gbPayload;
  QRadioButton *rbPlain, *rbJson;
  QTableWidget *tblTopics;
  QPushButton *btnAddTopic, *btnDeleteTopic, *btnTest, *btnOK, *btnCancel;
  QPlainTextEdit *memLive;

  // The live test's connection while it runs (tests watch it).
  MqttSource *liveSource() const { return m_live.get(); }
  static constexpr int LiveLines = 500;

 public slots:
  void btnTestClick();
  void btnOKClick();

 protected:
  void languageApplied() override;

 private:
  void updateEnabled();
  void stopTest();
  void addLiveLine(const QString &line);
  bool savePassword();

  QString m_file;
  std::unique_ptr<MqttSource> m_live;
};

// The words for why a message gave no reading, in the active language.
QString MqttBrokenText(MqttBroken why);
