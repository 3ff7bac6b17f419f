// Resources: assets found by path at run time. Content registers what the game may load
// (settings assets, tables); Load answers nullptr for a path nothing registered.
#pragma once

#include <any>
#include <map>
#include <memory>
#include <string>

namespace eng {

class Resources {
public:
    template <class T>
    static void Register(const std::string& path, std::shared_ptr<T> asset) {
        Store()[path] = std::move(asset);
    }
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        auto it = Store().find(path);
        if (it == Store().end()) return nullptr;
        if (auto* p = std::any_cast<std::shared_ptr<T>>(&it->second)) return *p;
        return nullptr;
    }
    static void Unregister(const std::string& path) { Store().erase(path); }
    static void Clear() { Store().clear(); }

private:
    static std::map<std::string, std::any>& Store() {
        static std::map<std::string, std::any> s;
        return s;
    }
};

} // namespace eng
