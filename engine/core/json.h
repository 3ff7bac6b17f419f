// JSON record serializer: members by field name, unknown members ignored, missing members
// keep the record's defaults, compact output.
//
//   struct Rec { int a = 1; std::string b; };
//   ENG_SERIALIZABLE(Rec, a, b)                 // at namespace scope, after the record
//   std::string text = JsonUtility::ToJson(rec);
//   Rec r = JsonUtility::FromJson<Rec>(text);   // throws JsonError on malformed text
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#define ENG_SERIALIZABLE(Type, ...) NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Type, __VA_ARGS__)

namespace eng {

class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace JsonUtility {

template <class T>
std::string ToJson(const T& value) {
    nlohmann::json j = value;
    return j.dump();
}

template <class T>
T FromJson(std::string_view text) {
    try {
        nlohmann::json j = nlohmann::json::parse(text);
        if (!j.is_object()) throw JsonError("JSON text is not an object");
        return j.get<T>();
    } catch (const nlohmann::json::exception& e) {
        throw JsonError(std::string("JSON parse error: ") + e.what());
    }
}

} // namespace JsonUtility
} // namespace eng
