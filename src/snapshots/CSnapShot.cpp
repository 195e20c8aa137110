#include "snapshots/CSnapShot.h"

#include "auditdlg/COutputPrintDialog.h"
#include "common/SettingsKeys.h"
#include "gui/EvidenceFolders.h"
#include "gui/IsoDateTime.h"
#include "gui/TextDrawing.h"
#include "library/CPackage.h"
#include "snapshots/COutputFileDialog.h"
#include "snapshots/CPicturePopup.h"
#include "snapshots/SnapshotDisclosure.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QSettings>
#include <QStringList>

#include <malloc.h>

#include <algorithm>
#include <mutex>

namespace {

// The viewer's picture area (200 x 105 less 10 on every side); the reduced
// copy is made for it.
constexpr int kReducedWidth = 180;
constexpr int kReducedHeight = 85;
// The printed page: its dots, the least margin of a PDF page, and the band
// of the heading (two lines and the rule under them) in dots.
constexpr int kPrintDotsPerInch = 600;
constexpr double kLeastPdfMarginMm = 10.0;
constexpr int kHeadingHeight = 300;

} // namespace

CSnapShot::CSnapShot(CSnapshotRequest request)
    : m_request(std::move(request)), m_tCreated(QDateTime::currentSecsSinceEpoch())
{
}

CSnapShot::CSnapShot(const QString& strPath, const QString& strSourceName, std::int64_t nMediaTime)
    : CSnapShot([&] {
          CSnapshotRequest request;
          request.strPath = strPath;
          request.bWritten = true;
          request.strSourceName = strSourceName;
          request.nMediaTime = nMediaTime;
          return request;
      }())
{
}

QString CSnapShot::Frame() const
{
    return m_request.bFrameNoted ? m_request.FrameText() : QString();
}

QString CSnapShot::ProvenanceText() const
{
    if (m_request.strSourceName.isEmpty())
        return {};
    QStringList arrLines{QStringLiteral("Source Video: ") + m_request.strSourceName};
    if (!m_request.strCamera.isEmpty())
        arrLines << QStringLiteral("Camera: ") + m_request.strCamera;
    const QString strSha256 = SourceSha256();
    arrLines << QStringLiteral("Source Video SHA-256: ") +
                    (strSha256.isEmpty() ? QStringLiteral("not known yet") : strSha256);
    if (const QString strFrame = Frame(); !strFrame.isEmpty())
        arrLines << QStringLiteral("Frame: ") + strFrame;
    if (m_request.nMediaTime >= 0)
        arrLines << QStringLiteral("Media Time: %1 ms").arg(m_request.nMediaTime);
    if (!m_request.strClockTime.isEmpty())
        arrLines << QStringLiteral("Clock Time: ") + m_request.strClockTime;
    if (!m_request.strView.isEmpty())
        arrLines << m_request.strView;
    return arrLines.join(QLatin1Char('\n'));
}

QString CSnapShot::SourceSha256() const
{
    if (!m_request.strSourceSha256.isEmpty() || m_pPackage == nullptr || m_request.strSourcePath.isEmpty())
        return m_request.strSourceSha256;
    return QString::fromStdString(m_pPackage->KnownSha256(m_request.strSourcePath.toStdString()));
}

CSnapShot::~CSnapShot()
{
    if (!m_request.strPath.isEmpty())
        QFile::remove(m_request.strPath);
}

