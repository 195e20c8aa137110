#pragma once

#include <QWidget>

class QLabel;

// The bar above the cameras side by side when the event holds more cameras
// than are shown: "16 of 100 cameras shown" and "Choose Cameras...".
class CCameraChoiceBar : public QWidget {
    Q_OBJECT

  public:
    explicit CCameraChoiceBar(QWidget* pParent = nullptr);
    // Shown while fewer cameras are shown than the event holds.
    void SetCounts(int nShown, int nPresent);

  signals:
    void ChooseClicked();

  private:
    QLabel* m_lblChoice = nullptr;
};
