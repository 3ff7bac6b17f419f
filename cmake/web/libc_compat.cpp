// What the web build's C library declares but does not have. A page takes no signals, so
// there are no signal stacks; its JavaScript exceptions carry no C++ type to name.
#include <cerrno>
#include <csignal>
#include <typeinfo>

extern "C" int sigaltstack(const stack_t*, stack_t* old) {
    if (old) {
        *old = stack_t{};
        old->ss_flags = SS_DISABLE;
    }
    errno = ENOSYS;
    return -1;
}

extern "C" std::type_info* __cxa_current_exception_type() { return nullptr; }
