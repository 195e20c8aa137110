#pragma once

// The longest time the UI thread went without handling its events while the
// meter lived: a timer that should fire every millisecond notes the longest
// gap between two of its firings (those that end while a condition holds,
// when one is given).

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace qvvtest {

class UiStallMeter {
  public:
    // counts (optional): only a gap that ends while it holds is counted.
    explicit UiStallMeter(std::function<bool()> counts = {}) : m_counts(std::move(counts))
    {
        m_since.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Note(); });
        m_timer.start();
    }
    // The longest stall so far, in ms, counting the time since the last firing.
    qint64 LongestMs()
    {
        Note();
        return m_nLongest;
    }

  private:
    void Note()
    {
        const qint64 nGap = m_since.restart();
        if (!m_counts || m_counts())
            m_nLongest = std::max(m_nLongest, nGap);
    }

    std::function<bool()> m_counts;
    QElapsedTimer m_since;
    QTimer m_timer;
    qint64 m_nLongest = 0;
};

} // namespace qvvtest
