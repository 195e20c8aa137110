/*
 * Lays out the Videos page by hand: fixed offsets for the divider and the tree on resize, and a
 * hint line painted in the band above them.
 */
#include "player/CPlayListWnd.h"

#include "gui/Pictures.h"
#include "player/CPlayListTreeCtrl.h"
#include "player/CSeparatorEx.h"

#include <QPainter>
#include <QResizeEvent>

CPlayListWnd::CPlayListWnd(QWidget* pParent)
    : QWidget(pParent), m_separator(new CSeparatorEx(this)), m_pTree(new CPlayListTreeCtrl(this))
{
    // A plain divider between the hint and the tree: it tells nobody when
    // the pointer enters it.
    m_separator->setObjectName(QStringLiteral("PlayListSeparator"));
    m_pTree->setObjectName(QStringLiteral("PlayListTree"));
    m_pTree->LoadBackground();
    m_pTree->SetImageStrip(QPixmap(PicturePath(Picture::PlayListStrip)));
    // paintEvent fills its whole rectangle itself, so Qt need not erase the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CPlayListWnd::~CPlayListWnd() = default;

void CPlayListWnd::resizeEvent(QResizeEvent* pEvent)
{
    const int cx = pEvent->size().width();
    const int cy = pEvent->size().height();
    m_separator->setGeometry(0, 40, cx, 9);
    // The tree is inset 5 pixels at each side and starts below the divider: a 200 x 400 page gives
    // a 190 x 340 tree, and widths under 10 clamp to zero.
    m_pTree->setGeometry(5, 55, std::max(0, cx - 10), std::max(0, cy - 60));
}

void CPlayListWnd::paintEvent(QPaintEvent* /*pEvent*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().brush(QPalette::Window));
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect band = QRect(0, 0, width(), 50).adjusted(12, 12, -12, -12);
    painter.drawText(band, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     QString::fromLatin1(HintText()));
}
