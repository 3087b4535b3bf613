// A backslash escaped before a letter u is no universal character name.
#include <cstdio>

int main() { std::puts("C:\\users\\中文\\U盘"); }
