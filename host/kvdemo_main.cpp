// kvdemo OUT_DIR: writes the demo signal to OUT_DIR/demo.wav and renders it through every installed
// effect at its default settings into OUT_DIR/<Name>.wav.
#include "commands.h"
#include "demo_signal.h"
#include "host_error.h"
#include "wav_file.h"

#include <cstdio>
#include <iostream>

using namespace kvhost;

namespace {

constexpr double kDemoSeconds = 8.0;
constexpr double kDemoRate = 44100.0;

// Failures that leave nothing to render, such as a wrong argument count or no installed bundles,
// throw and end the program through the reporter in main().
int render_demo(int argc, char** argv)
{
    if (argc != 2)
        throw HostError("usage: kvdemo OUT_DIR");
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    // A folder that already exists is not an error here, so the program can be run again into the
    // same place.
    std::filesystem::create_directories(folder, error);
    if (error)
        throw HostError("cannot create " + folder.string() + ": " + error.message());

    const auto signal = folder / "demo.wav";
    // Written first because each render below reads this file as its input.
    write_wav(signal, make_demo_signal(kDemoSeconds, kDemoRate, 2));
    std::cout << "wrote " << signal.string() << "\n";

    const auto locator = ComponentLocator::standard();
    const auto bundles = locator.installed();
    if (bundles.empty())
        throw HostError("no components found (build the effects first)");
    int failed = 0;
    for (const auto& bundle : bundles) {
        const auto output = folder / (bundle.stem().string() + ".wav");
        // Each effect gets its own reporter, so one that fails prints its message and is counted
        // while the loop goes on to the next. One failure is enough for exit status 1.
        const int status = run_reporting_errors("kvdemo", [&] {
            return render_command({bundle.string(), "-i", signal.string(), "-o", output.string()}, locator, std::cout);
        });
        if (status == 0)
            std::cout << "rendered " << bundle.stem().string() << " to " << output.string() << "\n";
        else
            ++failed;
    }
    return failed == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    return run_reporting_errors("kvdemo", [&] { return render_demo(argc, argv); });
}
