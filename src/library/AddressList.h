#pragma once

#include <string>

// Whether a file holds a list of addresses (a playlist, a streaming
// protocol's segment list or manifest, a page) rather than a recording,
// whatever its name: such a file is never handed to the engine, which would
// follow the addresses it holds. Recordings of every kind a package holds
// begin with binary boxes, packets or headers; these lists begin with text:
// "#", "<", "[" or an address such as "http://". Only the first bytes are
// read; a file that cannot be read is no list.
bool HoldsAddressList(const std::string& path);
