#pragma once
// Resident memory of the benchmark process (Linux /proc).
#include <fstream>
#include <string>

namespace zeb::bench {

// A value in kB of /proc/self/status ("VmRSS", "VmHWM"), in MB.
inline double StatusMb(const std::string& key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
    return 0;
}

// Starts a new peak of the resident memory (Linux: "5" to clear_refs).
inline void ResetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace zeb::bench
