/*
 * Reads a JSON file into memory and then hands out the fields of one record at a time as checked
 * C++ values, reporting faults as ContentError. ReadArrayTable drives it: ReadJsonFile parses the
 * text, a RecordReader is built for each array entry, the table's parse callback calls the typed
 * getters, and Finish closes the record. The getters share the list of known keys that Field fills
 * in, so Finish has to come after the last read; a field read later would be rejected as unknown.
 */
#include "template/data/detail/table_reader.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

namespace Tessary::HyperCasual::Template::detail {

// Strings go through dump(), so a message shows them quoted and escaped as JSON. Arrays and
// objects are named by kind alone, which keeps a large nested value out of the message.
std::string Describe(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("a boolean (") + (value.get<bool>() ? "true" : "false") + ")";
    case Json::value_t::string: return "a string (" + value.dump() + ")";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number (" + value.dump() + ")";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "a value of another kind";
    }
}

std::optional<Json> ReadJsonFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    // Some platforms let a stream open a folder, so this is tested before opening; otherwise the
    // fault could surface as a confusing parse error.
    if (std::filesystem::is_directory(path, ec)) throw ContentError(path, "is a folder, not a table file");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ContentError(path, "cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return Json::parse(text.str());
    } catch (const Json::parse_error& e) {
        // Drop the library's "[json.exception.parse_error.101] " tag; keep line and column.
        std::string what = e.what();
        const auto close = what.find("] ");
        if (close != std::string::npos) what = what.substr(close + 2);
        throw ContentError(path, "not valid JSON: " + what);
    }
}

// The entry is held by reference, so the parsed JSON must outlive the reader. A string Id is added
// to the record's name for later messages: entry 3 with Id "hat" becomes: entry 3 ("hat"). This
// peek does not mark Id as known, so the parse callback still has to read it.
RecordReader::RecordReader(const Json& entry, std::filesystem::path file, std::string where)
    : entry_(entry), file_(std::move(file)), where_(std::move(where)) {
    if (!entry_.is_object()) FailRecord("expected an object, found " + Describe(entry_));
    auto id = entry_.find("Id");
    if (id != entry_.end() && id->is_string()) where_ += " (" + id->dump() + ")";
}

void RecordReader::Fail(std::string_view key, const std::string& problem) const {
    throw ContentError(file_, where_ + ": field \"" + std::string(key) + "\": " + problem);
}

void RecordReader::FailRecord(const std::string& problem) const { throw ContentError(file_, where_ + ": " + problem); }

bool RecordReader::Has(std::string_view key) const { return entry_.contains(key); }

// The key is marked before the lookup, so an absent optional field counts as known too. Null comes
// back just for a missing optional field, which is why callers that pass required = true
// dereference without a test. A field holding JSON null is present, so the typed getters reject it
// instead of using their fallback.
const Json* RecordReader::Field(std::string_view key, bool required) {
    if (std::find(used_.begin(), used_.end(), key) == used_.end()) used_.emplace_back(key);
    auto it = entry_.find(key);
    if (it == entry_.end()) {
        if (required) FailRecord("required field \"" + std::string(key) + "\" is missing");
        return nullptr;
    }
    return &*it;
}

std::string RecordReader::String(std::string_view key) {
    const Json* v = Field(key, true);
    if (!v->is_string()) Fail(key, "expected a string, found " + Describe(*v));
    return v->get<std::string>();
}

std::string RecordReader::String(std::string_view key, std::string fallback) {
    if (!Has(key)) {
        // Called for its marking alone; the result is null here.
        Field(key, false);
        return fallback;
    }
    return String(key);
}

std::string RecordReader::NonEmptyString(std::string_view key) {
    std::string s = String(key);
    if (s.empty()) Fail(key, "must not be empty");
    return s;
}

// The parser stores non-negative integers as unsigned and negative ones as signed, so each is
// range-checked in its own type before the narrowing get<int>(), which would not report an
// overflow. 2147483647 passes and 2147483648 fails. 3.0 is stored as a float and is refused as not
// whole.
int RecordReader::Int(std::string_view key) {
    const Json* v = Field(key, true);
    if (!v->is_number_integer()) Fail(key, "expected a whole number, found " + Describe(*v));
    bool inRange = true;
    if (v->is_number_unsigned()) {
        inRange = v->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    } else {
        const std::int64_t n = v->get<std::int64_t>();
        inRange = n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
    }
    if (!inRange) Fail(key, "number " + v->dump() + " does not fit in 32 bits");
    return v->get<int>();
}

int RecordReader::Int(std::string_view key, int fallback) {
    if (!Has(key)) {
        Field(key, false);
        return fallback;
    }
    return Int(key);
}

float RecordReader::Float(std::string_view key, float fallback) {
    const Json* v = Field(key, false);
    if (!v) return fallback;
    // Whole numbers pass as well, so 2 and 2.0 are both accepted.
    if (!v->is_number()) Fail(key, "expected a number, found " + Describe(*v));
    return v->get<float>();
}

bool RecordReader::Bool(std::string_view key, bool fallback) {
    const Json* v = Field(key, false);
    if (!v) return fallback;
    if (!v->is_boolean()) Fail(key, "expected true or false, found " + Describe(*v));
    return v->get<bool>();
}

eng::Color RecordReader::Color(std::string_view key) {
    const std::string text = String(key);
    // The lengths are the hash sign plus six or eight digits. The emptiness test comes first
    // because it protects text[0] and begin() + 1. The lambda takes unsigned char since isxdigit
    // is undefined for negative char values.
    const bool shaped = !text.empty() && text[0] == '#' && (text.size() == 7 || text.size() == 9) &&
                        std::all_of(text.begin() + 1, text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
    if (!shaped) Fail(key, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found \"" + text + "\"");
    return eng::Color::FromHex(text);
}

// Names are compared exactly, so "price" is unknown when the callback read "Price". The first
// unknown field throws, so one call reports one name.
void RecordReader::Finish() const {
    for (auto it = entry_.begin(); it != entry_.end(); ++it) {
        if (std::find(used_.begin(), used_.end(), it.key()) == used_.end())
            FailRecord("unknown field \"" + it.key() + "\"");
    }
}

} // namespace Tessary::HyperCasual::Template::detail
