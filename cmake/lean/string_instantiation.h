// Forced into every C++ file of a Windows Release build (cmake/CodeSize.cmake).
// libstdc++ normally declares std::string and std::wstring as instantiated
// in the library, so a program that uses three string members links the
// library's whole precompiled string code, built with exceptions. The value
// -1 is libstdc++'s own switch that keeps those declarations for every
// class but basic_string; the members the program uses are then compiled
// with the program, under its own flags.
#pragma once
#ifdef __cplusplus
#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE -1
#endif
