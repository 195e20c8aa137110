#pragma once

#include <QString>

#include <string>

// Why a regular file is never handed to the engine, as plain text (e.g.
// "holds a list of addresses, not a recording"); empty when it may be. The
// engine would follow a list of addresses named like a video (a playlist or
// a streaming protocol's segment list in disguise), and a movie file of a
// flood of boxes holds up the engine for seconds and gigabytes when it is
// opened and again when it is let go. Reads the start of the file and the
// headers of its boxes only.
QString LoadRefusal(const std::string& strPath);
