// Event<void(Args...)>: a multicast list of handlers, removed by the id Add returned.
// Handlers added or removed while the event runs take effect from the next Invoke.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace eng {

template <class Sig>
class Event;

template <class... Args>
class Event<void(Args...)> {
public:
    using Handler = std::function<void(Args...)>;

    int Add(Handler h) {
        int id = nextId_++;
        handlers_.push_back({id, std::move(h)});
        return id;
    }
    void Remove(int id) {
        for (auto& e : handlers_)
            if (e.id == id) e.handler = nullptr;
        if (depth_ == 0) Compact();
    }
    void Clear() {
        for (auto& e : handlers_) e.handler = nullptr;
        if (depth_ == 0) handlers_.clear();
    }
    bool empty() const {
        for (auto& e : handlers_)
            if (e.handler) return false;
        return true;
    }
    void Invoke(Args... args) {
        ++depth_;
        const size_t n = handlers_.size(); // handlers added during the call wait for the next one
        for (size_t i = 0; i < n; ++i) {
            if (handlers_[i].handler) {
                Handler h = handlers_[i].handler; // survives removal of itself
                h(args...);
            }
        }
        if (--depth_ == 0) Compact();
    }

private:
    struct Entry {
        int id;
        Handler handler;
    };
    void Compact() {
        std::erase_if(handlers_, [](const Entry& e) { return !e.handler; });
    }
    std::vector<Entry> handlers_;
    int nextId_ = 1;
    int depth_ = 0;
};

} // namespace eng
