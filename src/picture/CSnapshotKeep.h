#pragma once

#include <functional>

class QWidget;

// What a snapshot of a zoomed or adjusted view keeps: the picture as shown
// (the zoom rectangle's pixels with the levels applied) or the original
// frame. A choice kept in the settings is the answer from the first such
// snapshot on; only a user who never chose is asked, once, and the answer is
// kept. The adjust panel changes it at any time.
class CSnapshotKeep {
  public:
    enum class Keep { AsShown, Original };

    // The choice for a snapshot now: asks only when none was ever made.
    static Keep Choice(QWidget* pParent);
    // The choice kept in the settings (the original frame when none is).
    static Keep Stored();
    // Keeps the choice and takes it as the run's answer.
    static void SetChoice(Keep keep);
    // How the question is put (a seam for tests): returns the answer, the
    // stored choice offered first. Empty: the program's own question box.
    static void SetAsker(std::function<Keep(QWidget* pParent, Keep offered)> asker);
    // Forgets the choice, kept one included, as for a user who never chose.
    static void ForgetAnswer();
};
