/*
 * Turns one static table of rows (command, owner, help text, keys, whether checkable) into the
 * player's shortcuts and their help text. The constructor makes a QAction for each row of one
 * owner, parents it to the widget and files it by command in a map. Action and Bind then work only
 * on the commands that owner made. Keys and KeysText read the table without any instance, so
 * tooltips and the F1 list can write keys before any action exists. Bind ties an action's trigger
 * to a handler and an optional guard, with the widget as the connection's context.
 */
#include "playback/CPlayerCommands.h"

#include <QAction>
#include <QStringList>
#include <QWidget>

// The rows live in a function-local static that is built on the first call and returned by
// reference after that, so Keys and every constructor walk the same rows in the same order.
const std::vector<CPlayerCommands::Row>& CPlayerCommands::Table()
{
    using C = Command;
    constexpr Owner View = Owner::View;
    // Each argument becomes its own QKeySequence, so key(Qt::Key_Right, Qt::Key_Period) gives two
    // keys that each work alone, while Qt::CTRL | Qt::Key_G is one key with a modifier.
    const auto key = [](auto... keys) { return std::vector<QKeySequence>{QKeySequence(keys)...}; };
    // Only the two Redact rows pass true as their fifth value; every other row keeps the default,
    // so its action is not checkable.
    static const std::vector<Row> s_arrRows = {
        {C::PlayPause, View, QStringLiteral("Play or pause"), key(Qt::Key_Space)},
        {C::StepForward, View, QStringLiteral("One frame on (paused; held, it repeats)"),
         key(Qt::Key_Right, Qt::Key_Period)},
        {C::StepBack, View, QStringLiteral("One frame back (paused; held, it repeats)"),
         key(Qt::SHIFT | Qt::Key_Left, Qt::Key_Comma)},
        {C::GoToFrame, View,
         QStringLiteral("Go to a frame number (the first is 1), a media time or a clock time"),
         key(Qt::CTRL | Qt::Key_G)},
        {C::Reverse, View, QStringLiteral("Jump back to two thirds of the way played"), key(Qt::Key_Left)},
        {C::Faster, View, QStringLiteral("Play faster, up to 4X"), key(Qt::CTRL | Qt::Key_Up)},
        {C::Slower, View, QStringLiteral("Play slower, down to 0.25X"), key(Qt::CTRL | Qt::Key_Down)},
        {C::Sound, View, QStringLiteral("Sound on or off"), key(Qt::CTRL | Qt::Key_M)},
        {C::Mark, View, QStringLiteral("Mark the frame on screen (paused first), with a title and a note"),
         key(Qt::Key_M)},
        {C::MarkRange, View,
         QStringLiteral("Mark a range: the first press marks its start, the second its end"),
         key(Qt::SHIFT | Qt::Key_M)},
        {C::NextMarker, View, QStringLiteral("Go to the next marker, paused on its frame"),
         key(Qt::CTRL | Qt::Key_Period)},
        {C::PreviousMarker, View, QStringLiteral("Go to the previous marker, paused on its frame"),
         key(Qt::CTRL | Qt::Key_Comma)},
        {C::Captions, View, QStringLiteral("Captions on or off"), key(Qt::Key_C)},
        {C::Snapshot, View, QStringLiteral("Take a snapshot of the frame on screen"), key(Qt::Key_S)},
        {C::ClipIn, View, QStringLiteral("Set the clip's In on the frame on screen"), key(Qt::Key_I)},
        {C::ClipOut, View, QStringLiteral("Set the clip's Out on the frame on screen"), key(Qt::Key_O)},
        {C::ZoomIn, View,
         QStringLiteral("Zoom in (up to 16\u00D7); the wheel zooms about the pointer, a drag pans"),
         key(Qt::Key_Plus, Qt::Key_Equal)},
        {C::ZoomOut, View, QStringLiteral("Zoom out, down to the whole picture"), key(Qt::Key_Minus)},
        {C::Fit, View, QStringLiteral("Fit the whole picture"), key(Qt::Key_0)},
        {C::SourcePixels, View, QStringLiteral("One source pixel per screen pixel"), key(Qt::Key_1)},
        {C::Adjust, View,
         QStringLiteral("Adjust the picture: brightness, contrast, gamma, saturation, deinterlacing"),
         key(Qt::CTRL | Qt::Key_J)},
        {C::FullScreen, View, QStringLiteral("Full screen"), key(Qt::Key_F)},
        {C::LeaveFullScreen, View, QStringLiteral("Leave full screen"), key(Qt::Key_Escape)},
        {C::ShiftEarlier, Owner::Grid, QStringLiteral("Shift the focused camera one frame earlier"),
         key(Qt::Key_BracketLeft)},
        {C::ShiftLater, Owner::Grid, QStringLiteral("Shift the focused camera one frame later"),
         key(Qt::Key_BracketRight)},
        {C::GridPicture, Owner::Grid, QStringLiteral("One picture of the whole grid"),
         key(Qt::SHIFT | Qt::Key_S)},
        {C::RedactedCopy, View,
         QStringLiteral("Redacted Copy...: a copy for release with the regions covered and the sound ranges "
                        "muted"),
         key(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
        {C::MuteRange, View,
         QStringLiteral("Mute In to Out in the redacted copy, on both channels or one microphone"),
         key(Qt::CTRL | Qt::SHIFT | Qt::Key_M)},
        {C::ToneRange, View,
         QStringLiteral("Tone In to Out: a 1 kHz tone over it in the redacted copy, on both channels or one "
                        "microphone"),
         key(Qt::CTRL | Qt::SHIFT | Qt::Key_T)},
        {C::Redact, View,
         QStringLiteral("Redact mode on the paused exact frame: drag to draw a region, drag it to move, "
                        "its edges to resize"),
         key(Qt::CTRL | Qt::Key_R), true},
        {C::RedactOutlines, View, QStringLiteral("Redact mode: outlines only instead of the covered picture"),
         key(Qt::CTRL | Qt::SHIFT | Qt::Key_R), true},
        {C::DeleteRegion, View, QStringLiteral("Redact mode: delete the region chosen"), key(Qt::Key_Delete)},
        {C::AcceptSuggestion, View, QStringLiteral("Accept the suggested region chosen"),
         key(Qt::CTRL | Qt::Key_Return)},
        {C::RejectSuggestion, View, QStringLiteral("Reject the suggested region chosen"),
         key(Qt::CTRL | Qt::Key_Delete)},
        {C::AcceptAllSuggestions, View, QStringLiteral("Accept every suggested region"),
         key(Qt::CTRL | Qt::SHIFT | Qt::Key_Return)},
    };
    return s_arrRows;
}

// NativeText writes each key the way the platform shows it. {Key_Right, Key_Period} gives "Right
// or .", and an empty list gives an empty string.
QString CPlayerCommands::KeysText(const std::vector<QKeySequence>& arrKeys)
{
    QStringList arrTexts;
    for (const QKeySequence& key : arrKeys)
        arrTexts << key.toString(QKeySequence::NativeText);
    return arrTexts.join(QStringLiteral(" or "));
}

// Scans the table in order and returns the keys of the first row for the command; a command that
// has no row gives an empty string.
QString CPlayerCommands::Keys(Command command)
{
    for (const Row& row : Table())
        if (row.command == command)
            return KeysText(row.arrKeys);
    return {};
}

CPlayerCommands::CPlayerCommands(QWidget& widget, Owner owner) : m_widget(widget)
{
    for (const Row& row : Table()) {
        // Rows of the other owner are skipped, so a View instance has no Grid actions, and asking
        // it for one throws.
        if (row.owner != owner)
            continue;
        // The widget owns the action through Qt's parent tree and deletes it along with itself;
        // the map keeps only pointers that it does not own.
        auto* pAction = new QAction(row.strText, &widget);
        pAction->setShortcuts(QList<QKeySequence>(row.arrKeys.begin(), row.arrKeys.end()));
        pAction->setCheckable(row.bCheckable);
        // The whole window, not only the widget with the focus.
        pAction->setShortcutContext(Qt::WindowShortcut);
        widget.addAction(pAction);
        // One action per command, filed so that Action and Bind can find it without walking the
        // table.
        m_arrActions[row.command] = pAction;
    }
}

// map::at throws std::out_of_range for a command this owner did not make.
QAction& CPlayerCommands::Action(Command command) const
{
    return *m_arrActions.at(command);
}

// Every call adds one more connection, so binding a command twice runs both handlers. Using
// m_widget as the context drops the connection when the widget is destroyed.
void CPlayerCommands::Bind(Command command, std::function<void()> handler, std::function<bool()> enabled)
{
    QObject::connect(&Action(command), &QAction::triggered, &m_widget,
                     [handler = std::move(handler), enabled = std::move(enabled)] {
                         // An empty guard counts as always enabled. The guard is asked at the
                         // moment the command is given, not at bind time.
                         if (!enabled || enabled())
                             handler();
                     });
}
