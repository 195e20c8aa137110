#pragma once

#include <QDialog>

#include <array>

class CPictureView;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

// The small panel that adjusts the picture of the view it is given:
// brightness, contrast, gamma and saturation with Reset, deinterlacing
// (off, automatic, on), whether the levels are kept for the next video, the
// scaling of a zoomed paused frame, and what a
// snapshot of a changed view keeps. It stays open beside the player and
// changes the view as a slider moves; the recording is never changed.
class CAdjustPanel : public QDialog {
    Q_OBJECT

  public:
    enum Level { Brightness, Contrast, Gamma, Saturation, LevelCount };

    explicit CAdjustPanel(QWidget* pParent = nullptr);

    // The view adjusted (null: none; the controls are disabled); it must
    // outlive the panel or be unset first.
    void SetView(CPictureView* pView);

    QSlider& Slider(Level level) const { return *m_arrSliders[level]; }
    QComboBox& DeinterlaceBox() const { return *m_cmbDeinterlace; }
    QComboBox& ScalingBox() const { return *m_cmbScaling; }
    // "Keep for the next video": the levels stay when another video loads.
    QCheckBox& KeepBox() const { return *m_chkKeep; }
    QComboBox& SnapshotBox() const { return *m_cmbSnapshot; }
    // The whole picture as recorded, in one click.
    QPushButton& OriginalButton() const { return *m_btnOriginal; }
    // Every level back to as recorded, deinterlacing off.
    void Reset();

  private:
    void ShowView();
    void ApplyToView();

    CPictureView* m_pView = nullptr;
    std::array<QSlider*, LevelCount> m_arrSliders{};
    std::array<QLabel*, LevelCount> m_arrValues{};
    QComboBox* m_cmbDeinterlace = nullptr;
    QComboBox* m_cmbScaling = nullptr;
    QCheckBox* m_chkKeep = nullptr;
    QComboBox* m_cmbSnapshot = nullptr;
    QPushButton* m_btnOriginal = nullptr;
    // While the controls are set from the view, their signals change nothing.
    bool m_bShowing = false;
};
