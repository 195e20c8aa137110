#pragma once

// The picture encoding of every frame-exact copy (a clip with captions, a
// redacted copy), as its provenance names it.
constexpr const char* kCopyVideoEncoder = "libx264";
constexpr const char* kCopyVideoPreset = "veryfast";
constexpr int kCopyVideoQuality = 18; // constant rate factor
