/*
 * Runs a private cupsd for tests and reads back what it spooled. The constructor writes a
 * configuration into a temporary directory, starts the daemon on a free loopback port, waits until
 * it accepts connections and points libcups at it; the destructor stops it and restores the
 * environment. A queue must be added before a test prints to it, and Job then reads the control
 * and document files straight from the spool. CUPS_SERVER and the libcups server are process-wide,
 * so two live instances would interfere.
 */
#include "zebTestCups.h"

#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/runtime/zebFileUtils.h"
#include "tests/support/report/zebTestPdf.h"
#include "tests/support/zebTestSupport.h"

namespace zeb::test {

namespace {

// Binds to port 0, left so by the zeroed address, so the kernel picks a port, which getsockname
// then reports. The socket is closed again because cupsd has to bind that port itself.
int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::runtime_error("no free loopback port");
    ::close(fd);
    return ntohs(addr.sin_port);
}

bool Accepts(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    if (fd >= 0) ::close(fd);
    return ok;
}

std::string Attribute(ipp_t* ipp, const char* name) {
    // IPP_TAG_ZERO matches an attribute of whatever type. A missing one gives "", and the text is
    // copied into a string so that it outlives ippDelete.
    ipp_attribute_t* a = ippFindAttribute(ipp, name, IPP_TAG_ZERO);
    const char* v = a ? ippGetString(a, 0, nullptr) : nullptr;
    return v ? v : "";
}

}  // namespace

TTestCupsd::TTestCupsd() {
    fDir = fTemp.Path();
    for (const char* sub : {"spool", "state", "cache", "tmp", "log"}) ForceDirectories(fDir + sub);
    ::chmod(fDir.c_str(), 0755);  // cupsd's own user reads below it
    const int port = FreePort();
    fServer = "127.0.0.1:" + std::to_string(port);
    // PreserveJobFiles keeps the documents after printing, which Job depends on, and
    // DirtyCleanInterval 0 has changed files written without the usual delay.
    WriteFile(fDir + "cupsd.conf",
              "Listen " + fServer + "\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
              "PreserveJobFiles Yes\nPreserveJobHistory Yes\nDirtyCleanInterval 0\n"
              "<Location />\n  Order allow,deny\n  Allow from 127.0.0.1\n</Location>\n"
              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    // FileDevice has to be on for the file: URI that AddQueue gives its queues.
    WriteFile(fDir + "cups-files.conf",
              "FileDevice Yes\nSystemGroup root\nServerRoot " + fDir + "\nRequestRoot " + fDir + "spool\nStateDir " +
                  fDir + "state\nCacheDir " + fDir + "cache\nTempDir " + fDir + "tmp\nAccessLog " + fDir +
                  "log/access_log\nErrorLog " + fDir + "log/error_log\nPageLog " + fDir + "log/page_log\n");
    // Built before the fork so that the child only passes ready pointers to execl.
    const std::string conf = fDir + "cupsd.conf", files = fDir + "cups-files.conf";
    fPid = ::fork();
    // With -f cupsd stays in the foreground, so fPid remains the daemon's own process. execl
    // returns only on failure, and _exit then ends the child without running the parent's exit
    // handlers.
    if (fPid == 0) {
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr);
        ::_exit(127);
    }
    if (fPid < 0) throw std::runtime_error("cupsd could not be started");
    // Up to 200 tries 50 ms apart, about ten seconds; a daemon that exits early is noticed at once
    // through WNOHANG.
    for (int i = 0; i < 200 && !Accepts(port); ++i) {
        int status = 0;
        if (::waitpid(fPid, &status, WNOHANG) == fPid) {
            fPid = -1;
            throw std::runtime_error("cupsd stopped at once (is cups-daemon installed?)");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!Accepts(port)) throw std::runtime_error("cupsd does not listen on " + fServer);
    const char* old = std::getenv("CUPS_SERVER");
    fHadServer = old != nullptr;
    // Copied now, because the setenv below may invalidate the pointer from getenv.
    if (old) fOldServer = old;
    ::setenv("CUPS_SERVER", fServer.c_str(), 1);
    // The variable reaches tools started as child processes; this call sets the server for libcups
    // in this process.
    cupsSetServer(fServer.c_str());
}

TTestCupsd::~TTestCupsd() {
    if (fPid > 0) {
        ::kill(fPid, SIGTERM);
        // Waits for the daemon to end before the members, fTemp among them, are destroyed.
        int status = 0;
        ::waitpid(fPid, &status, 0);
    }
    if (fHadServer)
        ::setenv("CUPS_SERVER", fOldServer.c_str(), 1);
    else
        ::unsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
}

void TTestCupsd::AddQueue(const std::string& name) {
    // After -p, -E enables the queue and lets it accept jobs; before it, the option would ask for
    // encryption.
    RunTool({"lpadmin", "-h", fServer, "-p", name, "-E", "-v", "file:///dev/null"});
}

TCupsJob TTestCupsd::Job(int id) const {
    char control[32], data[32];
    // Job 7 is read from c00007 and d00007-001, the latter being its first document.
    std::snprintf(control, sizeof control, "spool/c%05d", id);
    std::snprintf(data, sizeof data, "spool/d%05d-001", id);
    TCupsJob job;
    // cupsd writes a job's control file shortly after accepting it.
    for (int i = 0; i < 100 && !FileExists(fDir + control); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    int fd = ::open((fDir + control).c_str(), O_RDONLY);
    if (fd < 0) {
        std::string found;
        for (const std::string& name : ListDirectory(fDir + "spool", "*")) found += " " + name;
        throw std::runtime_error("no spooled job " + std::to_string(id) + "; spool:" + found + "; log: " +
                                 (FileExists(fDir + "log/error_log") ? ReadFile(fDir + "log/error_log") : ""));
    }
    ipp_t* ipp = ippNew();
    ippReadFile(fd, ipp);
    ::close(fd);
    ipp_attribute_t* copies = ippFindAttribute(ipp, "copies", IPP_TAG_INTEGER);
    // 0 means that the job carried no integer copies attribute.
    job.Copies = copies ? ippGetInteger(copies, 0) : 0;
    job.Sides = Attribute(ipp, "sides");
    job.Name = Attribute(ipp, "job-name");
    job.Format = Attribute(ipp, "document-format");
    ippDelete(ipp);
    job.Document = ReadFile(fDir + data);
    return job;
}

}  // namespace zeb::test
