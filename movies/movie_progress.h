#pragma once
#include <algorithm>
#include <functional>

#include "movies/av_handles.h"

namespace quillaby::movies {

// Told the percent of the movie's duration done, 0 to 100, each time it grows.
using MovieProgress = std::function<void(int percent)>;

// Turns the times of the packets done into percents of the movie's duration.
class MovieProgressMeter {
public:
    MovieProgressMeter(const MovieProgress& progress, double seconds)
        : m_progress(progress), m_seconds(seconds) {}

    void reached(int64_t time, AVRational timeBase, int64_t startTime) {
        if (!m_progress || m_seconds <= 0 || time == AV_NOPTS_VALUE) return;
        const int64_t start = startTime == AV_NOPTS_VALUE ? 0 : startTime;
        const double seconds = static_cast<double>(time - start) * av_q2d(timeBase);
        report(static_cast<int>(std::clamp(100 * seconds / m_seconds, 0.0, 99.0)));
    }
    void done() { report(100); }

private:
    void report(int percent) {
        if (!m_progress || percent <= m_last) return;
        m_last = percent;
        m_progress(percent);
    }

    const MovieProgress& m_progress;
    double m_seconds;
    int m_last = -1;
};

}  // namespace quillaby::movies
