// No text cut short: every window of the player, in the face the program
// chooses at start, gives each label, button and check box the room its text
// needs; and a microphone name longer than its label can grow is elided at a
// letter's edge with the whole name in the tooltip.

#include "PlayerTestSupport.h"
#include "ShellFixture.h"

#include "app/CAboutDlg.h"
#include "auditdlg/CAuditLogDlg.h"
#include "player/CElidedLabel.h"
#include "player/CQVVPlayerView.h"
#include "player/CTransportStrip.h"
#include "snapshots/CPicturePopup.h"
#include "snapshots/CSnapShot.h"
#include "snapshots/CSnapShotPreviewDlg.h"
#include "snapshots/CSnapShotWnd.h"
#include "snapshots/CThumbnailListCtrl.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QToolButton>
#include <QtMath>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace qvvtest;

namespace {

// The width a text takes on one line (mnemonic marks not counted), to the
// next whole pixel: a text a fraction of a pixel wider than its room is cut.
int TextWidth(const QWidget& widget, const QString& strText)
{
    int nWidest = 0;
    for (const QString& strLine : strText.split(QLatin1Char('\n')))
        nWidest = std::max(nWidest,
                           qCeil(QFontMetricsF(widget.font()).size(Qt::TextShowMnemonic, strLine).width()));
    return nWidest;
}

// Why a widget's text does not fit the room the widget gives it; empty when it fits.
std::string Overflow(const QWidget& widget)
{
    int nNeeded = 0;
    int nRoom = 0;
    QString strText;
    if (const auto* pLabel = qobject_cast<const QLabel*>(&widget)) {
        strText = pLabel->text();
        if (strText.isEmpty())
            return {};
        const QRect rcContents = pLabel->contentsRect().adjusted(pLabel->margin(), pLabel->margin(),
                                                                 -pLabel->margin(), -pLabel->margin());
        if (pLabel->wordWrap()) {
            nNeeded = pLabel->heightForWidth(pLabel->width());
            nRoom = pLabel->height();
        } else {
            const bool bRich = pLabel->textFormat() == Qt::RichText ||
                               (pLabel->textFormat() == Qt::AutoText && Qt::mightBeRichText(strText));
            if (bRich) {
                QTextDocument document;
                document.setDefaultFont(pLabel->font());
                document.setDocumentMargin(0);
                document.setHtml(strText);
                nNeeded = qCeil(document.idealWidth());
            } else {
                nNeeded = TextWidth(*pLabel, strText);
            }
            nRoom = rcContents.width() - std::max(0, pLabel->indent());
        }
    } else if (const auto* pButton = qobject_cast<const QAbstractButton*>(&widget)) {
        strText = pButton->text();
        if (strText.isEmpty())
            return {};
        const int nIcon = pButton->icon().isNull() ? 0 : pButton->iconSize().width() + 4;
        nNeeded = TextWidth(*pButton, strText) + nIcon;
        QStyleOptionButton option;
        option.initFrom(pButton);
        option.text = strText;
        option.icon = pButton->icon();
        option.iconSize = pButton->iconSize();
        if (qobject_cast<const QCheckBox*>(pButton) != nullptr) {
            nRoom = pButton->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, pButton).width();
        } else if (qobject_cast<const QRadioButton*>(pButton) != nullptr) {
            nRoom =
                pButton->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, pButton).width();
        } else if (const auto* pTool = qobject_cast<const QToolButton*>(pButton)) {
            if (pTool->toolButtonStyle() == Qt::ToolButtonIconOnly)
                return {};
            nNeeded = pTool->sizeHint().width();
            nRoom = pTool->width();
        } else {
            nRoom = pButton->style()->subElementRect(QStyle::SE_PushButtonContents, &option, pButton).width();
        }
    } else {
        return {};
    }
    if (nNeeded <= nRoom)
        return {};
    return widget.metaObject()->className() + std::string(" \"") + strText.toStdString() + "\" (" +
           widget.objectName().toStdString() + ") needs " + std::to_string(nNeeded) + " pixels, has " +
           std::to_string(nRoom);
}

