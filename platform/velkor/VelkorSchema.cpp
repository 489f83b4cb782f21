/*
 * Validates XML documents against schema files, keeping parsed schemas in a process-wide cache
 * guarded by gMutex. Both public functions run inside Validate, which gathers the error lines, and
 * reach ValidateDoc, which gets its schema from LoadSchema. A parse happens under a TSchemaScope,
 * whose thread-local root tells GuardedLoader which folder may be read. Errors from libxml2 arrive
 * through CollectError, both while parsing a schema and while validating.
 */
#include "platform/velkor/VelkorSchema.h"

#include <libxml/parserInternals.h>
#include <libxml/schemasInternals.h>
#include <libxml/uri.h>
#include <libxml/xmlschemastypes.h>
#include <libxml/xmlschemas.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/velkor/VelkorFiles.h"
#include "platform/velkor/VelkorXmlDoc.h"

namespace zeb::velkor {

namespace {

const char* const kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";

// --- the loader that keeps schema parsing inside its folder -------------------------------

thread_local const std::string* tAllowedRoot = nullptr;  // with trailing "/"
// Receives the first refusal, for the message of a failed parse.
thread_local std::string* tRefused = nullptr;
xmlExternalEntityLoader gDefaultLoader = nullptr;

std::string RealPath(const std::string& path) {
    // realpath resolves links and ".." and fails for a missing file, which comes back as "".
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

std::string UrlToPath(const std::string& url) {
    std::string path = url;
    if (path.rfind("file://", 0) == 0) path = path.substr(7);
    else if (path.find("://") != std::string::npos) return "";
    if (path.find('%') != std::string::npos) {
        char* un = xmlURIUnescapeString(path.c_str(), 0, nullptr);
        if (un) {
            path = un;
            xmlFree(un);
        }
    }
    return path;
}

xmlParserInputPtr GuardedLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt) {
    // The loader is set for the whole process, so XML read outside a schema parse must pass
    // through to the previous one.
    if (!tAllowedRoot) return gDefaultLoader(url, id, ctxt);
    std::string target = url ? url : "";
    std::string real = RealPath(UrlToPath(target));
    // The prefix test runs on the resolved path, so neither ".." nor a link can lead out. The
    // root's trailing "/" matters: with "/s/nfe/", "/s/nfe/sub/t.xsd" passes and "/s/nfe2/t.xsd"
    // does not.
    if (real.empty() || real.rfind(*tAllowedRoot, 0) != 0) {
        if (tRefused && tRefused->empty())
            *tRefused = "Schema resource outside the schema directory refused: " + target;
        return nullptr;
    }
    // Opens the resolved path that was checked, not the URL as given.
    return xmlNewInputFromFile(ctxt, real.c_str());
}

void InstallLoader() {
    // Must run once only: a second pass would store GuardedLoader as gDefaultLoader, which would
    // then call itself without end.
    static std::once_flag once;
    std::call_once(once, [] {
        InitXml();
        xmlSchemaInitTypes();  // built-in types: initialised once, not lazily by racing threads
        gDefaultLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(GuardedLoader);
    });
}

class TSchemaScope {  // the loader's rules for this thread while a schema is parsed
public:
    // Keeps the addresses of both strings, so they must outlive the scope. Scopes do not nest,
    // because the destructor clears the pointers instead of restoring earlier values.
    TSchemaScope(const std::string& root, std::string& refused) {
        tAllowedRoot = &root;
        tRefused = &refused;
    }
    ~TSchemaScope() {
        tAllowedRoot = nullptr;
        tRefused = nullptr;
    }
};

// --- errors -------------------------------------------------------------------------------

void CollectError(void* data, xmlErrorPtr e) {
    // data is the vector registered with the parser or validation context. The message's trailing
    // line breaks are cut so that each error stays on one line.
    auto* lines = static_cast<std::vector<std::string>*>(data);
    std::string msg = e && e->message ? e->message : "unknown error";
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r')) msg.pop_back();
    lines->push_back("line " + std::to_string(e ? e->line : 0) + ": " + msg);
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : "\r\n") + l;
    return out;
}

// --- the cache ----------------------------------------------------------------------------

struct TCached {
    // Shared ownership lets a validation go on with its copy after the cache entry is replaced or
    // cleared.
    std::shared_ptr<xmlSchema> Schema;
    std::string TargetNamespace;
    // This and the next three fields identify the file state that was parsed; SameFile compares
    // them all.
    struct timespec MTime {};
    off_t Size = 0;
    dev_t Device = 0;
    ino_t Inode = 0;
};

// Guards both maps below and is held during a parse.
std::mutex gMutex;
std::map<std::string, TCached> gCache;           // by real path
std::map<std::string, std::string> gRealPaths;  // a path as given: the real path it last named

bool SameFile(const TCached& c, const struct stat& st) {
    return c.Device == st.st_dev && c.Inode == st.st_ino && c.Size == st.st_size &&
           c.MTime.tv_sec == st.st_mtim.tv_sec && c.MTime.tv_nsec == st.st_mtim.tv_nsec;
}

TCached ParseSchema(const std::string& realXsd, const struct stat& st) {
    // The folder of the resolved file, so a schema reached through a link may include files beside
    // its target, not beside the link.
    std::string root = ExtractFilePath(realXsd);
    std::string refused;
    std::vector<std::string> errors;
    xmlSchemaPtr schema = nullptr;
    {
        TSchemaScope scope(root, refused);
        xmlSchemaParserCtxtPtr pctxt = xmlSchemaNewParserCtxt(realXsd.c_str());
        if (!pctxt) throw EServerError("out of memory");
        xmlSchemaSetParserStructuredErrors(pctxt, CollectError, &errors);
        schema = xmlSchemaParse(pctxt);
        xmlSchemaFreeParserCtxt(pctxt);
    }
    if (!schema) {
        // A refused resource explains the failure better than the parser errors that follow from
        // it.
        std::string why = !refused.empty() ? refused : errors.empty() ? "" : errors.front();
        throw EServerError("The schema " + realXsd + " could not be loaded: " + why);
    }
    TCached c;
    c.Schema = std::shared_ptr<xmlSchema>(schema, xmlSchemaFree);
    // A schema without a target namespace is kept as "", which fails the check of any non-empty
    // URI.
    c.TargetNamespace = schema->targetNamespace ? reinterpret_cast<const char*>(schema->targetNamespace) : "";
    c.MTime = st.st_mtim;
    c.Size = st.st_size;
    c.Device = st.st_dev;
    c.Inode = st.st_ino;
    return c;
}

// The kept schema of the path as given while it still names the very file it was parsed
// from (same device, inode, size and time); else nullptr, and the path is resolved again.
const TCached* KeptSchema(const std::string& xsdPath) {
    struct stat st {};
    // stat follows links, so a link that now points to another file no longer matches the kept
    // entry.
    if (::stat(xsdPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    auto real = gRealPaths.find(xsdPath);
    if (real == gRealPaths.end()) return nullptr;
    auto it = gCache.find(real->second);
    // The pointer leads into gCache and is valid only while the caller holds gMutex.
    return it != gCache.end() && SameFile(it->second, st) ? &it->second : nullptr;
}

TCached LoadSchema(const std::string& xsdPath) {
    InstallLoader();
    {
        std::lock_guard<std::mutex> lock(gMutex);
        // Returns a copy, made before the lock is released.
        if (const TCached* kept = KeptSchema(xsdPath)) return *kept;
    }
    std::string real = RealPath(xsdPath);
    struct stat st {};
    if (real.empty() || ::stat(real.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw EServerError("Schema file not found: " + xsdPath);
    // One parse at a time: a schema is parsed once and then shared by every thread.
    std::lock_guard<std::mutex> lock(gMutex);
    gRealPaths[xsdPath] = real;
    auto it = gCache.find(real);
    // Looked up again under the lock: another thread may have parsed the file meanwhile, or it may
    // be cached under another path to the same file.
    if (it != gCache.end() && SameFile(it->second, st)) return it->second;
    // The file state was taken before the parse, so a change during it shows as a mismatch next
    // time. If the parse throws, nothing is stored.
    return gCache[real] = ParseSchema(real, st);
}

// --- validation ---------------------------------------------------------------------------

void ValidateDoc(xmlDoc* doc, const std::string& xsdPath, const std::string& uri,
                 std::vector<std::string>& errors) {
    // This copy keeps the schema alive until the validation context, declared later and destroyed
    // first, is gone.
    TCached schema = LoadSchema(xsdPath);
    if (!uri.empty() && schema.TargetNamespace != uri)
        throw EServerError("The schema " + xsdPath + " is not a schema of namespace " + uri);
    std::unique_ptr<xmlSchemaValidCtxt, void (*)(xmlSchemaValidCtxtPtr)> vctxt(
        xmlSchemaNewValidCtxt(schema.Schema.get()), xmlSchemaFreeValidCtxt);
    if (!vctxt) throw EServerError("out of memory");
    xmlSchemaSetValidStructuredErrors(vctxt.get(), CollectError, &errors);
    int rc = xmlSchemaValidateDoc(vctxt.get(), doc);
    if (rc == 0) return;
    // A non-zero result without a reported error still needs a line, as errors.front() is read
    // below.
    if (errors.empty()) errors.push_back("line 0: validation could not be completed");
    throw EServerError("The XML does not match the schema " + ExtractFileName(xsdPath) + ": " +
                       errors.front());
}

template <class F>
std::string Validate(std::string& aErrors, F&& body) {
    aErrors.clear();
    std::vector<std::string> errors;
    try {
        body(errors);
    } catch (const EServerError& e) {
        // Failures before validation, such as a missing schema, have no collected lines, so the
        // exception's text becomes the error. Other exception types pass through with aErrors left
        // empty.
        if (errors.empty()) errors.push_back(e.Message());
        aErrors = JoinLines(errors);
        throw;
    }
    return "";
}

std::string NamedSchemaFile(xmlNode* root) {
    auto prop = [&](const char* name) {
        xmlChar* v = xmlGetNsProp(root, reinterpret_cast<const xmlChar*>(name),
                                  reinterpret_cast<const xmlChar*>(kXsiNamespace));
        std::string s = v ? reinterpret_cast<const char*>(v) : "";
        xmlFree(v);
        return s;
    };
    std::string location;
    std::istringstream pairs(prop("schemaLocation"));
    std::string ns, file;
    std::string rootNs = root->ns ? reinterpret_cast<const char*>(root->ns->href) : "";
    // The first pair is the fallback and a pair of the root's namespace overrides it: for a root
    // in urn:b, "urn:a a.xsd urn:b b.xsd" gives a.xsd, then b.xsd. A last name without a file is
    // ignored.
    while (pairs >> ns >> file)
        if (location.empty() || ns == rootNs) location = file;
    if (location.empty()) location = prop("noNamespaceSchemaLocation");
    // Cuts at either kind of slash: "../x/b.xsd" becomes "b.xsd", and a location ending in a slash
    // becomes "", which the caller rejects.
    size_t cut = location.find_last_of("/\\");
    return cut == std::string::npos ? location : location.substr(cut + 1);
}

}  // namespace

std::string ValidateSchema(const std::string& aXml, const std::string& aURI,
                           const std::string& aXsdFileName, std::string& aErrors) {
    return Validate(aErrors, [&](std::vector<std::string>& errors) {
        TXmlDocPtr doc = ParseXml(aXml);
        ValidateDoc(doc.get(), ExpandPath(aXsdFileName), aURI, errors);
    });
}

std::string ValidateSchemaByDirectory(const std::string& aXml, const std::string& aSchemaDirectory,
                                      std::string& aErrors) {
    return Validate(aErrors, [&](std::vector<std::string>& errors) {
        TXmlDocPtr doc = ParseXml(aXml);
        xmlNode* root = xmlDocGetRootElement(doc.get());
        std::string name = root ? NamedSchemaFile(root) : "";
        if (name.empty() || name == "." || name == "..")
            throw EServerError("The XML names no schema (schemaLocation)");
        std::string dir = RealPath(ExpandPath(aSchemaDirectory));
        if (dir.empty()) throw EServerError("Schema directory not found: " + aSchemaDirectory);
        std::string xsd = RealPath(IncludeTrailingPathDelimiter(dir) + name);
        // Compared after links are resolved, so a link in the directory to a file elsewhere counts
        // as not found.
        if (xsd.empty() || ExtractFilePath(xsd) != IncludeTrailingPathDelimiter(dir))
            throw EServerError("Schema file " + name + " not found in " + aSchemaDirectory);
        // The empty URI skips the namespace check in ValidateDoc.
        ValidateDoc(doc.get(), xsd, "", errors);
    });
}

void ClearSchemaCache() {
    // Waits for a running parse to end. SameFile looks at the main file alone, so a change to an
    // included schema takes effect after this call.
    std::lock_guard<std::mutex> lock(gMutex);
    gCache.clear();
    gRealPaths.clear();
}

}  // namespace zeb::velkor
