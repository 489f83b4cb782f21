#pragma once
// Schema validation on libxml2. Parsed schemas are cached per file for the process
// (thread-safe; a changed file is parsed again). While a schema is parsed, its includes
// and imports are read only from files inside its own folder: anything else (another
// folder, a network address) is refused.
#include <string>

namespace zeb::velkor {

// Validates aXml against the schema file aXsdFileName, whose target namespace must be
// aURI when aURI is not empty. aErrors receives the errors, one per line ("line N: ...",
// CR LF between lines), and is cleared first. Raises EServerError when the document is
// invalid or cannot be validated; returns "" otherwise.
std::string ValidateSchema(const std::string& aXml, const std::string& aURI,
                           const std::string& aXsdFileName, std::string& aErrors);
// Validates aXml against the schema its document element names (xsi:schemaLocation, the
// pair of the element's namespace, else the first; or xsi:noNamespaceSchemaLocation).
// The location is reduced to its file name, which must exist in aSchemaDirectory.
std::string ValidateSchemaByDirectory(const std::string& aXml, const std::string& aSchemaDirectory,
                                      std::string& aErrors);
// Drops every cached schema (tests, or after schema files were replaced in place).
void ClearSchemaCache();

}  // namespace zeb::velkor