bool CSnapShot::LoadPicture()
{
    if (m_bImageLoaded)
        return true;
    const int nDot = m_request.strPath.lastIndexOf(QLatin1Char('.'));
    const QString strExtension = nDot < 0 ? QString() : m_request.strPath.mid(nDot + 1).toLower();
    if (strExtension != QLatin1String("png"))
        return false;
    // The full picture lives only until its reduced copy is made. The C
    // library would move such large buffers onto its heap after the first
    // one is freed, where each kept reduced copy pins the space of a full
    // picture; a fixed threshold keeps them mapped and given back when freed.
    // It is set low (16 KiB, from the first snapshot on): the decoder's,
    // the engine's and the page's smaller passing buffers of each snapshot
    // (tens of KiB) otherwise leave holes between the kept reduced copies.
    // In the snapshot benchmark 300 snapshots grew the resident memory by
    // 25.3 MiB with 256 KiB, 26.8 with 64 KiB, 17.2 with 32 KiB and 11.5
    // with 16 KiB.
    static std::once_flag s_mapped;
    std::call_once(s_mapped, [] { ::mallopt(M_MMAP_THRESHOLD, 16 * 1024); });
    const QImage full = CImageEx::DecodePng(m_request.strPath);
    if (full.isNull())
        return false;
    m_sizePicture = full.size();
    const QSize reduced = FitSize(kReducedWidth, kReducedHeight, full.width(), full.height());
    m_imgReduced =
        full.scaled(reduced.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    m_bImageLoaded = true;
    return true;
}

QImage CSnapShot::FullPicture() const
{
    if (!m_bImageLoaded)
        return {};
    return CImageEx::DecodePng(m_request.strPath);
}

void CSnapShot::DrawPicture(QPainter& painter, const QRect& rcDest)
{
    if (!m_bImageLoaded && !LoadPicture()) {
        m_rcLastDrawn = rcDest;
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (rcDest.width() <= m_imgReduced.width() && rcDest.height() <= m_imgReduced.height()) {
        painter.drawImage(rcDest, m_imgReduced);
    } else {
        const QImage full = FullPicture();
        if (!full.isNull())
            painter.drawImage(rcDest, full);
    }
    painter.restore();
    m_rcLastDrawn = rcDest;
}

QSize CSnapShot::FitSize(int nWidth, int nHeight, int nPictureWidth, int nPictureHeight)
{
    if (nPictureWidth <= 0 || nPictureHeight <= 0)
        return {0, 0};
    const double w0 = nPictureWidth;
    const double h0 = nPictureHeight;
    int nFitWidth = 0;
    int nFitHeight = 0;
    if (nPictureWidth > nPictureHeight) {
        nFitHeight = static_cast<int>(nWidth / w0 * h0);
        if (nFitHeight > nHeight) {
            nFitHeight = nHeight;
            nFitWidth = static_cast<int>(nHeight / h0 * w0);
        } else {
            nFitWidth = nWidth;
        }
    } else {
        nFitWidth = static_cast<int>(nHeight / h0 * w0);
        if (nFitWidth > nWidth) {
            nFitWidth = nWidth;
            nFitHeight = static_cast<int>(nWidth / w0 * h0);
        } else {
            nFitHeight = nHeight;
        }
    }
    return {nFitWidth, nFitHeight};
}

QRect CSnapShot::FitRect(const QRect& rcAvailable) const
{
    const QSize size =
        FitSize(rcAvailable.width(), rcAvailable.height(), m_sizePicture.width(), m_sizePicture.height());
    return {0, 0, size.width(), size.height()};
}

// ---------------------------------------------------------------- saving

CImageEx::Format CSnapShot::SaveTarget(QString& strPath)
{
    const int nSlash = strPath.lastIndexOf(QLatin1Char('/'));
    const int nDot = strPath.lastIndexOf(QLatin1Char('.'));
    const bool bHasExtension = nDot > nSlash;
    const QString strExtension = bHasExtension ? strPath.mid(nDot + 1) : QString();
    if (strExtension == QLatin1String("png"))
        return CImageEx::Format::Png;
    if (strExtension == QLatin1String("tiff"))
        return CImageEx::Format::Tiff;
    if (strExtension != QLatin1String("jpg"))
        strPath = (bHasExtension ? strPath.left(nDot) : strPath) + QStringLiteral(".jpg");
    return CImageEx::Format::Jpeg;
}

CImageDescription CSnapShot::Description() const
{
    CImageDescription description;
    description.strSourceName = m_request.strSourceName;
    description.strCamera = m_request.strCamera;
    description.strSourceSha256 = SourceSha256();
    description.nMediaTime = m_request.nMediaTime;
    description.strFrame = Frame();
    description.strClockTime = m_request.strClockTime;
    description.strView = m_request.strView;
    description.dtTaken = QDateTime::fromSecsSinceEpoch(m_tCreated).toLocalTime();
    description.strSummary = m_strSummary;
    const QString strVersion = QCoreApplication::applicationVersion();
    description.strSoftware =
        strVersion.isEmpty() ? QStringLiteral("QVV Player") : QStringLiteral("QVV Player %1").arg(strVersion);
    return description;
}

bool CSnapShot::WritePicture(const QString& strPath, CImageEx::Format format, QString& strError) const
{
    const QImage full = FullPicture();
    if (full.isNull()) {
        strError = QStringLiteral("The snapshot's picture cannot be read.");
        return false;
    }
    return CImageEx::Save(full, strPath, format, Description(), strError);
}

QString CSnapShot::ProposedName(const QString& strType) const
{
    // The recording's name without its type, and the frame from 1: each
    // saved still names where it came from before it is opened.
    QString strName = m_request.strSourcePath.isEmpty()
                          ? QStringLiteral("snapshot")
                          : QFileInfo(m_request.strSourcePath).completeBaseName();
    if (m_request.bFrameNoted && m_request.nFrame > 0)
        strName += QStringLiteral("_f%1").arg(m_request.nFrame);
    return strName + QLatin1Char('.') + strType;
}

QString CSnapShot::SaveAs(QWidget* pParent, const QStringList& arrEvidenceFolders)
{
    // The types in their fixed order; the one last saved as is proposed.
    const QStringList arrTypes{QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("tiff")};
    const QStringList arrFilters{QStringLiteral("JPG File (*.jpg)"), QStringLiteral("PNG File (*.png)"),
                                 QStringLiteral("TIFF File (*.tiff)")};
    QSettings settings;
    const qsizetype nType =
        std::max<qsizetype>(0, arrTypes.indexOf(settings.value(SettingsKeys::kSnapshotSaveType).toString()));
    COutputFileDialog dialog(pParent, QStringLiteral("Save As:"), QDir::homePath(),
                             arrFilters.join(QStringLiteral(";;")), arrEvidenceFolders);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("jpg"));
    dialog.selectNameFilter(arrFilters[nType]);
    dialog.selectFile(ProposedName(arrTypes[nType]));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString strChosen = dialog.selectedFiles().constFirst();
    QString strPath = strChosen;
    const CImageEx::Format format = SaveTarget(strPath);
    // The dialog asked about the name the user typed; a name changed to
    // ".jpg" may hit another file, which is not replaced without asking.
    if (strPath != strChosen && QFileInfo::exists(strPath)) {
        QMessageBox ask(QMessageBox::Question, QStringLiteral("Save As:"),
                        QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(strPath),
                        QMessageBox::Yes | QMessageBox::No, pParent);
        ask.setTextFormat(Qt::PlainText);
        if (ask.exec() != QMessageBox::Yes)
            return {};
    }
    QString strError;
    if (!WritePicture(strPath, format, strError)) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Error!"),
                        QStringLiteral("Unable to save snapshot to:\n%1\n%2").arg(strPath, strError),
                        QMessageBox::Ok, pParent);
        box.setTextFormat(Qt::PlainText);
        box.exec();
        return {};
    }
    settings.setValue(SettingsKeys::kSnapshotSaveType, format == CImageEx::Format::Png    ? arrTypes[1]
                                                       : format == CImageEx::Format::Tiff ? arrTypes[2]
                                                                                          : arrTypes[0]);
    return strPath;
}

