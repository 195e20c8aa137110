#pragma once

#include "gui/Pictures.h"

#include <QAbstractButton>
#include <QPixmap>

// A push button or check box of the player's control strip drawn as its
// picture, transparently on the strip: the normal picture, the hover picture
// under the mouse, the ticked pair for a ticked check box, the normal picture
// greyed when disabled. A text, when given, stands left or right of it.
class CPictureButton : public QAbstractButton {
  public:
    enum TextSide { TextNone, TextLeft, TextRight };

    CPictureButton(Picture normal, Picture hover, QWidget* pParent = nullptr);
    void SetTickedPictures(Picture normal, Picture hover);
    void SetLabel(const QString& strText, TextSide side);

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void enterEvent(QEnterEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;

  private:
    QPixmap m_normal, m_hover, m_tickedNormal, m_tickedHover;
    TextSide m_side = TextNone;
    bool m_bHover = false;
};
