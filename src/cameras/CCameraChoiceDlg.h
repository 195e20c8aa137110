#pragma once

#include <QDialog>
#include <QStringList>

#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

// "Choose Cameras": which of an event's cameras the grid shows, when it has
// more than the grid holds. Each camera is a line with a check box, named as
// its folder (plain text); OK takes from one up to as many as the grid shows.
class CCameraChoiceDlg : public QDialog {
    Q_OBJECT
  public:
    // arrShown: indices into arrNames of the cameras shown now.
    CCameraChoiceDlg(const QStringList& arrNames, const std::vector<int>& arrShown,
                     QWidget* pParent = nullptr);

    // The cameras ticked, as indices into the names, ascending.
    std::vector<int> Chosen() const;
    QListWidget& List() const { return *m_pList; }
    QPushButton& OkButton() const { return *m_pOk; }

  private:
    void OnChanged();

    QListWidget* m_pList = nullptr;
    QLabel* m_pCount = nullptr;
    QPushButton* m_pOk = nullptr;
};
