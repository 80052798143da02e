// Writes the synthetic page as a BMP file:
//   orbisk_synthetic_page OUTPUT.bmp [WIDTH HEIGHT [BITS]]    (default 1200 30000 24)
#include <cstdlib>
#include <exception>
#include <iostream>

#include "SyntheticPage.h"

int main(int argc, char** argv) {
    // Width and height come as a pair, so a width alone (argc 3) is refused with the usage text
    // and status 2.
    if (argc != 2 && argc != 4 && argc != 5) {
        std::cerr << "usage: orbisk_synthetic_page OUTPUT.bmp [WIDTH HEIGHT [BITS]]\n";
        return 2;
    }
    const int width = argc > 2 ? std::atoi(argv[2]) : 1200;
    const int height = argc > 3 ? std::atoi(argv[3]) : 30000;
    const int bits = argc > 4 ? std::atoi(argv[4]) : 24;
    // An exception from drawing or saving becomes a message and status 1.
    try {
        orbisk::bench::MakeSyntheticPage(width, height, bits).SaveToFile(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
