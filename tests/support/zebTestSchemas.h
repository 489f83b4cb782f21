#pragma once
// A schema directory as the components expect it, made in a test's own folder: the version
// folder with the shipped "Mapping.txt" and the reference schemas of layout 4.00.
#include <string>

namespace zeb::test {

// Creates base + "Esquemas/" + version + "/" (links to the reference schemas; with the
// shipped Mapping.txt unless mapping is given, which then is the file's whole text) and
// returns base + "Esquemas/".
std::string MakeSchemaFolder(const std::string& base, const std::string& version = "vm60",
                             const std::string* mapping = nullptr);

// The official schema's verdict on a document (xmllint against the reference schema of
// that file name): "" when valid, else xmllint's report.
std::string SchemaCheck(const std::string& xml, const std::string& xsd);

}  // namespace zeb::test
