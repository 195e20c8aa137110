#include "player/CQVVPlayerView.h"

CQVVPlayerView::CQVVPlayerView(QWidget* pParent) : QWidget(pParent)
{
}

CQVVPlayerView::~CQVVPlayerView() = default;

void CQVVPlayerView::OnUpdate(int /*nHint*/)
{
}
