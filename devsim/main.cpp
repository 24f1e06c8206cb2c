#include "devsim/options.h"
#include "devsim/server.h"

#include <iostream>

int main(int argc, char** argv)
{
    const auto parsed = devsim::parse_options(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::cerr << "devsim: " << parsed.error << "\n(devsim --help shows the options)\n";
        return 2;
    }
    if (parsed.options.help) {
        std::cout << devsim::help_text();
        return 0;
    }
    return devsim::run_server(parsed.options);
}
