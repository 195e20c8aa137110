/*
 * Keeps the whole text in m_strFullText and derives what is shown from it: a new text, a resize or
 * a font change each call Elide. Elide fits the text to the contents width less the margins, and
 * puts the whole text in the tooltip only when something was cut.
 */
#include "player/CElidedLabel.h"

#include "gui/PackageText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QResizeEvent>
#include <QtMath>

CElidedLabel::CElidedLabel(QWidget* pParent) : QLabel(pParent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void CElidedLabel::SetFullText(const QString& strText)
{
    m_strFullText = strText;
    Elide();
}

int CElidedLabel::FullTextWidth() const
{
    const QMargins margins = contentsMargins();
    // To the next whole pixel: elision compares the exact width.
    return qCeil(QFontMetricsF(font()).horizontalAdvance(m_strFullText)) + margins.left() + margins.right() +
           2 * margin();
}

void CElidedLabel::resizeEvent(QResizeEvent* pEvent)
{
    QLabel::resizeEvent(pEvent);
    Elide();
}

void CElidedLabel::changeEvent(QEvent* pEvent)
{
    QLabel::changeEvent(pEvent);
    if (pEvent->type() == QEvent::FontChange)
        Elide();
}

void CElidedLabel::Elide()
{
    const QString strShown =
        fontMetrics().elidedText(m_strFullText, Qt::ElideRight, contentsRect().width() - 2 * margin());
    setText(strShown);
    // The tooltip is left empty when nothing was cut, so a name that fits shows no tooltip.
    setToolTip(strShown == m_strFullText ? QString() : PlainToolTip(m_strFullText));
}
