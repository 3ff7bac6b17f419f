/*
 * Holds the process-wide choice of content folder and builds the errors for broken tables. SetRoot
 * and Reset change the folder and raise the generation together, which is how a cached table can
 * tell that it is out of date.
 */
#include "template/data/content_table.h"

#include <utility>

#include "engine/core/application.h"


namespace Tessary::HyperCasual::Template {

namespace {
struct PathState {
    std::filesystem::path root;
    bool overridden = false;
    std::uint64_t generation = 1;
};
PathState& State() {
    static PathState s;
    return s;
}
} // namespace

// The base class is built first, so file is still intact when the message reads it and is moved
// only afterwards.
ContentError::ContentError(std::filesystem::path file, const std::string& problem)
    : std::runtime_error(file.string() + ": " + problem), file_(std::move(file)), problem_(problem) {}

void ThrowIfAny(const std::vector<ContentProblem>& problems) {
    if (problems.empty()) return;
    // The first problem goes in without its file name because ContentError adds it. Problems x in
    // a.json and y in b.json read "a.json: x", then "b.json: y" on the next line.
    std::string text = problems.front().problem;
    for (std::size_t i = 1; i < problems.size(); ++i) text += "\n" + problems[i].ToString();
    throw ContentError(problems.front().file, text);
}

std::filesystem::path ContentPaths::Root() {
    const PathState& s = State();
    if (s.overridden) return s.root;
    return std::filesystem::path(eng::Application::assetsPath()) / "data";
}

void ContentPaths::SetRoot(std::filesystem::path dir) {
    PathState& s = State();
    s.root = std::move(dir);
    s.overridden = true;
    ++s.generation;
}

void ContentPaths::Reset() {
    PathState& s = State();
    s.root.clear();
    s.overridden = false;
    ++s.generation;
}

std::filesystem::path ContentPaths::File(std::string_view fileName) { return Root() / std::string(fileName); }

std::uint64_t ContentPaths::Generation() { return State().generation; }

} // namespace Tessary::HyperCasual::Template
