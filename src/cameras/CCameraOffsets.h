#pragma once

#include <QString>

// The whole-frame shifts the user gave cameras of a recording event, kept
// in the user's settings (never in the package), per event and camera.
class CCameraOffsets {
  public:
    // strEvent: the event's name; a camera is named by its folder's name, so
    // an offset holds for the same event wherever the package lies.
    static int Load(const QString& strEvent, const QString& strCamera);
    // 0 removes the entry.
    static void Save(const QString& strEvent, const QString& strCamera, int nFrames);

  private:
    static QString Key(const QString& strEvent, const QString& strCamera);
};
