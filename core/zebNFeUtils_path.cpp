// Paths of the configuration resolved against the base directory, the folder walk and the
// private folders of one call.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "core/zebNFeUtils_internal.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

bool EndsWithSeparator(const std::string& path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

// A network path ("\\server\share"), written with either separator.
bool IsNetworkPath(const std::string& path) {
    return StartsStr("\\\\", path) || StartsStr("//", path);
}

void WalkFolder(const std::string& pasta, const std::string& aMascara, bool aRecursivo,
                TStringList& aLista) {
    for (const std::string& nome : ListDirectory(pasta, aMascara)) aLista.Add(pasta + nome);
    if (!aRecursivo) return;
    // Links to folders are never listed as folders, so the walk cannot loop.
    for (const std::string& sub : ListDirectory(pasta, "*.*", true))
        WalkFolder(pasta + sub + "/", aMascara, aRecursivo, aLista);
}

// What one look at the path tells: whether a file or folder is there, and whether it is a
// folder. Only a path that is not there (or cannot name anything) is missing; a folder that
// cannot be inspected, for instance for lack of permission, counts as an existing folder.
struct TEstadoCaminho {
    bool Existe = false;
    bool Pasta = false;
    bool PastaVista = false;  // a folder was seen, not merely a path that cannot be inspected
};

TEstadoCaminho EstadoCaminho(const std::string& aPath) {
    struct stat st;
    if (::stat(FixPathDelimiters(aPath).c_str(), &st) != 0) {
        switch (errno) {
            case ENOENT: case ENOTDIR: case ENAMETOOLONG: case ELOOP: case EINVAL:
                return {};
            default:
                return {true, true, false};
        }
    }
    return {S_ISREG(st.st_mode) || S_ISDIR(st.st_mode), S_ISDIR(st.st_mode), S_ISDIR(st.st_mode)};
}

}  // namespace

bool zebDirectoryExists(const std::string& aPath) { return EstadoCaminho(aPath).Pasta; }

std::string GetActualDir(const std::string& aDiretorioLogErro) {
    const std::string dir = ApplicationDir();
    if (!DirectoryExists(dir))
        throw EzebNFeDirNotFoundException("Não foi possível encontrar o Diretório Atual: " + dir,
                                          aDiretorioLogErro);
    return dir;
}

void FixSlash(std::string& aPath) {
    if (!aPath.empty() && !EndsWithSeparator(aPath) && zebDirectoryExists(aPath)) aPath += '/';
}

std::string ExpandPathFull(const std::string& aPath, bool* aPastaVista) {
    if (aPastaVista) *aPastaVista = false;
    const std::string candidato = ExpandFileName(aPath);
    // A full folder path that already ends with "/" comes back as it is, whether there is
    // anything there or not: only a caller that asks what is there needs the look.
    if (!aPastaVista && candidato == aPath && EndsWithSeparator(candidato)) return candidato;
    const TEstadoCaminho estado = EstadoCaminho(candidato);  // one look serves both questions
    if (aPastaVista) *aPastaVista = estado.PastaVista;
    if (!estado.Existe) {
        std::string result = aPath;
        if (result != candidato) FixSlash(result);  // the same path is known not to be a folder
        return result;
    }
    return estado.Pasta && !EndsWithSeparator(candidato) ? candidato + '/' : candidato;
}

std::string ExpandPath(const std::string& aPath, bool* aPastaVista) {
    if (aPastaVista) *aPastaVista = false;
    if (aPath.empty()) return "";
    if (IsNetworkPath(aPath)) {
        std::string path = FixPathDelimiters(aPath);
        FixSlash(path);
        return path;
    }
    return ExpandPathFull(ExpandFileName(aPath), aPastaVista);
}

TPastaAnexos::TPastaAnexos(const std::string& aBase, const std::string& aPathLog) {
    std::string modelo = IncludeTrailingPathDelimiter(aBase) + "nfe-email-XXXXXX";
    if (!ForceDirectories(aBase, 0700) || !::mkdtemp(modelo.data()))
        throw EzebNFeException("Não foi possível criar a pasta temporária do e-mail em %s", {aBase}, aPathLog);
    fPasta = IncludeTrailingPathDelimiter(modelo);
}

TPastaAnexos::~TPastaAnexos() {
    for (const std::string& nome : ListDirectory(fPasta, "*")) DeleteFile(fPasta + nome);
    RemoveDir(fPasta);
}

void CortarVersaoManualDoPath(std::string& aPath) {
    const std::string upper = UpperCase(aPath);
    for (const char* pasta : {"VM30", "VM40", "VM50", "VM60"}) {
        const size_t a = upper.find(std::string("\\") + pasta);
        const size_t b = upper.find(std::string("/") + pasta);
        const size_t p = std::min(a, b);
        if (p != std::string::npos) {
            aPath.erase(p);
            break;
        }
    }
}

void RemoveVersaoManualDoPath(std::string& aPath) {
    CortarVersaoManualDoPath(aPath);
    FixSlash(aPath);
}

void PercorrerArquivos(const std::string& aPasta, const std::string& aMascara, bool aRecursivo,
                       TStringList& aLista, const std::string& aDiretorioLogErro) {
    nfeutils::Rewrap<EzebNFeException>(
        "Não foi possível percorrer os arquivos das pastas ", aDiretorioLogErro, [&] {
            std::string pasta = FixPathDelimiters(aPasta);
            FixSlash(pasta);
            WalkFolder(pasta, aMascara, aRecursivo, aLista);
        });
}

}  // namespace zeb
