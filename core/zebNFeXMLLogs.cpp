/*
 * Resolves a log argument to text and extracts note keys from a send log. The key listing loads
 * through the default LoadLog, so a missing absolute name raises before any query runs. Ids are
 * gathered in a local list first, so a failed load or query leaves the caller's list untouched.
 */
#include "core/zebNFeXMLLogs.h"

#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "core/zebNFeUtils_internal.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {
void LogNaoExiste(const std::string& aLog) {
    throw EzebNFeLogNotFoundException("Arquivo de Log %s não existe.", {aLog}, "");
}
}  // namespace

std::string TzebNFeXMLLogs::LoadLog(const std::string& aLog, const std::string& aLogDir) {
    return LoadLog(aLog, aLogDir, LogNaoExiste);
}

std::string TzebNFeXMLLogs::LoadLog(const std::string& aLog, const std::string& aLogDir,
                                    void (*aAusente)(const std::string& aLog)) {
    return nfeutils::ComGovUtils([&](TzebGovUtils& u) {
        if (!StartsStr("/", aLog)) {
            // A bare or relative name, or the content itself. Only the file-name part is
            // looked up, so a name never reaches outside the log folder.
            const std::string candidato =
                IncludeTrailingPathDelimiter(u.ExpandPath(aLogDir)) + ExtractFileName(aLog);
            // For "sub/a.xml" only "a.xml" is looked up; when no such file exists, the argument
            // itself is returned as the content.
            if (!ExtractFileName(aLog).empty() && FileExists(candidato))
                return u.RemoveBOM(u.LoadFromFile(candidato));
            return u.RemoveBOM(aLog);
        }
        // aAusente has to raise: if it returned, the load below would still run on the missing
        // name.
        if (!FileExists(aLog)) aAusente(aLog);
        return u.RemoveBOM(u.LoadFromFile(aLog));
    });
}

void TzebNFeXMLLogs::ListaChavesLogEnv(const std::string& aLogEnv, TStringList* aListOut,
                                       const std::string& aLogDir, const std::string& aPathLog) {
    if (!aListOut) throw EzebNFeCheckParams("Lista não foi instanciada.", aPathLog);
    const std::string log = LoadLog(aLogEnv, aLogDir);
    TStringList ids;
    nfeutils::ComGovUtils([&](TzebGovUtils& u) {
        return u.XPathSelectNodes(log, ".//nfx:infNFe/@Id", ids, kNFeNamespaceDecl, true);
    });
    // Copy counts from 1, so position 4 skips "NFe"; 48 is only an upper limit, and a 47-character
    // Id yields its 44 digits.
    for (int i = 0; i < ids.Count(); ++i) aListOut->Add(Copy(ids[i], 4, 48));
}

}  // namespace zeb
