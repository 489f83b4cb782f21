#pragma once
// A private CUPS server for the print tests: cupsd on a free loopback port with its own
// configuration, spool, state and log folders (file devices allowed, job files kept),
// stopped by its pid. CUPS_SERVER points at it while it runs.
#include <string>
#include <sys/types.h>

#include "tests/support/zebTestSupport.h"

namespace zeb::test {

struct TCupsJob {
    int Copies = 0;
    std::string Sides, Name, Format;
    std::string Document;  // the spooled bytes
};

class TTestCupsd {
public:
    TTestCupsd();   // raises std::runtime_error when cupsd does not come up
    ~TTestCupsd();  // stops it and restores CUPS_SERVER
    TTestCupsd(const TTestCupsd&) = delete;
    TTestCupsd& operator=(const TTestCupsd&) = delete;

    const std::string& Server() const { return fServer; }  // "127.0.0.1:port"
    // A raw queue writing to /dev/null, added through lpadmin.
    void AddQueue(const std::string& name);
    // The job's attributes and spooled document, read from the spool folder.
    TCupsJob Job(int id) const;

private:
    TTempDir fTemp{"zebcupsd"};
    std::string fDir, fServer, fOldServer;
    bool fHadServer = false;
    pid_t fPid = -1;
};

}  // namespace zeb::test
