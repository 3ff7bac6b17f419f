#include <cstdio>
int main() { std::puts("glacimel"); return 0; }
