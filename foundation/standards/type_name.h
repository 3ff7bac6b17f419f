// The short (unqualified) name of a type, as the engine would name an object after it.
#pragma once

#include <cxxabi.h>
#include <cstdlib>
#include <string>
#include <typeinfo>

namespace Tessary::Standards {

template <class T>
std::string ShortTypeName() {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
    std::string full = (status == 0 && demangled) ? demangled : typeid(T).name();
    std::free(demangled);
    // Drop template arguments, then namespaces.
    if (auto lt = full.find('<'); lt != std::string::npos) full.resize(lt);
    if (auto colon = full.rfind("::"); colon != std::string::npos) full = full.substr(colon + 2);
    return full;
}

} // namespace Tessary::Standards
