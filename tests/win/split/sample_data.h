// Sample data for the wkerfa tests.
#pragma once

#include <random>
#include <string>

// A pseudo-random block of bytes, the same for the same seed.
inline std::string sample_bytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = (char)(random() & 0xFF);
    return bytes;
}
