#pragma once

#include <QWidget>

// The video area of the player view: a native child window with a black
// background that the engine draws into. Its window id stays the same for
// the view's whole life, so the engine never loses its output window.
class CVideoLabel : public QWidget {
  public:
    explicit CVideoLabel(QWidget* pParent = nullptr);
};
