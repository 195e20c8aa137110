#pragma once

class CPlayerCommands;
class CQVVPlayerView;

// The view's keyed commands bound to what they do on the view and its strip:
// a button's command works while its button does, as a click; one frame back
// and Go To Frame while the step does; the rates while the rate button does;
// Escape in full screen; the picture's zoom on the view's own video only
// (the cameras side by side are zoomed by the wheel over each).
void BindViewCommands(CPlayerCommands& commands, CQVVPlayerView& view);
