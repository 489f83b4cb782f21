// The access-key index files: one per sent note (and one per receipt) in the recipient
// directory, naming the send log, so that the recipient files can be built later.
#include "core/zebNFe.h"
#include "core/zebNFeXMLLogs.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

void TzebNFe::SaveFileChavesTemporario(const std::string& aLogEnvio) {
    if (!FSalvarLogsEmDisco) return;
    TStringList chaves;
    TzebNFeXMLLogs::ListaChavesLogEnv(IncludeTrailingPathDelimiter(DiretorioLog()) + aLogEnvio,
                                      &chaves, DiretorioLog(), DiretorioLogErro());
    for (int i = 0; i < chaves.Count(); ++i) SaveFileTemporario(chaves[i], aLogEnvio);
}

void TzebNFe::SaveFileTemporario(const std::string& aChave, const std::string& aLogEnvio) {
    // The index file is named by the number alone: an access key (44 digits) or a receipt
    // (15 digits); the send log is a bare name in the log directory.
    const int n = Length(aChave);
    if ((n != 44 && n != 15) || !IsDigits(aChave))
        throw EzebNFeCheckParams("Chave de acesso ou recibo inválido para o arquivo de índice: %s",
                                 {aChave}, DiretorioLogErro());
    if (aLogEnvio.empty() || aLogEnvio.find_first_of("/\\") != std::string::npos)
        throw EzebNFeCheckParams("Nome do log de envio inválido para o arquivo de índice: %s",
                                 {aLogEnvio}, DiretorioLogErro());
    const std::string pasta = IncludeTrailingPathDelimiter(DiretorioXmlDestinatario());
    if (!DirectoryExists(pasta)) ForceDirectories(pasta);
    // A key sent again in another lot keeps the earlier send logs on further lines, the
    // newest first, so that its recipient file can be built from whichever the authority
    // authorised.
    std::string indice = "env-lot=" + aLogEnvio;
    if (n == 44 && FileExists(pasta + aChave)) {
        TStringList anteriores;
        anteriores.LoadFromFile(pasta + aChave);
        for (int i = 0; i < anteriores.Count(); ++i)
            if (SameText(Trim(anteriores.Names(i)), "env-lot") && Trim(anteriores.ValueFromIndex(i)) != aLogEnvio)
                indice += "\r\nenv-lot=" + Trim(anteriores.ValueFromIndex(i));
    }
    GetGovUtils().SaveToFile(indice, pasta + aChave);
}

}  // namespace zeb
