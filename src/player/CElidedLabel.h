#pragma once

#include <QLabel>
#include <QString>

// A one-line label for a name that comes from a package (a microphone): it
// asks for the room its whole text needs, and when it is given less, shows
// the text elided with "…" at a letter's edge and the whole text in its
// tooltip. The text is always plain text, never markup.
class CElidedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit CElidedLabel(QWidget* pParent = nullptr);

    void SetFullText(const QString& strText);
    const QString& FullText() const { return m_strFullText; }
    // The width the whole text needs.
    int FullTextWidth() const;

  protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

  private:
    void Elide();

    QString m_strFullText;
};
