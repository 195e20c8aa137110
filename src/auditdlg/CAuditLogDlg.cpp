#include "auditdlg/CAuditLogDlg.h"

#include "audit/CDisplayFilterList.h"
#include "auditdlg/AuditCellDrawing.h"
#include "auditdlg/AuditReportDisclosure.h"
#include "auditdlg/AuditReportFileName.h"
#include "auditdlg/AuditReportPdf.h"
#include "auditdlg/CAuditGrid.h"
#include "auditdlg/CAuditReport.h"
#include "auditdlg/COutputPrintDialog.h"
#include "common/CFileReplacement.h"
#include "common/FileCreationMask.h"
#include "gui/PackageText.h"
#include "gui/Pictures.h"
#include "review/DisclosureQueue.h"

#include <QComboBox>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QSignalBlocker>

#include <optional>

namespace {

// Dialog units to pixels at 8-point "MS Shell Dlg".
constexpr int DluX(int x)
{
    return x * 6 / 4;
}
constexpr int DluY(int y)
{
    return y * 13 / 8;
}
QRect DluRect(int x, int y, int width, int height)
{
    return QRect(DluX(x), DluY(y), DluX(width), DluY(height));
}

const char* const kExpandAllText = "Expand All";
const char* const kCollapseAllText = "Collapse All";

// The resolution of report pages written to a PDF file, in dots per inch:
// the header's positions and sizes are printer dots made for it.
constexpr int kPdfResolution = 600;

} // namespace

CAuditLogDlg::CAuditLogDlg(const CAuditLog& log, QWidget* pParent) : QDialog(pParent), m_log(log)
{
    setWindowTitle(QStringLiteral("Audit Log"));
    setFont(AuditGridFont());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(DluX(458), DluY(282));

    // The dialog's own copy, unfiltered.
    m_log.SetFilter(std::string());

    // The two fixed labels keep their places; where this system's face is
    // wider than the one the dialog was laid out for, they grow to their
    // text (the caption to the right, "Display:" to the left) rather than
    // cut it.
    // Every control in the dialog's font: the system's theme names its own
    // fonts for some kinds of control, which they would take instead.
    const auto inDialogFont = [this](auto* pControl) {
        pControl->setFont(font());
        return pControl;
    };
    auto* caption = inDialogFont(new QLabel(QStringLiteral("Audit log detail for Recording:"), this));
    QRect captionRect = DluRect(7, 9, 96, 8);
    captionRect.setWidth(qMax(captionRect.width(), caption->sizeHint().width()));
    caption->setGeometry(captionRect);
    m_lblRecordingID = inDialogFont(new QLabel(this));
    m_lblRecordingID->setObjectName(QStringLiteral("recordingID"));
    QRect idRect = DluRect(111, 9, 197, 8);
    idRect.setLeft(qMax(idRect.left(), captionRect.right() + 6));
    m_lblRecordingID->setGeometry(idRect);
    m_lblRecordingID->setTextFormat(Qt::PlainText);
    auto* display = inDialogFont(new QLabel(QStringLiteral("Display:"), this));
    QRect displayRect = DluRect(353, 9, 26, 8);
    displayRect.setLeft(qMin(displayRect.left(), displayRect.right() - display->sizeHint().width()));
    display->setGeometry(displayRect);

    m_grid = new CAuditGrid(this);
    m_grid->setGeometry(DluRect(7, 26, 444, 229));
    m_grid->SetLog(&m_log);
    m_grid->Populate();

    m_strRecordingID = m_log.GetRecordingEventID();
    m_lblRecordingID->setText(IsolatedText(m_strRecordingID));

    m_cmbDisplay = inDialogFont(new QComboBox(this));
    m_cmbDisplay->setEditable(false);
    for (int index = 0; index < CDisplayFilterList::kLabelCount; ++index) {
        const std::string_view label = CDisplayFilterList::GetLabel(index);
        m_cmbDisplay->insertItem(index,
                                 QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size())));
    }
    m_cmbDisplay->setCurrentIndex(0);
    const QRect list = DluRect(382, 7, 69, 122);
    m_cmbDisplay->setGeometry(list.x(), list.y(), list.width(), m_cmbDisplay->sizeHint().height());
    m_cmbDisplay->setMaxVisibleItems(CDisplayFilterList::kLabelCount);

    m_btnExpand = inDialogFont(new QPushButton(QString::fromLatin1(kExpandAllText), this));
    m_btnExpand->setGeometry(DluRect(7, 260, 67, 15));
    m_btnExpand->setCheckable(true);
    QIcon expandIcon;
    expandIcon.addPixmap(QPixmap(PicturePath(Picture::AuditExpandOff)), QIcon::Normal, QIcon::Off);
    expandIcon.addPixmap(QPixmap(PicturePath(Picture::AuditExpandOn)), QIcon::Normal, QIcon::On);
    m_btnExpand->setIcon(expandIcon);
    m_btnExpand->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 4px; }"));
    m_btnExpand->setAutoDefault(false);

    m_btnPrint = inDialogFont(new QPushButton(QStringLiteral("Print"), this));
    m_btnPrint->setGeometry(DluRect(345, 261, 50, 14));
    m_btnPrint->setAutoDefault(false);
    m_btnClose = inDialogFont(new QPushButton(QStringLiteral("Close"), this));
    m_btnClose->setGeometry(DluRect(401, 261, 50, 14));
    m_btnClose->setDefault(true);

    connect(m_cmbDisplay, &QComboBox::currentIndexChanged, this, [this] { OnDisplayChange(); });
    connect(m_btnExpand, &QPushButton::clicked, this, [this] { OnExpandAll(); });
    connect(m_btnPrint, &QPushButton::clicked, this, [this] { OnPrint(); });
    connect(m_btnClose, &QPushButton::clicked, this, &QDialog::accept);
    m_grid->setFocus();
}

