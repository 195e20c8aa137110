#pragma once

#include "library/CPlayItem.h"

#include <QObject>
#include <QString>

#include <string>

class CVideoFile;
class QFileDialog;
class QWidget;

// The single document: what the view is to play, and the title the main
// frame shows. It also carries File Open, which opens another package (a
// ".qvplayer" file) or plays one media file from disk. It knows no window:
// what it decides goes out as signals, which the application connects.
class CQVVPlayerDoc : public QObject {
    Q_OBJECT

  public:
    CQVVPlayerDoc();
    ~CQVVPlayerDoc() override;

    // The window File Open's dialog belongs to (null: none).
    void SetDialogOwner(QWidget* pOwner) { m_pDialogOwner = pOwner; }

    // A fresh document: title "No Selection Made.", time text 28 blanks,
    // state text "Ready".
    bool OnNewDocument();

    // Plays a video of the library; with none, runs File Open instead.
    void OpenVideo(const CVideoFile* pFile);
    // File Open (Ctrl+O): asks for a file, then OpenChosenPath.
    void OnFileOpen();
    // What File Open does with the chosen path: a path whose extension is
    // ".qvplayer" in exactly that case opens its folder as the package;
    // anything else is played as a media file.
    void OpenChosenPath(const std::string& strPath);
    // A path dropped on the window: a folder is opened as the package, a
    // file as File Open opens it.
    void OpenDroppedPath(const std::string& strPath);
    // Plays what another window asked for (a marker's video): the title as
    // for a video of the library when pVideo is it, else the file's.
    void PlayItem(const CPlayItem& item, const CVideoFile* pVideo);
    // Plays a media file, with the microphone names of its own folder.
    void OpenMediaFile(const std::string& strPath);
    void SetTitleFromPath(const std::string& strPath);
    // Another package was opened: no video, title "No Selection Made.".
    void CloseVideo();

    const CPlayItem& GetPlayItem() const { return m_item; }
    std::string GetVideoPath() const { return m_item.strPath; }
    QString GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& strTitle);

    // The File Open dialog, set up but not shown.
    static QFileDialog* MakeOpenDialog(QWidget* pOwner);

  signals:
    void TitleChanged(const QString& strTitle);
    // The view is to load and play this.
    void LoadRequested(const CPlayItem& item);
    // Another package was chosen: its folder.
    void PackageFolderChosen(const std::string& strFolder);
    // The two status panes of a fresh document.
    void StateTextChanged(const QString& strText);
    void TimeTextChanged(const QString& strText);

  private:
    void UpdateAllViews();
    void SetTitleFromVideo(const CVideoFile& video);

    CPlayItem m_item;
    QString m_strTitle;
    QWidget* m_pDialogOwner = nullptr;
};
