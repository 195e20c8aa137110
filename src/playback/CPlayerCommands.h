#pragma once

#include <QKeySequence>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QAction;
class QWidget;

// The window's commands in one table: what each does, its keys, and for the
// main window's own commands their label, tooltip, place and whether they
// wait to be enabled. The actions, their keys, the menus and buttons that
// show them and the F1 list are made from it. An action's keys work wherever
// the focus is in its window (the list, the Markers page, the picture, the
// cameras side by side); a text field keeps the keys it types with, as Qt
// gives them to it first.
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
        // The main window's own.
        ExportClip,
        PlayAllCameras,
        OpenFile,
        FullScreenWindow,
        CopyFrameLine,
        KeyboardShortcuts,
        Exit,
        StatusBar,
        CaptionBar,
        FileNames,
        UnlistedFiles,
        About,
        AuditLog,
        TrackForward,
        TrackBack,
        FindFaces,
    };
    // Who makes a command's action: the player view, the cameras side by
    // side while they are shown, or the main window.
    enum class Owner { View, Grid, Frame };
    // Where the main window shows a command of its own: nowhere (keys
    // only), the application button's menu (or after its line), the View
    // tab, the tab row, the caption bar's own button or a button beside it.
    enum class Place { None, FileMenu, FileMenuAfterLine, ViewMenu, Tabs, CaptionButton, CaptionBar };
    // The F1 list's group of a main window's command; the view's are listed
    // under Playing, the grid's under Cameras.
    enum class Heading { Playing, Cameras, Anywhere };
    // A command that is ticked on and off, and how it starts.
    enum class Tick { None, Off, On };
    struct Row {
        Command command;
        Owner owner;
        QString strText; // as the F1 list says it
        std::vector<QKeySequence> arrKeys;
        // A mode that is on or off, its action checked while on.
        bool bCheckable = false;
        // The main window's commands: the label of their menu item or
        // button, its tooltip and status tip, and how they are shown.
        QString strLabel = {};
        QString strToolTip = {};
        QString strStatusTip = {};
        Place place = Place::None;
        Heading heading = Heading::Anywhere;
        Tick tick = Tick::None;
        // Disabled until whoever knows the rule enables it.
        bool bStartsDisabled = false;
        // Where its keys work: the window, or any window of the program.
        Qt::ShortcutContext reach = Qt::WindowShortcut;
    };
    static const std::vector<Row>& Table();
    // The row of a command (each command has one).
    static const Row& RowOf(Command command);
    // A command's keys as the tooltips and the F1 list write them: "Right or .".
    static QString Keys(Command command);
    static QString KeysText(const std::vector<QKeySequence>& arrKeys);
    // The F1 list's group of a row.
    static Heading HeadingOf(const Row& row);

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
