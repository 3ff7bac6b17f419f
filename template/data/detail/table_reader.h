// Internal: strict reading of content-table JSON into records. Every fault becomes a
// ContentError naming the file, the entry and the field. Not a stable interface.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/math.h"
#include "template/data/content_table.h"

namespace Tessary::HyperCasual::Template::detail {

using Json = nlohmann::json;

// Reads the fields of one record object. Each read marks its field as known; Finish()
// rejects fields nobody read, which catches misspelt names in the authored data.
class RecordReader {
public:
    // `where` names the record in messages, e.g. "entry 3".
    RecordReader(const Json& entry, std::filesystem::path file, std::string where);

    bool Has(std::string_view key) const;
    // Required forms fail when the field is missing; optional forms return `fallback`.
    std::string String(std::string_view key);
    std::string String(std::string_view key, std::string fallback);
    // A text that must not be empty.
    std::string NonEmptyString(std::string_view key);
    int Int(std::string_view key);
    int Int(std::string_view key, int fallback);
    float Float(std::string_view key, float fallback);
    bool Bool(std::string_view key, bool fallback);
    // "#RRGGBB" or "#RRGGBBAA" (sRGB), required.
    eng::Color Color(std::string_view key);

    // An enumeration authored as the text of one of its names.
    template <class E>
    E Enum(std::string_view key, std::initializer_list<std::pair<const char*, E>> names) {
        const std::string text = String(key);
        for (const auto& [name, value] : names)
            if (text == name) return value;
        std::string expected;
        std::size_t i = 0;
        for (const auto& [name, value] : names) {
            (void)value;
            if (i > 0) expected += (i + 1 == names.size()) ? " or " : ", ";
            expected += name;
            ++i;
        }
        Fail(key, "unknown value \"" + text + "\" (expected " + expected + ")");
    }

    // Throws the ContentError for a bad field.
    [[noreturn]] void Fail(std::string_view key, const std::string& problem) const;
    // Throws the ContentError for a bad record.
    [[noreturn]] void FailRecord(const std::string& problem) const;
    // Fails on any field that was not read.
    void Finish() const;

private:
    const Json* Field(std::string_view key, bool required);

    const Json& entry_;
    std::filesystem::path file_;
    std::string where_;
    std::vector<std::string> used_;
};

// The parsed file; nullopt when it does not exist. Throws ContentError when it cannot be
// read or is not valid JSON.
std::optional<Json> ReadJsonFile(const std::filesystem::path& path);

// "a string (\"abc\")", "a number (3.5)", "an object", ...: for messages.
std::string Describe(const Json& value);

// Loads fileName under the content root as an array of records, in file order: an empty
// table when the file is missing; ContentError when anything in it is wrong.
// parse(RecordReader&, int index) -> T.
template <class T, class Parse>
std::vector<T> ReadArrayTable(std::string_view fileName, Parse parse) {
    const std::filesystem::path path = ContentPaths::File(fileName);
    std::optional<Json> json = ReadJsonFile(path);
    if (!json) return {};
    if (!json->is_array()) throw ContentError(path, "expected an array of records, found " + Describe(*json));
    std::vector<T> out;
    out.reserve(json->size());
    int index = 0;
    for (const Json& entry : *json) {
        RecordReader reader(entry, path, "entry " + std::to_string(index));
        out.push_back(parse(reader, index));
        reader.Finish();
        ++index;
    }
    return out;
}

// One lazily loaded table: loaded on the first Get and kept until the content root changes.
// A load that throws leaves nothing cached, so the next Get tries again.
template <class T>
class TableCache {
public:
    template <class Load>
    const T& Get(Load load) {
        const std::uint64_t generation = ContentPaths::Generation();
        if (!loaded_ || generation_ != generation) {
            T fresh = load();
            value_ = std::move(fresh);
            generation_ = generation;
            loaded_ = true;
        }
        return value_;
    }

private:
    T value_{};
    std::uint64_t generation_ = 0;
    bool loaded_ = false;
};

} // namespace Tessary::HyperCasual::Template::detail
