#pragma once

#include "frames/AvHandles.h"

#include <atomic>
#include <string>

// A recording opened for cutting a clip: its streams' parameters read from
// the first packets where the container does not state them (a transport
// stream's sound), so its sound can be copied or decoded.
AvInputPtr OpenClipInput(const std::string& strPath, std::string& strError, const std::atomic<bool>& stop);
