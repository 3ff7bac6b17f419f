// Frame-time statistics for --stats: wall time between frame starts, main-thread CPU
// time per frame, peak resident memory, draw and triangle maxima.
#pragma once

#include <string>
#include <vector>

namespace glacimel {

class FrameStats {
public:
    explicit FrameStats(size_t expectedFrames = 4096);
    void BeginFrame();  // call at the very start of every frame
    void EndFrame();    // call once the frame's work is done
    void NoteDraws(long long drawCalls, long long triangles);
    // {"frames": N, "frame_ms": {...}, "cpu_ms": {...}, "peak_rss_mb": ..., ...}
    std::string ToJson() const;

private:
    std::vector<double> frameMs_;
    std::vector<double> cpuMs_;
    double lastStart_ = -1.0;
    double cpuStart_ = 0.0;
    long long frames_ = 0;
    long long drawCallsMax_ = 0;
    long long trianglesMax_ = 0;
};

} // namespace glacimel