CAuditLogDlg::~CAuditLogDlg() = default;

void CAuditLogDlg::OnDisplayChange()
{
    const int index = m_cmbDisplay->currentIndex();
    if (index < 0)
        return;
    // Index 0 and anything outside the list show every group.
    m_log.SetFilter(CDisplayFilterList::GetActionKey(index));
    m_grid->Refresh();
}

bool CAuditLogDlg::ShowModal(const CAuditLog* pLog, QWidget* pParent,
                             const std::function<void(CAuditLogDlg&)>& prepare)
{
    if (pLog == nullptr) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"),
                        QStringLiteral("Audit Log for this View is not available."), QMessageBox::Ok,
                        pParent);
        box.exec();
        return false;
    }
    CAuditLogDlg dialog(*pLog, pParent);
    if (prepare)
        prepare(dialog);
    dialog.exec();
    return true;
}

void CAuditLogDlg::OnExpandAll()
{
    m_grid->FlipExpansion();
    // Expanded now means a next click closes the groups.
    m_btnExpand->setText(QString::fromLatin1(m_grid->IsExpanded() ? kCollapseAllText : kExpandAllText));
}

void CAuditLogDlg::OnPrint()
{
    // The whole log, with the printed row heights and every group open.
    {
        const QSignalBlocker blocker(m_cmbDisplay);
        m_cmbDisplay->setCurrentIndex(0);
    }
    m_log.SetFilter(std::string());
    m_grid->SetPrinting(true);
    m_grid->Refresh();
    if (!m_grid->IsExpanded())
        OnExpandAll();

    const auto backToScreen = [this] {
        m_grid->SetPrinting(false);
        m_grid->Refresh();
    };

    QPrinter printer(QPrinter::HighResolution);
    if (!ChoosePrinter(printer)) {
        backToScreen();
        return;
    }
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(QStringLiteral("AuditLog"));
    std::optional<ReportEventFiles> files;
    if (m_eventFiles)
        files = m_eventFiles();
    const ReportEventFiles* pFiles = files ? &*files : nullptr;

    ReportPrintResult result = ReportPrintResult::printed;
    int nPages = 0;
    QString where = printer.printerName();
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        // A PDF file gets the pages qvvinspect --report writes, written whole
        // or not at all.
        where = printer.outputFileName();
        // The print dialog refuses such a file already; nothing else may
        // bring one here either.
        if (const QString strRefusal = COutputPrintDialog::Refusal(where, m_arrEvidenceFolders);
            !strRefusal.isEmpty()) {
            backToScreen();
            ShowPrintError(strRefusal);
            return;
        }
        // The file's name is replaced whole: a link there is replaced,
        // never followed, and a FIFO or a device is refused.
        CFileReplacement replacement(QFile::encodeName(where).toStdString(), NewFileMode());
        QFile file;
        // A file has no edge a printer cannot reach: the report's own
        // margins are all there is, as in the pages qvvinspect writes.
        const QPageLayout page(printer.pageLayout().pageSize(), QPageLayout::Landscape,
                               QMarginsF(0, 0, 0, 0));
        result = replacement.IsOpen() && file.open(replacement.Descriptor(), QIODevice::WriteOnly,
                                                   QFileDevice::DontCloseHandle)
                     ? PrintAuditReportPdf(file, m_grid->GetRows(), m_log.GetRecordingEventID(), page,
                                           kPdfResolution, &nPages, pFiles)
                     : ReportPrintResult::cannotStart;
        const bool bFlushed = file.isOpen() && file.flush() && file.error() == QFileDevice::NoError;
        file.close();
        if (result == ReportPrintResult::printed && (!bFlushed || !replacement.Commit()))
            result = ReportPrintResult::cannotStart;
    } else {
        result = PrintAuditReport(printer, m_grid->GetRows(), m_log.GetRecordingEventID(), &nPages, pFiles);
        if (result == ReportPrintResult::pageFailed)
            printer.abort();
    }
    backToScreen();
    // A report of an event of the open package goes into its disclosure
    // record: the file as read back, or the printer and the pages.
    if (result == ReportPrintResult::printed && pFiles != nullptr && !pFiles->packageDir.empty())
        QueueDisclosure(AuditReportDisclosure(
            *pFiles,
            printer.outputFormat() == QPrinter::PdfFormat ? QFile::encodeName(where).toStdString() : "",
            where.toStdString(), nPages, "qvvplayer"));

    if (result == ReportPrintResult::cannotStart || result == ReportPrintResult::pageFailed)
        ShowPrintError(QStringLiteral("The audit log report could not be printed to %1.").arg(where));
}

bool CAuditLogDlg::ChoosePrinter(QPrinter& printer)
{
    COutputPrintDialog dialog(&printer, m_arrEvidenceFolders, this);
    dialog.ProposeFileName(AuditReportFileName(m_strRecordingID));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // A PDF file is one of the printers to choose.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
}

void CAuditLogDlg::ShowPrintError(const QString& strMessage)
{
    // The message names the chosen file: shown as it is, never as markup.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"), strMessage, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
