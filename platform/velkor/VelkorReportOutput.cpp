/*
 * Checks where a report may go and writes its bytes there. The producer is handed a writer
 * function and calls it with each piece of output; WriteReportFile commits only once the producer
 * has returned. WriteUniqueReportFile first reserves a fresh name on disk and then fills it
 * through WriteReportFile.
 */
#include "platform/velkor/VelkorReportOutput.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebStrUtils.h"
#include "platform/velkor/VelkorFiles.h"
#include "platform/velkor/VelkorReportError.h"

namespace zeb::velkor {

namespace {

// Only the characters a plain file-name part needs; at most 60 of them.
std::string FileNamePart(const std::string& name) {
    std::string out;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '-';
        // Works on bytes, so a two-byte UTF-8 letter becomes two underscores: "Relatório" gives
        // "Relat__rio".
        if (out.size() < 60) out += plain ? c : '_';
    }
    // A leading dot would make the file hidden, so ".x" becomes "relatorio.x".
    if (out.empty() || out[0] == '.') out = "relatorio" + out;
    return out;
}

}  // namespace

std::string ExportTarget(const std::string& saveAs) {
    if (Trim(saveAs).empty()) throw EReportError("Arquivo de destino não informado.");
    const std::string target = ExpandPath(saveAs);
    const std::string folder = ExtractFileDir(target);
    if (!folder.empty() && !DirectoryExists(folder))
        throw EReportError(Format("Pasta de destino não encontrada: %s", {folder}));
    return target;
}

void WriteReportFile(const std::string& target, unsigned mode, const TReportProducer& produce) {
    TAtomicFileWriter file(target, mode);
    try {
        file.Open();
        // The writer refers to the local file object, so a producer must not keep it after
        // returning.
        produce([&](const char* data, size_t size) { file.Write(data, size); });
        file.Commit();
    } catch (const EInOutError& e) {
        // Only EInOutError is reworded here; any other exception from the producer skips Commit
        // and reaches the caller unchanged.
        const std::string reason = file.Reason().empty() ? e.Message() : file.Reason();
        throw EReportError(Format("Não foi possível gravar o relatório em %s: %s", {target, reason}));
    }
}

std::string WriteUniqueReportFile(const std::string& folder, const std::string& name, const std::string& ext,
                                  const TReportProducer& produce) {
    std::string templ = IncludeTrailingPathDelimiter(folder) + FileNamePart(name) + "-XXXXXX" + ext;
    // mkstemps replaces the six X's in place, so it needs a writable, null-terminated copy; the
    // length of ext tells it where they end.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    const int fd = ::mkstemps(buf.data(), static_cast<int>(ext.size()));  // reserves the name, mode 0600
    if (fd < 0)
        throw EReportError(Format("Não foi possível gravar o relatório em %s: %s", {folder, std::string(std::strerror(errno))}));
    ::close(fd);
    const std::string path = buf.data();
    try {
        WriteReportFile(path, 0600, produce);
    } catch (...) {
        ::unlink(path.c_str());
        // The reserved file is removed whatever the exception was, and the caller still gets the
        // original error.
        throw;
    }
    return path;
}

}  // namespace zeb::velkor
