#pragma once

#include "gui/EvidenceFolders.h"

#include <QWidget>

#include <array>
#include <memory>

class CSnapShot;
class QPainter;
class CSnapShotButtonWnd;

// One snapshot on the "Snapshots" page: a 200 x 105 window that draws the
// picture reduced at its top-left corner and a column of five buttons on its
// right (save, preview, print, notes, delete). Owns its snapshot record, and
// so its temporary file. Saving and printing ask the package it is handed
// (it outlives the viewer) where no file may go.
class CSnapShotWnd : public QWidget {
    Q_OBJECT

  public:
    CSnapShotWnd(std::unique_ptr<CSnapShot> pSnapshot, QWidget* pParent, int nId,
                 const CPackage* pPackage = nullptr);
    ~CSnapShotWnd() override;

    CSnapShot* Snapshot() const { return m_pSnapshot.get(); }
    // The folders no saved or printed copy may go into, as they are now.
    QStringList EvidenceFolders() const;
    bool IsRemoved() const { return m_bRemoved; }
    // The tooltip: where the snapshot came from, as it is known at this
    // moment, as plain text; empty without a source.
    QString ToolTipText() const;

    // The five actions of the buttons.
    void SaveAs();
    void Preview();
    void Print();
    void OpenNotes();
    // Marks the viewer removed and says so by Removed(); the list that owns
    // the viewer drops it.
    void DeleteSnapshot();

    // The five buttons, top to bottom: save, preview, print, notes, delete.
    std::array<CSnapShotButtonWnd*, 5> Buttons() const
    {
        return {m_btnSave, m_btnPreview, m_btnPrint, m_btnNotes, m_btnDelete};
    }

  signals:
    // The snapshot was saved as strPath.
    void Saved(const QString& strPath);
    // The viewer was marked removed. It comes from inside the viewer's own
    // button, so the owner connects it queued and deletes the viewer later.
    void Removed();

  protected:
    bool event(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void moveEvent(QMoveEvent* pEvent) override;

  private:
    static constexpr int kCaptionHeight = 14;
    void DrawCaption(QPainter& painter, const QRect& rcPicture) const;

    std::unique_ptr<CSnapShot> m_pSnapshot;
    CSnapShotButtonWnd* m_btnSave = nullptr;
    CSnapShotButtonWnd* m_btnPreview = nullptr;
    CSnapShotButtonWnd* m_btnPrint = nullptr;
    CSnapShotButtonWnd* m_btnNotes = nullptr;
    CSnapShotButtonWnd* m_btnDelete = nullptr;
    bool m_bRemoved = false;
    const CPackage* m_pPackage = nullptr;
};
