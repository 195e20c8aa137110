#include "player/CPositionSlider.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int kMinMarkWidth = 3;
// Hovering this near a narrow mark still shows its tooltip.
constexpr int kHoverSlack = 2;

} // namespace

CPositionSlider::CPositionSlider(QWidget* pParent) : QSlider(Qt::Horizontal, pParent) {}

void CPositionSlider::SetMarks(std::vector<Mark> arrMarks)
{
    m_arrMarks = std::move(arrMarks);
    update();
}

QRect CPositionSlider::MarkRect(const Mark& mark) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The handle's centre runs from half a handle in to half a handle before the end.
    const int nLeft = groove.left() + handle.width() / 2;
    const int nSpan = std::max(1, groove.width() - handle.width());
    const int x0 = nLeft + static_cast<int>(std::clamp(mark.fFrom, 0.0, 1.0) * nSpan);
    const int x1 = nLeft + static_cast<int>(std::clamp(mark.fTo, 0.0, 1.0) * nSpan);
    const int nWidth = std::max(kMinMarkWidth, x1 - x0);
    return QRect(x0 - (x1 - x0 < kMinMarkWidth ? kMinMarkWidth / 2 : 0), groove.top() - 2, nWidth,
                 groove.height() + 4);
}

QString CPositionSlider::TipAt(int x) const
{
    for (const Mark& mark : m_arrMarks) {
        const QRect rect = MarkRect(mark);
        if (x >= rect.left() - kHoverSlack && x <= rect.right() + kHoverSlack)
            return mark.strTip;
    }
    return {};
}

void CPositionSlider::SetBand(const Mark& band)
{
    m_band = band;
    update();
}

void CPositionSlider::ClearBand()
{
    m_band.reset();
    update();
}

void CPositionSlider::paintEvent(QPaintEvent* pEvent)
{
    if (m_band) {
        // Under the groove and the handle: the range stays readable while
        // the handle runs through it.
        QPainter under(this);
        const QRect rect = MarkRect(*m_band);
        under.fillRect(rect.adjusted(0, -3, 0, 3), QColor(40, 110, 220, 150));
    }
    QSlider::paintEvent(pEvent);
    if (m_arrMarks.empty())
        return;
    QPainter painter(this);
    for (const Mark& mark : m_arrMarks)
        painter.fillRect(MarkRect(mark), QColor(220, 0, 0));
}

bool CPositionSlider::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::ToolTip) {
        const auto* pHelp = static_cast<QHelpEvent*>(pEvent);
        QString strTip = TipAt(pHelp->pos().x());
        if (strTip.isEmpty() && m_band) {
            const QRect rect = MarkRect(*m_band);
            if (pHelp->pos().x() >= rect.left() && pHelp->pos().x() <= rect.right())
                strTip = m_band->strTip;
        }
        if (!strTip.isEmpty()) {
            // Plain text: the tip is the check's own words.
            QToolTip::showText(pHelp->globalPos(), strTip.toHtmlEscaped(), this);
            return true;
        }
    }
    return QSlider::event(pEvent);
}
