#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QAction;
class QWidget;

// The player's keyed commands in one table: what each does and its keys.
// The actions, their keys and the F1 list are made from it. An action's keys
// work wherever the focus is in its window (the list, the Markers page, the
// picture, the cameras side by side); a text field keeps the keys it types
// with, as Qt gives them to it first.
class CPlayerCommands {
  public:
    enum class Command {
        PlayPause,
        StepForward,
        StepBack,
        GoToFrame,
        Reverse,
        Faster,
        Slower,
        Sound,
        Mark,
        MarkRange,
        NextMarker,
        PreviousMarker,
        Captions,
        Snapshot,
        ClipIn,
        ClipOut,
        ZoomIn,
        ZoomOut,
        Fit,
        SourcePixels,
        Adjust,
        FullScreen,
        LeaveFullScreen,
        ShiftEarlier,
        ShiftLater,
        GridPicture,
        RedactedCopy,
        MuteRange,
        ToneRange,
        Redact,
        RedactOutlines,
        DeleteRegion,
        AcceptSuggestion,
        RejectSuggestion,
        AcceptAllSuggestions,
    };
    // Who makes a command's action: the player view, or the cameras side
    // by side while they are shown.
    enum class Owner { View, Grid };
    struct Row {
        Command command;
        Owner owner;
        QString strText; // as the F1 list says it
        std::vector<QKeySequence> arrKeys;
        // A mode that is on or off, its action checked while on.
        bool bCheckable = false;
    };
    static const std::vector<Row>& Table();
    // A command's keys as the tooltips and the F1 list write them: "Right or .".
    static QString Keys(Command command);
    static QString KeysText(const std::vector<QKeySequence>& arrKeys);

    // Makes the actions of owner's rows on widget, each doing nothing until
    // it is bound.
    CPlayerCommands(QWidget& widget, Owner owner);

    QAction& Action(Command command) const;
    // The command runs handler when it is given while enabled() holds (or
    // always, without a rule).
    void Bind(Command command, std::function<void()> handler, std::function<bool()> enabled = {});

  private:
    QWidget& m_widget;
    std::map<Command, QAction*> m_arrActions;
};
