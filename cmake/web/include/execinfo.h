// <execinfo.h> for the web build: a page has no native stack to walk, so crash reports
// carry no backtrace there (the browser's console shows the JavaScript one).
#pragma once

inline int backtrace(void**, int) { return 0; }
inline char** backtrace_symbols(void* const*, int) { return nullptr; }
inline void backtrace_symbols_fd(void* const*, int, int) {}
