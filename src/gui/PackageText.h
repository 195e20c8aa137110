#pragma once

#include <QString>

#include <string>

// Text that comes from a package or a file (event and folder names, file
// names, microphone names, audit identifiers) shown next to the program's own
// text. Such text is never markup, and a right-to-left override inside it
// must not turn the program's words around: each name is set apart with the
// Unicode isolates FSI ... PDI, which confine its direction to itself.

// The name between FSI and PDI; an empty name stays empty.
QString IsolatedText(const QString& strName);
QString IsolatedText(const std::string& strUtf8Name);

// A recording event's name ("PREFIX / Imported On: DATE") with its two
// pieces from the package isolated and the program's words between them
// left as they are. Without a date the name ends after "Imported On:".
QString EventDisplayName(const std::string& strUtf8Name);

// A tooltip holding text from a package or a file. Qt takes a tooltip for
// rich text when it looks like markup, so the text is escaped and kept on
// its lines: it always shows as the plain text it is.
QString PlainToolTip(const QString& strText);
