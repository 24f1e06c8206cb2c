// An image read from a device may hold anything: decompiling it never
// crashes, and an image it accepts without problems compiles back to itself
// (checked by import-bank on disk; here the decoder alone).
#include "configurator/generators/bank_import.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string image(reinterpret_cast<const char*>(data), size);
    if (size > 0 && size < 4096) image.resize(4096, '\0'); // mostly whole images
    const BankDecode decoded = decompile_bank(image);
    (void)decoded.project.receive.used_rows();
    (void)decoded.project.transmit.used_rows();
    return 0;
}
