/*
 * Builds a schema folder from links to the reference schemas plus a Mapping.txt written in place,
 * and checks documents against those same schemas by running xmllint.
 */
#include "zebTestSchemas.h"

#include <unistd.h>

#include <filesystem>

#include "zebTestSupport.h"

namespace zeb::test {

std::string MakeSchemaFolder(const std::string& base, const std::string& version,
                             const std::string* mapping) {
    // base is joined as it is, so it must end in a slash.
    const std::string root = base + "Esquemas/";
    const std::string folder = root + version + "/";
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(ReferenceSchemaDir()))
        if (entry.path().extension() == ".xsd")
            ::symlink(entry.path().c_str(), (folder + entry.path().filename().string()).c_str());
    WriteFile(folder + "Mapping.txt",
              mapping ? *mapping : ReadFile(SourceDir() + "schemas/" + version + "/Mapping.txt"));
    return root;
}

std::string SchemaCheck(const std::string& xml, const std::string& xsd) {
    std::string out;
    // The final "-" makes xmllint take the document from standard input, so no temporary file is
    // needed.
    int rc = RunProcess({"xmllint", "--noout", "--nonet", "--schema", ReferenceSchemaDir() + xsd, "-"}, &out, xml);
    return rc == 0 ? "" : out;
}

}  // namespace zeb::test