// ---------------------------------------------------------------- printing

QString CSnapShot::CreatedText() const
{
    return IsoDateTimeText(QDateTime::fromSecsSinceEpoch(m_tCreated).toLocalTime());
}

QString CSnapShot::HeadingText() const
{
    QStringList arrParts;
    const auto add = [&](const char* strName, const QString& strValue) {
        if (!strValue.isEmpty())
            arrParts << QString::fromLatin1(strName) + QStringLiteral(": ") + strValue;
    };
    add("Package", m_request.strPackage);
    add("Camera", m_request.strCamera);
    add("File", m_request.strSourceName);
    add("Frame", Frame());
    return arrParts.join(QStringLiteral("   "));
}

QString CSnapShot::FrameLineText() const
{
    QStringList arrParts;
    if (const QString strFrame = Frame(); !strFrame.isEmpty())
        arrParts << QStringLiteral("Frame: ") + strFrame;
    if (!m_request.strClockTime.isEmpty())
        arrParts << QStringLiteral("Clock Time: ") + m_request.strClockTime;
    return arrParts.join(QStringLiteral("   "));
}

void CSnapShot::DrawPage(QPainter& painter, const QRect& pageRect) const
{
    const QImage full = FullPicture();
    const int nPageWidth = pageRect.width();
    // A picture of a zoomed or adjusted view carries its record below it:
    // the recording's identity and the view, a line each.
    const QStringList arrRecord = m_request.strView.isEmpty()
                                      ? QStringList()
                                      : ProvenanceText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    constexpr int kRecordLine = 110;
    const int nRecordHeight =
        arrRecord.isEmpty() ? 0 : 100 + kRecordLine * static_cast<int>(arrRecord.size());
    const QSize fit =
        FitSize(nPageWidth - 1000, pageRect.height() - 1000 - nRecordHeight, full.width(), full.height());
    int nTop = 500;
    const CTextFont font{QStringLiteral("Arial"), 100, 40, 400};
    const int x0 = pageRect.left();
    const int y0 = pageRect.top();
    if (!m_strSummary.isEmpty())
        DrawTextAt(painter, x0 + 100, y0 + 100, m_strSummary, font);
    // The time at its place, or moved left to end inside a narrower page.
    const QString strCreated = CreatedText();
    const int nCreatedWidth =
        QFontMetrics(MakeFont(font, painter.device()), painter.device()).horizontalAdvance(strCreated);
    DrawTextAt(painter, std::min(x0 + 3500, pageRect.right() - nCreatedWidth), y0 + 100, strCreated, font);
    // The line between the heading and the details, which begin at 300.
    const QString strFrameLine = FrameLineText();
    if (!strFrameLine.isEmpty())
        DrawTextAt(painter, x0 + 100, y0 + 200, strFrameLine, font);
    if (!m_strDetails.isEmpty()) {
        DrawTextWrapped(painter,
                        QRect(QPoint(x0 + 100, y0 + 300),
                              QPoint(std::min(x0 + 4500 - 1, pageRect.right()), y0 + 2000 - 1)),
                        m_strDetails, font);
        nTop = 1200;
    }
    if (full.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(x0 + nPageWidth / 2 - fit.width() / 2, y0 + nTop, fit.width(), fit.height()),
                      full);
    painter.restore();
    int y = y0 + nTop + fit.height() + 100;
    for (const QString& strLine : arrRecord) {
        DrawTextAt(painter, x0 + 100, y, strLine, font);
        y += kRecordLine;
    }
}

