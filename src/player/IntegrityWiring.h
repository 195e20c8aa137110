#pragma once

#include <functional>
#include <string>

class CMainFrame;
class CPackageIntegrity;

// Hooks the evidence files' hashes into a main frame: marks on its play list
// tree, the source video's hash in its snapshots, and the event's files at
// the end of a printed audit report. `packageDir` says which folder the
// library that fills the tree was read from. Returns the hashes, owned by
// the frame.
CPackageIntegrity* AttachIntegrity(CMainFrame& frame, std::function<std::string()> packageDir);