// Every visible label, button and check box of a window whose text is cut.
std::vector<std::string> CutTexts(const QWidget& window)
{
    std::vector<std::string> arrCut;
    const QList<QWidget*> arrChildren = window.findChildren<QWidget*>();
    for (const QWidget* pWidget : arrChildren) {
        if (!pWidget->isVisibleTo(&window))
            continue;
        const std::string strWhy = Overflow(*pWidget);
        if (!strWhy.empty())
            arrCut.push_back(strWhy);
    }
    return arrCut;
}

// The texts the walk looked at, so a window that lost its controls does not pass unseen.
int TextsWalked(const QWidget& window)
{
    int nTexts = 0;
    for (const QWidget* pWidget : window.findChildren<QWidget*>()) {
        if (!pWidget->isVisibleTo(&window))
            continue;
        if (const auto* pLabel = qobject_cast<const QLabel*>(pWidget);
            pLabel != nullptr && !pLabel->text().isEmpty())
            ++nTexts;
        if (const auto* pButton = qobject_cast<const QAbstractButton*>(pWidget);
            pButton != nullptr && !pButton->text().isEmpty())
            ++nTexts;
    }
    return nTexts;
}

void ShowAndWait(QWidget& window)
{
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
}

// The demo package that `./run.sh` opens.
class TextFitTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { UseNullSoundDevice(); }
    // As the program ends: the main window closes first, so the engine passes
    // nothing on while the windows go.
    void TearDown() override
    {
        if (m_pFrame != nullptr)
            m_pFrame->close();
    }

    // The main window on a package, as the start-up makes it, with the
    // play list's first video playing.
    void OpenPlaying(const std::string& strPackage)
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Quorvin Video Player"));
        QCoreApplication::setApplicationName(QStringLiteral("QVVPlayer"));
        m_app.SetBaseFolder(strPackage);
        m_app.LoadVideoLibrary();
        m_pFrame = m_app.CreateMainFrame();
        ASSERT_NE(m_pFrame, nullptr);
        m_pFrame->setGeometry(0, 0, 1024, 768);
        ShowAndWait(*m_pFrame);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_pFrame->PlayListTree().IsFilling(); }, 10000));
        ASSERT_NE(m_pFrame->GetCurrentVideo(), nullptr);
        m_app.GetDocument()->OpenVideo(m_pFrame->GetCurrentVideo());
    }

    QLabel& MicLabel(bool bLeft) const
    {
        const CTransportStrip& strip = m_pFrame->GetActiveView()->Strip();
        return bLeft ? static_cast<QLabel&>(strip.LeftMicLabel()) : strip.RightMicLabel();
    }

    TempFolder m_folderLong{"qvv-long-mic"};
    CQVVApp m_app;
    CMainFrame* m_pFrame = nullptr;
};

