#pragma once

// FFmpeg's libraries write their complaints straight to standard error:
// "get_buffer() failed" and "no frame!" when a decoder is stopped in the
// middle of a picture, and whatever a damaged file makes them say. The
// playback engine decodes through the same libraries in this process and
// sets their message level anew whenever it opens a decoder, so a level
// alone does not keep them quiet. A handler of the program's own does:
// outside debug mode it drops every message; in debug mode it writes them
// as the libraries would.

// Installs the handler (once per process) and chooses whether it writes.
// Called first in main, before any thread decodes.
void RouteCodecMessages(bool bShown);

// Installs the handler if it is not installed yet, dropping messages until
// told otherwise; a choice made before is kept.
void KeepCodecMessagesQuiet();
