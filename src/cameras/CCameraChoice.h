#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// Which cameras of a recording event are shown side by side when it has more
// than the grid shows at once: the reviewer's choice, kept per event in the
// user's settings (never in the package) by the cameras' folder names, so it
// holds for the same event wherever the package lies.
class CCameraChoice {
  public:
    // The cameras to show, as indices into arrNames (the event's cameras in
    // its order), ascending: those of the kept choice still present, else
    // the first ones; never more than the grid shows.
    static std::vector<int> Load(const QString& strEvent, const QStringList& arrNames);
    // Keeps the cameras named; an empty list removes the entry.
    static void Save(const QString& strEvent, const QStringList& arrChosen);
    // The rule Load applies to a kept list of names.
    static std::vector<int> Chosen(const QStringList& arrNames, const QStringList& arrKept);

    // The cameras asked for (indices into nPresent cameras), each once and
    // ascending; empty when that leaves none or more than the grid shows.
    static std::vector<int> Valid(const std::vector<int>& arrAsked, int nPresent);

  private:
    static QString Key(const QString& strEvent);
};
