#pragma once
#include "ui/common/tbaseform.h"

class QLabel;

// The about box: product name, version and company name.
class TfrmAbout : public TBaseForm {
  Q_OBJECT
 public:
  explicit TfrmAbout(QWidget *parent = nullptr);
  QString productText() const;
  QString versionText() const;
  QString companyText() const;

 protected:
  void languageApplied() override;

 private:
  QLabel *m_product;
  QLabel *m_version;
  QLabel *m_company;
};
