#pragma once

#include <QFrame>

class QAction;
class QLabel;
class QToolButton;

// The information strip above the view: a picture and one button, no text
// and no close box, so it cannot be dismissed from itself.
class CNoCloseCaptionBar : public QFrame {
    Q_OBJECT

  public:
    explicit CNoCloseCaptionBar(QWidget* pParent = nullptr);
    ~CNoCloseCaptionBar() override;

    // The button shows the action: its label, tooltip and enabled state.
    void SetButton(QAction* pAction);
    // One more button after the first, showing its action the same way.
    QToolButton* AddButton(QAction* pAction);
    void SetBitmap(const QPixmap& picture, const QString& strToolTip, const QString& strDescription);

    QToolButton* Button() const { return m_pButton; }
    QLabel* Picture() const { return m_pPicture; }

  private:
    QLabel* m_pPicture;
    QToolButton* m_pButton;
    QToolButton* m_pSecondButton = nullptr;
};
