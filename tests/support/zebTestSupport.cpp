/*
 * Gives the tests their folders, files, child processes and test PKI. RunProcess is the base:
 * TestPki runs the generating script through it and OpensslDate asks openssl, each using its
 * merged output. Folders come back with a trailing slash, so callers append a name directly.
 * Temporary folders and the PKI live below the build directory, and the PKI is made ready once per
 * process under a lock file shared between processes.
 */
#include "zebTestSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace zeb::test {

namespace fs = std::filesystem;

static std::string WithSlash(std::string s) {
    if (s.empty() || s.back() != '/') s += '/';
    return s;
}

std::string SourceDir() { return WithSlash(ZEB_SOURCE_DIR); }
std::string SharedDataDir() {
    // The weak variant resolves ".." and links but does not fail when the last parts of the path
    // do not exist.
    return WithSlash(fs::weakly_canonical(fs::path(ZEB_SHARED_DATA_DIR)).string());
}
std::string ReferenceSchemaDir() { return SharedDataDir() + "schemas/PL_009_V4/"; }

TTempDir::TTempDir(const std::string& prefix) {
    std::string base = std::string(ZEB_BINARY_DIR) + "/test-tmp";
    fs::create_directories(base);
    std::string templ = base + "/" + prefix + "-XXXXXX";
    // mkdtemp writes the chosen letters over XXXXXX in place, so it needs a writable,
    // null-terminated copy.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed: " + templ);
    fPath = WithSlash(buf.data());
}

TTempDir::~TTempDir() {
    // The error_code overloads keep the destructor from throwing. Owner rights come back first,
    // since a test may have taken them from the folder and removal would then fail.
    std::error_code ec;
    fs::permissions(fPath, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(fPath, ec);
}

const TTestPki& TestPki() {
    static std::once_flag once;
    static TTestPki pki;
    // When the script fails, the exception leaves the once flag unset, so the next call tries
    // again.
    std::call_once(once, [] {
        std::string dir = std::string(ZEB_BINARY_DIR) + "/test-pki/";
        fs::create_directories(dir);
        // Several test processes may ask at once: one makes it, the others wait.
        int lock = ::open((std::string(ZEB_BINARY_DIR) + "/test-pki.lock").c_str(),
                          O_CREAT | O_RDWR, 0600);
        if (lock >= 0) flock(lock, LOCK_EX);
        std::string out;
        int rc = RunProcess({"bash", SourceDir() + "tests/support/make-test-pki.sh", dir}, &out);
        if (lock >= 0) ::close(lock);
        if (rc != 0) throw std::runtime_error("make-test-pki.sh failed: " + out);
        pki.Dir = dir;
        pki.Password = ReadFile(dir + "password.txt");
    });
    return pki;
}

int RunProcess(const std::vector<std::string>& argv, std::string* output,
               const std::string& input) {
    int inPipe[2], outPipe[2];
    if (pipe(inPipe) != 0) return -1;
    if (pipe(outPipe) != 0) { close(inPipe[0]); close(inPipe[1]); return -1; }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&fa, outPipe[1], 2);
    // The child must not keep the write end of its own stdin, or it would never see end of file
    // there.
    posix_spawn_file_actions_addclose(&fa, inPipe[1]);
    posix_spawn_file_actions_addclose(&fa, outPipe[0]);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // The parent drops the child's ends; with outPipe[1] still open here, the read loop below
    // would never end.
    close(inPipe[0]);
    close(outPipe[1]);
    if (rc != 0) { close(inPipe[1]); close(outPipe[0]); return -1; }
    // Feed the input from a thread-free loop: write all, then read all (inputs are small
    // enough for the pipe or the child reads as we write).
    size_t off = 0;
    while (off < input.size()) {
        ssize_t n = write(inPipe[1], input.data() + off, input.size() - off);
        if (n <= 0) break;
        off += static_cast<size_t>(n);
    }
    close(inPipe[1]);
    std::string out;
    char buf[65536];
    ssize_t n;
    while ((n = read(outPipe[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(outPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (output) *output = out;
    // A child killed by a signal has no exit status and also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + path);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot write " + path);
    f << content;
}

TDateTime OpensslDate(const std::string& pem, const std::string& option) {
    std::string out;
    RunProcess({"openssl", "x509", "-noout", option, "-in", pem}, &out);
    // The text after "=" is read as GMT; the format ends at the year, so the trailing " GMT" stays
    // unread. With local time three hours behind, 12:29:09 becomes 09:29:09, and tm_year 129 with
    // tm_mon 2 means March 2029. Output without such a date gives a default TDateTime.
    struct tm utc {};
    if (!strptime(out.substr(out.find('=') + 1).c_str(), "%b %d %H:%M:%S %Y", &utc)) return TDateTime();
    time_t t = timegm(&utc);
    struct tm local {};
    localtime_r(&t, &local);
    return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec, 0);
}

}  // namespace zeb::test
