/*
 * Turns the parsed command line into one of five endings: error, help, version, transfer limits or
 * the server. They are tested in that order, so a wrong option wins over --help.
 */
#include "common/atomic_file.h"
#include "devsim/options.h"
#include "devsim/server.h"
#include "devsim/wire_limits.h"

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
    if (parsed.options.version) {
        std::cout << "devsim " << ORCH_VERSION << '\n';
        return 0;
    }
    if (const auto& file = parsed.options.limits) {
        std::string image;
        if (!read_file(*file, image)) {
            std::cerr << "devsim: cannot read " << file->string() << '\n';
            return 1;
        }
        // The report goes to standard output, or to standard error with exit status 1 when the
        // calculation set an error, which keeps error text out of piped results.
        const auto limits = devsim::transfer_limits(image, parsed.options.limits_at, parsed.options.sim.wire,
                                                    parsed.options.sim.slcan);
        (limits.error.empty() ? std::cout : std::cerr) << devsim::limits_text(limits);
        return limits.error.empty() ? 0 : 1;
    }
    return devsim::run_server(parsed.options);
}
