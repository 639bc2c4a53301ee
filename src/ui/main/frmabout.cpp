#include "ui/main/frmabout.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/language.h"
#include "app/runstate.h"
#include "app/startup.h"

TfrmAbout::TfrmAbout(QWidget *parent) : TBaseForm(parent) {
  setObjectName(QStringLiteral("frmAbout"));
  auto *layout = new QVBoxLayout(this);
  m_product = new QLabel(QString::fromLatin1(kProductName), this);
  QFont big = m_product->font();
  big.setPointSize(14);
  big.setBold(true);
  m_product->setFont(big);
  m_version = new QLabel(this);
  m_company = new QLabel(this);
  layout->addWidget(m_product);
  layout->addWidget(m_version);
  layout->addWidget(m_company);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->setObjectName(QStringLiteral("btnOK"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  languageApplied();
}

void TfrmAbout::languageApplied() {
  setWindowTitle(LangText("About"));
  m_version->setText(LangText("Version") + QStringLiteral(" ") +
                     (Run().productVersion.isEmpty() ? ProductVersion() : Run().productVersion));
  m_company->setText(Run().companyName);
  m_company->setVisible(!Run().companyName.trimmed().isEmpty());
  if (auto *box = findChild<QDialogButtonBox *>())
    if (QPushButton *ok = box->button(QDialogButtonBox::Ok)) ok->setText(LangText("BCOK"));
}

QString TfrmAbout::productText() const { return m_product->text(); }
QString TfrmAbout::versionText() const { return m_version->text(); }
QString TfrmAbout::companyText() const { return m_company->text(); }
