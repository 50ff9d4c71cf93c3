// Crashes at once with an access violation that nothing handles: the
// crash test's program (crash_test.cpp).
int main() {
    // Volatile both ways, so that the compiler keeps the write and cannot
    // see the null pointer (it would drop the write or turn it into a trap).
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
    return 0;
}
