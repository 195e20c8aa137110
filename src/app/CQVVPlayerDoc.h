#pragma once

#include <QObject>
#include <QString>

#include <string>

class CVideoFile;
class CQVVPlayerView;
class QFileDialog;
class QWidget;

// The single document: the path of the video the view is to play, and the
// title the main frame shows. It also carries File Open, which opens another
// package (a ".qvplayer" file) or plays one media file from disk.
class CQVVPlayerDoc : public QObject {
    Q_OBJECT

  public:
    CQVVPlayerDoc();
    ~CQVVPlayerDoc() override;

    // The view the document's updates go to; it is destroyed before the
    // document, which is told so with a null view.
    void SetView(CQVVPlayerView* pView) { m_pView = pView; }

    // A fresh document: title "No Selection Made.", time text 28 blanks,
    // state text "Ready".
    bool OnNewDocument();

    // Plays a video of the library; with none, runs File Open instead.
    void OpenVideo(const CVideoFile* pFile);
    // File Open (command 57601, Ctrl+O): asks for a file, then OpenChosenPath.
    void OnFileOpen();
    // What File Open does with the chosen path: a path whose extension is
    // ".qvplayer" in exactly that case opens its folder as the package;
    // anything else is played as a media file.
    void OpenChosenPath(const std::string& strPath);
    void OpenMediaFile(const std::string& strPath);
    void SetTitleFromPath(const std::string& strPath);

    std::string GetVideoPath() const { return m_strVideoPath; }
    QString GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& strTitle);

    // The File Open dialog, set up but not shown.
    static QFileDialog* MakeOpenDialog(QWidget* pOwner);

  signals:
    void TitleChanged(const QString& strTitle);

  private:
    void UpdateAllViews(int nHint);

    std::string m_strVideoPath;
    QString m_strTitle;
    CQVVPlayerView* m_pView = nullptr;
};

// The two status panes of the main frame, written and repainted at once:
// the play time (pane 121) and the player state (pane 120). Without a main
// frame they do nothing.
void SetTimeText(const QString& strText);
void SetStateText(const QString& strText);
