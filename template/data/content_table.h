// Content tables on disk: where they live and how a broken one is reported.
//
// Index
//   ContentError   a missing or malformed table; the message names the file and the fault
//   ContentProblem one fault found by a validation pass (file + what is wrong)
//   ContentPaths   the folder the tables are read from (shipped assets, or a test fixture)
//
// Every table is one JSON file under <root>/ (one array of records, in loading order; the
// audio table is one object). The catalogues (DataFiles, Data) load each file on first use
// and keep it; changing the root makes them load again on their next use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Tessary::HyperCasual::Template {

// A table that cannot be used. what() reads "<file>: <what is wrong>".
class ContentError : public std::runtime_error {
public:
    ContentError(std::filesystem::path file, const std::string& problem);
    // The table file at fault.
    const std::filesystem::path& file() const { return file_; }
    // The fault without the file name.
    const std::string& problem() const { return problem_; }

private:
    std::filesystem::path file_;
    std::string problem_;
};

// One fault of the content, as listed by the validation passes.
struct ContentProblem {
    std::filesystem::path file;
    std::string problem;
    // "<file>: <problem>".
    std::string ToString() const { return file.string() + ": " + problem; }
};

// Throws one ContentError for a non-empty list: file() is the first problem's file and
// what() lists every problem, one per line. Does nothing for an empty list.
void ThrowIfAny(const std::vector<ContentProblem>& problems);

class ContentPaths {
public:
    // The folder holding the tables: the assets folder's "data" unless SetRoot chose another.
    static std::filesystem::path Root();
    // Reads tables from `dir` from now on and forgets every table loaded so far (tests,
    // tools). Tables handed out before stay valid only until their catalogue reloads.
    static void SetRoot(std::filesystem::path dir);
    // Back to the shipped folder; also forgets every loaded table.
    static void Reset();
    // Root() / fileName.
    static std::filesystem::path File(std::string_view fileName);
    // Rises on every SetRoot/Reset; a catalogue reloads when its cached value differs.
    static std::uint64_t Generation();
};

} // namespace Tessary::HyperCasual::Template
