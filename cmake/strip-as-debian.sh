#!/bin/sh
# Strips an installed program as Debian's packaging does: symbols and debug
# information not needed to run it, and the compiler's comment and note
# sections, which only make the file larger.
exec strip --remove-section=.comment --remove-section=.note --strip-unneeded "$@"