void CSnapShot::PrintSnapshot(QWidget* pParent, const QStringList& arrEvidenceFolders)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("snapshot"));
    printer.setFromTo(1, 1);
    // A PDF file is one of the printers; never one inside the package.
    COutputPrintDialog dialog(&printer, arrEvidenceFolders, pParent);
    dialog.setMinMax(1, 1);
    dialog.setFromTo(1, 1);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintAndRecord(printer, arrEvidenceFolders);
}

bool CSnapShot::PrintAndRecord(QPrinter& printer, const QStringList& arrEvidenceFolders) const
{
    if (!PrintTo(printer))
        return false;
    const bool bFile = printer.outputFormat() == QPrinter::PdfFormat;
    QueueSnapshotPageDisclosure(Request(), bFile ? printer.outputFileName() : QString(),
                                bFile ? QString() : printer.printerName(), arrEvidenceFolders.value(0));
    return true;
}

bool CSnapShot::PrintTo(QPrinter& printer) const
{
    // The page is laid out in dots of 600 per inch; it keeps inside what the
    // printer can print, and a PDF page keeps a margin a printer of it can.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        printer.setResolution(kPrintDotsPerInch);
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    const double fLeast = printer.outputFormat() == QPrinter::PdfFormat ? kLeastPdfMarginMm : 0.0;
    const QMarginsF least = layout.minimumMargins();
    const QMarginsF now = layout.margins();
    layout.setMargins(QMarginsF(
        std::max({now.left(), least.left(), fLeast}), std::max({now.top(), least.top(), fLeast}),
        std::max({now.right(), least.right(), fLeast}), std::max({now.bottom(), least.bottom(), fLeast})));
    printer.setFullPage(false);
    printer.setPageLayout(layout);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Without the full page the painter's origin is the printable area's
    // top-left corner, and the device is as large as that area.
    DrawPrintedPage(painter, QRect(0, 0, printer.width(), printer.height()));
    return painter.end();
}

void CSnapShot::DrawPrintedPage(QPainter& painter, const QRect& printable) const
{
    // The heading says what the page shows before anything else does:
    // package, camera, file and frame, bold, over a rule.
    const CTextFont heading{QStringLiteral("Arial"), 100, 40, 700};
    const QString strHeading = HeadingText();
    int nBodyTop = printable.top();
    if (!strHeading.isEmpty()) {
        DrawTextWrapped(painter,
                        QRect(printable.left(), printable.top(), printable.width(), kHeadingHeight - 40),
                        strHeading, heading);
        painter.save();
        painter.setPen(QPen(Qt::black, 4));
        painter.drawLine(printable.left(), printable.top() + kHeadingHeight - 20, printable.right(),
                         printable.top() + kHeadingHeight - 20);
        painter.restore();
        nBodyTop += kHeadingHeight;
    }
    DrawPage(painter,
             QRect(printable.left(), nBodyTop, printable.width(), printable.bottom() - nBodyTop + 1));
}

// ---------------------------------------------------------------- preview

QWidget* CSnapShot::ShowPreview()
{
    if (!m_bImageLoaded)
        return nullptr;
    const QImage full = FullPicture();
    if (full.isNull())
        return nullptr;
    auto* pPopup = new CPicturePopup(full);
    pPopup->move(0, 0);
    pPopup->show();
    return pPopup;
}

void CSnapShot::SetNotes(const QString& strSummary, const QString& strDetails)
{
    m_strSummary = strSummary;
    m_strDetails = strDetails;
}
