/*
 * Builds a fixed-size about dialog with the program icon at the top left, the name and version
 * text beside it, and an OK button that closes it; the constructor gets that text from
 * VersionText.
 */
#include "app/CAboutDlg.h"

#include "common/ProgramVersion.h"

#include "gui/Pictures.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAboutDlg::CAboutDlg(QWidget* pParent) : QDialog(pParent)
{
    setWindowTitle(QStringLiteral("About QVVPlayer"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pRow = new QHBoxLayout;
    auto* pIcon = new QLabel(this);
    pIcon->setPixmap(QIcon(PicturePath(Picture::ProgramIcon)).pixmap(32, 32));
    pRow->addWidget(pIcon, 0, Qt::AlignTop);
    auto* pText = new QLabel(QString::fromStdString(VersionText()), this);
    pText->setObjectName(QStringLiteral("AboutText"));
    // Stretch 1 gives the text all the spare width, so the icon keeps its 32-pixel column.
    pRow->addWidget(pText, 1);
    pLayout->addLayout(pRow);
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    pLayout->addWidget(pButtons);
    // Each side is the larger of the layout's hint and the minimum, so a short text still gives
    // 350 by 110.
    setFixedSize(sizeHint().expandedTo(QSize(350, 110)));
}

CAboutDlg::~CAboutDlg() = default;

std::string CAboutDlg::VersionText()
{
    return std::string("Quorvin Video Player, Version ") + kProgramVersion;
}
