#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

// What a camera of the grid shows in place of its picture: the idle picture,
// made smaller when the area is, with a line of text under it ("not
// recording at this time", or why the camera cannot play), drawn as plain
// text.
class CCameraIdlePanel : public QWidget {
  public:
    explicit CCameraIdlePanel(QWidget* pParent = nullptr);

    void SetText(const QString& strText);
    QString Text() const { return m_strText; }

  protected:
    void paintEvent(QPaintEvent* pEvent) override;

  private:
    QPixmap m_picture;
    QString m_strText;
};
