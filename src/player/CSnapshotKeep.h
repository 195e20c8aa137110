#pragma once

#include <functional>

class QWidget;

// What a snapshot of a zoomed or adjusted view keeps: the picture as shown
// (the zoom rectangle's pixels with the levels applied) or the original
// frame. Asked once per run at the first such snapshot, with the last
// choice kept in the settings as the answer offered; the adjust panel
// changes it at any time, which also counts as the run's answer.
class CSnapshotKeep {
  public:
    enum class Keep { AsShown, Original };

    // The choice for a snapshot now: asks when the run has not answered.
    static Keep Choice(QWidget* pParent);
    // The choice kept in the settings (the original frame when none is).
    static Keep Stored();
    // Keeps the choice and takes it as the run's answer.
    static void SetChoice(Keep keep);
    // How the question is put (a seam for tests): returns the answer, the
    // stored choice offered first. Empty: the program's own question box.
    static void SetAsker(std::function<Keep(QWidget* pParent, Keep offered)> asker);
    // Forgets the run's answer, as a new run would.
    static void ForgetAnswer();
};