TEST_F(TextFitTest, EveryWindowGivesEachTextItsRoom)
{
    OpenPlaying(QuickDemoPackage());
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_pFrame->GetActiveView()->Playback().IsStarted(); }, 15000));
    EXPECT_EQ(MicLabel(true).text(), QStringLiteral("Officer Mic"));
    EXPECT_EQ(MicLabel(false).text(), QStringLiteral("Partner Mic"));

    // Two snapshots on the Snapshots page, each in its viewer.
    const QString strPicture = QString::fromStdString(m_folderLong.Path("snap.png"));
    QImage picture(640, 360, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(strPicture, "PNG"));
    for (int i = 0; i < 2; ++i) {
        const QString strCopy = strPicture + QString::number(i) + QStringLiteral(".png");
        ASSERT_TRUE(QFile::copy(strPicture, strCopy));
        m_pFrame->SnapshotPage().AddSnapshot(
            std::make_unique<CSnapShot>(strCopy, QStringLiteral("video.mp4"), 1500 * (i + 1)));
    }
    ASSERT_EQ(m_pFrame->SnapshotPage().GetViewerCount(), 2);
    CSnapShotWnd& viewer = *m_pFrame->SnapshotPage().GetViewer(0);
    CSnapShot snapshot(strPicture);

    CSnapShotPreviewDlg notes(&snapshot, {}, m_pFrame);
    CAboutDlg about(m_pFrame);
    ASSERT_NE(m_pFrame->GetCurrentLog(), nullptr);
    CAuditLogDlg audit(*m_pFrame->GetCurrentLog(), m_pFrame);
    ASSERT_TRUE(snapshot.LoadPicture());
    CPicturePopup preview(snapshot.FullPicture());

    // The viewer's buttons and the preview are pictures only; their texts are drawn, not widgets.
    const struct {
        const char* strName;
        QWidget* pWindow;
        bool bHasTexts;
    } kWindows[] = {{"main window", m_pFrame, true},    {"snapshot viewer", &viewer, false},
                    {"notes dialog", &notes, true},     {"about box", &about, true},
                    {"audit log dialog", &audit, true}, {"preview", &preview, false}};
    for (const auto& window : kWindows) {
        if (window.pWindow->isWindow())
            ShowAndWait(*window.pWindow);
        if (window.pWindow == &audit)
            audit.OnExpandAll();
        if (window.bHasTexts) {
            EXPECT_GT(TextsWalked(*window.pWindow), 0) << window.strName;
        }
        for (const std::string& strCut : CutTexts(*window.pWindow))
            ADD_FAILURE() << window.strName << ": " << strCut;
    }
}

TEST_F(TextFitTest, ALongMicrophoneNameIsElidedWithTheWholeNameInItsTooltip)
{
    // One recording event whose metadata names a 40-character microphone and a short one.
    const std::string strName(40, 'W');
    const std::string strEvent = "pkg/CAR09_20150612_093000";
    for (const std::string& strFile : {strEvent + "/1/CAR09_20150612093001_1.ts", strEvent + "/1/meta.xml"}) {
        const bool bMeta = strFile.ends_with(".xml");
        m_folderLong.File(strFile, bMeta ? "<m><stream num=\"1\" audio-left=\"" + strName +
                                               "\" audio-right=\"&lt;b&gt;Dash&lt;/b&gt;\"/></m>"
                                         : std::string());
    }
    OpenPlaying(m_folderLong.Path("pkg"));

    QLabel& left = MicLabel(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return left.text() != QStringLiteral("Wireless"); }, 5000));
    EXPECT_TRUE(left.text().endsWith(QChar(0x2026))) << left.text().toStdString();
    EXPECT_TRUE(QString::fromStdString(strName).startsWith(left.text().chopped(1)));
    EXPECT_GT(left.text().size(), 2);
    EXPECT_LE(left.fontMetrics().horizontalAdvance(left.text()), left.contentsRect().width());
    // The tooltip holds the whole name, as plain text.
    QTextDocument tip;
    tip.setHtml(left.toolTip());
    EXPECT_EQ(tip.toPlainText(), QString::fromStdString(strName));
    // The grown label stays clear of the audio-source slider after it.
    const QWidget& slider = m_pFrame->GetActiveView()->Strip().AudioSourceSlider();
    EXPECT_LE(left.geometry().right(), slider.geometry().left());
    EXPECT_GT(left.width(), 52);

    // A short name with markup characters is shown whole, as written, with no tooltip.
    QLabel& right = MicLabel(false);
    EXPECT_EQ(right.text(), QStringLiteral("<b>Dash</b>"));
    EXPECT_EQ(right.textFormat(), Qt::PlainText);
    EXPECT_TRUE(right.toolTip().isEmpty());
    EXPECT_TRUE(CutTexts(*m_pFrame).empty());
}

} // namespace
