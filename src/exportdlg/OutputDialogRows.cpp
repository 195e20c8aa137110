/*
 * Builds the rows that end an output dialog: the file field with Browse, then a hidden red refusal
 * line above Export and Cancel, all added to the caller's layout and parented to the dialog.
 */
#include "exportdlg/OutputDialogRows.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

QLineEdit* AddOutputFileRow(QDialog* pDialog, QVBoxLayout* pLayout, const QString& strLabel,
                            const QString& strFile, std::function<void()> browse)
{
    auto* pFileRow = new QHBoxLayout;
    pFileRow->addWidget(new QLabel(strLabel, pDialog));
    auto* pFile = new QLineEdit(strFile, pDialog);
    pFile->setMinimumWidth(360);
    pFileRow->addWidget(pFile, 1);
    auto* pBrowse = new QPushButton(QStringLiteral("Browse..."), pDialog);
    // The dialog is the connection's context, so browse is never called after the dialog is
    // destroyed.
    QObject::connect(pBrowse, &QPushButton::clicked, pDialog, std::move(browse));
    pFileRow->addWidget(pBrowse);
    pLayout->addLayout(pFileRow);
    return pFile;
}

QLabel* AddRefusalAndButtons(QDialog* pDialog, QVBoxLayout* pLayout)
{
    auto* pError = new QLabel(pDialog);
    pError->setTextFormat(Qt::PlainText);
    pError->setWordWrap(true);
    pError->setStyleSheet(QStringLiteral("color: #b00000"));
    pError->hide();
    pLayout->addWidget(pError);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, pDialog);
    pButtons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Export"));
    // Connecting to QDialog's virtual accept still runs a subclass's override, with its checks.
    QObject::connect(pButtons, &QDialogButtonBox::accepted, pDialog, &QDialog::accept);
    QObject::connect(pButtons, &QDialogButtonBox::rejected, pDialog, &QDialog::reject);
    pLayout->addWidget(pButtons);
    return pError;
}
