#pragma once

#include <QString>
#include <QWidget>

// The mark on a picture whose view was changed ("Zoom 4.0×", "Adjusted"),
// so a still shown to others is never taken for the recorded picture. A
// native window of its own that stacks above the engine's video and the
// exact frame; shown exactly while it has a text.
class CViewBadge : public QWidget {
  public:
    explicit CViewBadge(QWidget* pParent = nullptr);

    void SetText(const QString& strText);
    const QString& Text() const { return m_strText; }
    // Its top left corner at a point of the parent, sized to its text.
    void PlaceAt(QPoint topLeft);

  protected:
    void paintEvent(QPaintEvent* pEvent) override;

  private:
    QString m_strText;
};
