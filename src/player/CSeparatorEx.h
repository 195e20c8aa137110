#pragma once

#include <QColor>
#include <QWidget>

// A thin horizontal bar with a grip of nine dots. With notification on, it
// says PointerEntered() each time the mouse enters it, once per entry; the
// player view uses this in full screen to bring its controls back and hide
// them again.
class CSeparatorEx : public QWidget {
    Q_OBJECT

  public:
    explicit CSeparatorEx(QWidget* pParent = nullptr);

    void SetNotify(bool bNotify) { m_bNotify = bNotify ? 1 : 0; }
    bool IsHovered() const { return m_bHover != 0; }

  signals:
    // The mouse came onto the bar (with notification on). Emitted after the
    // bar counts as hovered, so a receiver may move the bar away at once.
    void PointerEntered();

  protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void enterEvent(QEnterEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;

  private:
    void OnPointerAt(const QPoint& ptLocal);

    int m_bHover = 0;
    int m_bNotify = 0;
    QColor m_clrTop{0xE1, 0xE1, 0xE1};
    QColor m_clrBottom{0xAA, 0xAA, 0xAA};
    QColor m_clrGrip{0x28, 0x32, 0x47};
    QColor m_clrBorder{0, 0, 0};
};
