// The exception-runtime check's control: a program that throws and catches,
// so that the linker must take the C++ exception runtime and the unwinder.
// The check run on it must find them (tests/release/check_release_program.py
// exception-runtime --expect-linked).
#include <cstdio>
#include <stdexcept>

int main(int argc, char**) {
    try {
        if (argc > 0) {
            throw std::runtime_error("thrown");
        }
    } catch (const std::exception& error) {
        std::puts(error.what());
    }
    return 0;
}
