// The --stats histogram: percentiles close to the exact ones from fixed memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <random>
#include <vector>

#include "app/frame_stats.h"

using glacimel::DurationHistogram;

namespace {

double Exact(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

} // namespace

TEST(DurationHistogram, PercentilesStayWithinHalfAPercentOfTheExactOnes) {
    std::mt19937 rng(7);
    // Frame-like times: mostly 16.7 ms, some hitches up to seconds, a few tiny ones.
    std::lognormal_distribution<double> frame(std::log(16.7), 0.3);
    std::vector<double> samples;
    DurationHistogram h;
    for (int i = 0; i < 200000; ++i) {
        double ms = frame(rng);
        if (i % 997 == 0) ms *= 100.0;
        if (i % 1009 == 0) ms = 0.004;
        samples.push_back(ms);
        h.Add(ms);
    }
    for (double p : {0.0, 0.01, 0.5, 0.9, 0.99, 0.999, 1.0})
        EXPECT_NEAR(h.Percentile(p), Exact(samples, p), Exact(samples, p) * 0.005) << p;
    EXPECT_EQ(h.Max(), *std::max_element(samples.begin(), samples.end()));
    EXPECT_EQ(h.Count(), samples.size());
}

TEST(DurationHistogram, EmptyAndOutOfRangeSamples) {
    DurationHistogram h;
    EXPECT_EQ(h.Percentile(0.5), 0.0);
    EXPECT_EQ(h.Max(), 0.0);
    h.Add(-1.0);
    h.Add(0.0);
    h.Add(5.0e9); // beyond the last bucket: counts there, the maximum stays exact
    EXPECT_EQ(h.Count(), 3u);
    EXPECT_LE(h.Percentile(0.0), 0.0011);
    EXPECT_EQ(h.Percentile(1.0), 5.0e9);
    EXPECT_EQ(h.Max(), 5.0e9);
}

TEST(FrameStats, FramesCountForTheSceneShownWhileTheyRan) {
    using glacimel::FrameStats;
    FrameStats plain;
    plain.BeginFrame();
    plain.EndFrame();
    EXPECT_EQ(plain.ToJson().find("\"scenes\""), std::string::npos);

    FrameStats stats;
    stats.SetScene("menu");
    for (int i = 0; i < 3; ++i) { // two intervals: the first frame has no predecessor
        stats.BeginFrame();
        stats.EndFrame();
    }
    stats.SetScene("candy");
    stats.BeginFrame(); // the menu's last frame ends here
    stats.EndFrame();
    stats.SetScene("");
    stats.BeginFrame();
    stats.SetScene("menu"); // a scene seen again adds to its own histogram
    stats.BeginFrame();
    stats.BeginFrame();
    const std::string json = stats.ToJson();
    EXPECT_NE(json.find("\"scenes\": {\"menu\": {\"frames\": 4,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"candy\": {\"frames\": 1,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"(none)\": {\"frames\": 1,"), std::string::npos) << json;
    EXPECT_EQ(json.back(), '}');
}

TEST(FrameStats, FrameLogHasALinePerFrameWithItsSceneAndStopsAtItsRoom) {
    using glacimel::FrameStats;
    FrameStats stats;
    stats.KeepFrameLog(2);
    stats.SetScene("menu");
    stats.BeginFrame();
    stats.NoteDraws(7, 100);
    stats.NoteUploads(3, 2);
    stats.EndFrame();
    stats.SetScene("candy");
    for (int i = 0; i < 2; ++i) { // the third frame finds no room and is left out
        stats.BeginFrame();
        stats.NoteDraws(9, 100);
        stats.NoteUploads(0, 4);
        stats.EndFrame();
    }
    const std::string path = ::testing::TempDir() + "frame_log.tsv";
    ASSERT_TRUE(stats.WriteFrameLog(path));
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "frame\twall_ms\tcpu_ms\tdraws\tuploads\tbinds\tscene");
    auto fields = [](const std::string& line) {
        std::vector<std::string> out;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, '\t');) out.push_back(f);
        return out;
    };
    const auto first = fields(lines[1]), second = fields(lines[2]);
    ASSERT_EQ(first.size(), 7u);
    EXPECT_EQ(first[3], "7");
    EXPECT_EQ(first[4], "3");
    EXPECT_EQ(first[6], "menu");
    EXPECT_GE(std::stod(first[1]), 0.0); // filled in when the next frame began
    EXPECT_EQ(second[6], "candy");
    EXPECT_EQ(second[5], "4");
    EXPECT_FALSE(stats.WriteFrameLog("/nonexistent-dir/frame_log.tsv"));
}
