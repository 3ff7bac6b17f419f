// JSON record serializer: members by field name, unknown members ignored, missing members
// keep the record's defaults, compact output.
//
//   struct Rec { int a = 1; std::string b; };
//   ENG_SERIALIZABLE(Rec, a, b)                 // at namespace scope, after the record
//   std::string text = JsonUtility::ToJson(rec);
//   Rec r = JsonUtility::FromJson<Rec>(text);   // throws JsonError on malformed text
//                                               // (and on fractional numbers beyond ±2^31)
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

namespace detail {
// A number written with a fraction or an exponent reaches an integer member through a
// cast, which is undefined outside the integer's range (1e300 into an int). Any such
// number beyond ±2^31 is refused, so records keep their numbers in signed 32-bit
// integers, or in doubles of at most that size.
inline bool HoldsUnsafeNumber(const nlohmann::json& j) {
    if (j.is_number_float()) {
        const double v = j.get<double>();
        return !(v > -2147483649.0 && v < 2147483648.0);
    }
    if (j.is_structured())
        for (const nlohmann::json& e : j)
            if (HoldsUnsafeNumber(e)) return true;
    return false;
}
} // namespace detail

template <class T>
T FromJson(std::string_view text) {
    try {
        nlohmann::json j = nlohmann::json::parse(text);
        if (!j.is_object()) throw JsonError("JSON text is not an object");
        if (detail::HoldsUnsafeNumber(j)) throw JsonError("JSON text holds a number too large for a record");
        return j.get<T>();
    } catch (const nlohmann::json::exception& e) {
        throw JsonError(std::string("JSON parse error: ") + e.what());
    }
}

} // namespace JsonUtility
} // namespace eng
