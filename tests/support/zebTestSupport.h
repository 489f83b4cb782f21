#pragma once
// Shared test helpers: folders, the test PKI and running outside tools (oracles).
#include <string>
#include <vector>

#include "platform/runtime/zebDateUtils.h"

namespace zeb::test {

std::string SourceDir();      // the repository, with trailing "/"
std::string SharedDataDir();  // ../shared/data of the repository, with trailing "/"
// The tax authority's reference schemas of layout 4.00 (tests only).
std::string ReferenceSchemaDir();

// A fresh directory removed with everything below it when the object goes.
class TTempDir {
public:
    explicit TTempDir(const std::string& prefix = "zebtest");
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::string& Path() const { return fPath; }  // with trailing "/"
    std::string operator/(const std::string& name) const { return fPath + name; }

private:
    std::string fPath;
};

// The test PKI made by make-test-pki.sh once per build tree (file names: see the script).
struct TTestPki {
    std::string Dir;       // with trailing "/"
    std::string Password;  // of every .p12
    std::string File(const std::string& name) const { return Dir + name; }
};
const TTestPki& TestPki();

// Runs a program (no shell) with stdin text; returns the exit status (-1 when it could not
// start) and fills output with stdout and stderr together.
int RunProcess(const std::vector<std::string>& argv, std::string* output = nullptr,
               const std::string& input = "");
std::string ReadFile(const std::string& path);
// openssl's date of a certificate ("notAfter=Mar 31 12:29:09 2029 GMT") in local time; the
// option is "-enddate" or "-startdate".
TDateTime OpensslDate(const std::string& pem, const std::string& option);
void WriteFile(const std::string& path, const std::string& content);

}  // namespace zeb::test
