#pragma once

#include <QWidget>

class CQVVPlayerDoc;

// The single view of the document: the video area, the transport controls
// and the engine client that plays the document's video into it.
class CQVVPlayerView : public QWidget {
    Q_OBJECT

  public:
    explicit CQVVPlayerView(QWidget* pParent = nullptr);
    ~CQVVPlayerView() override;

    // The document whose video this view plays; it outlives the view.
    void SetDocument(CQVVPlayerDoc* pDocument) { m_pDocument = pDocument; }
    CQVVPlayerDoc* GetDocument() const { return m_pDocument; }

    // A document update: HINT_LOAD_VIDEO loads and plays the document's video.
    void OnUpdate(int nHint);

  private:
    CQVVPlayerDoc* m_pDocument = nullptr;
};
