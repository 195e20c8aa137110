#pragma once

#include <cstdint>
#include <optional>

// The In and Out of a clip of the cameras side by side: two moments of their
// shared clock (each camera's clip is cut at the frames it shows then). An
// In after the Out (or an Out before the In) drops the other.
class CClipMoments {
  public:
    void SetIn(std::int64_t nShared);
    void SetOut(std::int64_t nShared);
    // Both at once, for a range taken whole.
    void SetRange(std::int64_t nIn, std::int64_t nOut);
    void Clear();

    const std::optional<std::int64_t>& In() const { return m_nIn; }
    const std::optional<std::int64_t>& Out() const { return m_nOut; }
    bool IsComplete() const { return m_nIn && m_nOut && *m_nIn <= *m_nOut; }
    bool IsEmpty() const { return !m_nIn && !m_nOut; }

  private:
    std::optional<std::int64_t> m_nIn;
    std::optional<std::int64_t> m_nOut;
};
