// The nfeProc of a note: its signed NFe from the send log joined with its protocol from the
// receipt-query log or the note-query log. A note that cannot be delivered (digest of the
// protocol differs, status not an authorisation or denial) gives an "Erro-" file holding
// the reason instead.
//
// Numbers that name files (receipts, keys) are checked to be digits of their length before
// any file is touched, and an index file may only point to a log inside the log folder.
#include "core/zebNFeXmlDestinatario.h"

#include <algorithm>
#include <exception>
#include <functional>

#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "core/zebNFeUtils_internal.h"
#include "core/zebNFeXMLLogs.h"
#include "platform/runtime/zebClasses.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

const char kNaoEncontrada[] = "NFe Id: %s não encontrada no Log : %s ";
const char kDeclaracaoNFe[] = " xmlns=\"http://www.portalfiscal.inf.br/nfe\"";

// Statuses of a note that is delivered: authorised (100, 150) or denied (110, 301, 302).
const char* const kCStatAutorizada[] = {"100", "150"};
const char* const kCStatDenegada[] = {"110", "301", "302"};

template <size_t N>
bool Contem(const char* const (&aLista)[N], const std::string& aValor) {
    return std::find(std::begin(aLista), std::end(aLista), aValor) != std::end(aLista);
}

bool Entregue(const std::string& aCStat) {
    return Contem(kCStatAutorizada, aCStat) || Contem(kCStatDenegada, aCStat);
}

bool Digitos(const std::string& aTexto, int aTamanho) {
    return Length(aTexto) == aTamanho && IsDigits(aTexto);
}

std::string Pasta(const std::string& aDiretorio) {
    return IncludeTrailingPathDelimiter(ExpandPath(aDiretorio));
}

// A log named by an index file: a bare file name, so that it can only be one of the log
// folder's files.
bool NomeSimples(const std::string& aNome) {
    return !aNome.empty() && aNome != "." && aNome != ".." &&
           aNome.find_first_of("/\\") == std::string::npos;
}

// The infNFe start tag written with Id before versao gets exactly one blank between the
// two when only blanks stand there; anything else is left as it is (the signature does
// not depend on the blanks between attributes).
std::string TrataXmlAssinado(const std::string& aNota) {
    const size_t inicio = aNota.find("<infNFe");
    if (inicio == std::string::npos) return aNota;
    const size_t fim = aNota.find('>', inicio);
    const size_t id = aNota.find(" Id=", inicio);
    const size_t versao = aNota.find("versao=", inicio);
    if (fim == std::string::npos || id > fim || versao > fim || versao < id) return aNota;
    const char aspa = aNota[id + 4];
    const size_t fimId = aspa == '"' || aspa == '\'' ? aNota.find(aspa, id + 5) : std::string::npos;
    if (fimId == std::string::npos || fimId > versao) return aNota;
    const std::string entre = aNota.substr(fimId + 1, versao - fimId - 1);
    if (entre == " " || entre.find_first_not_of(" \t\r\n") != std::string::npos) return aNota;
    return aNota.substr(0, fimId + 1) + " " + aNota.substr(versao);
}

// The logs a build reads, each once during it: the next build reads them again.
class TLogsDaGeracao {
public:
    explicit TLogsDaGeracao(TzebNFeXMLLogs& aLogs) : fLogs(aLogs) { fLogs.Esquecer(); }
    ~TLogsDaGeracao() { fLogs.Esquecer(); }
    TLogsDaGeracao(const TLogsDaGeracao&) = delete;
    TLogsDaGeracao& operator=(const TLogsDaGeracao&) = delete;

private:
    TzebNFeXMLLogs& fLogs;
};

}  // namespace

std::string TzebNFeXmlDestinatario::ArquivoErro(const std::string& aChave) const {
    return Pasta(FDiretorioXmlDestinatario) + "Erro-" + aChave;
}

std::string TzebNFeXmlDestinatario::ProtocoloLogConsChave(const std::string& aPathLog) {
    const std::string inf = FLogs.InfProtDaConsulta(FChaveNFe, FLogConsChave, FDiretorioLog);
    if (inf.empty())
        throw EzebNFeXmlDestinatario(kNaoEncontrada, {FChaveNFe, FLogConsChave}, aPathLog);
    const std::string cStat = GetValueTag("cStat", inf);
    std::string protocolo;
    if (Entregue(cStat)) {
        for (const char* tag : {"tpAmb", "verAplic", "chNFe", "dhRecbto", "nProt", "digVal", "cStat", "xMotivo"})
            protocolo += "<" + std::string(tag) + ">" + GetValueTag(tag, inf) + "</" + tag + ">";
        if (!GetValueTag("cMsg", inf).empty())
            for (const char* tag : {"cMsg", "xMsg"})
                protocolo += "<" + std::string(tag) + ">" + GetValueTag(tag, inf) + "</" + tag + ">";
        protocolo = "<infProt Id=\"ID" + EscapeCaracteres(GetValueTag("nProt", inf)) + "\">" + protocolo +
                    "</infProt>";
    }
    if (FSalvarComo.empty())
        FSalvarComo = Pasta(FDiretorioXmlDestinatario) + FChaveNFe +
                      (Contem(kCStatAutorizada, cStat) ? "-nfe.xml" : "-den.xml");
    return protocolo;
}

// The note of the key in the copies of the send log that later logs of its name moved aside
// (a lot number sent again), newest first, then in the key's earlier send logs and their
// copies (the key sent again in another lot): the first one aAceita takes; "" when none.
std::string TzebNFeXmlDestinatario::NotaDasCopias(const std::string& aChave, const std::string& aPathLog,
                                                  const std::function<bool(const std::string&)>& aAceita) {
    if (!StartsStr("/", FLogEnvio) || !FileExists(FLogEnvio)) return "";
    std::vector<std::string> candidatos = FilesMovedAside(FLogEnvio);
    for (const std::string& anterior : FLogsAnteriores) {
        if (FileExists(anterior)) candidatos.push_back(anterior);
        for (const std::string& copia : FilesMovedAside(anterior)) candidatos.push_back(copia);
    }
    for (const std::string& log : candidatos) {
        const std::string nota = FLogs.NFeAssinada(aChave, log, FDiretorioLog, aPathLog);
        if (!nota.empty() && aAceita(nota)) return nota;
    }
    return "";
}

std::string TzebNFeXmlDestinatario::MontarXmlDestinatario(const std::string& aChave,
                                                          const std::string& aPathLog) {
    // The named log holds the newest exchange of its name; an earlier one of the same name
    // (the lot number reused) is among its moved-aside copies.
    const auto qualquer = [](const std::string&) { return true; };
    std::string nota = FLogs.NFeAssinada(aChave, FLogEnvio, FDiretorioLog, aPathLog);
    if (nota.empty()) nota = NotaDasCopias(aChave, aPathLog, qualquer);
    if (nota.empty()) throw EzebNFeXmlDestinatario(kNaoEncontrada, {aChave, FLogEnvio}, aPathLog);

    std::string protocolo;
    if (!FLogConsRec.empty()) {
        protocolo = FLogs.InfProtDoRecibo(aChave, FLogConsRec, FDiretorioLog, aPathLog);
        if (protocolo.empty())
            throw EzebNFeXmlDestinatario(kNaoEncontrada, {aChave, FLogConsRec}, aPathLog);
    } else {
        protocolo = ProtocoloLogConsChave(aPathLog);
    }
    protocolo = Trim(protocolo);
    if (const size_t p = protocolo.find(kDeclaracaoNFe); p != std::string::npos)
        protocolo.erase(p, sizeof(kDeclaracaoNFe) - 1);
    if (protocolo.empty()) return "";

    // The same key sent again (in a lot of the same number) can stand in several copies:
    // the one the protocol was issued for carries its digest.
    if (!CompareDigValLogsNFe(nota, protocolo))
        if (std::string outra = NotaDasCopias(
                aChave, aPathLog, [&](const std::string& n) { return CompareDigValLogsNFe(n, protocolo); });
            !outra.empty())
            nota = outra;
    nota = TrataXmlAssinado(nota);
    if (!CompareDigValLogsNFe(nota, protocolo)) {
        FSalvarComo = ArquivoErro(aChave);
        return Format("O digVal encontrado no Xml de Envio %s difere do digVal de processamento %s ",
                      {GetValueTag("DigestValue", nota), GetValueTag("digVal", protocolo)});
    }
    const std::string cStat = GetValueTag("cStat", protocolo);
    if (Entregue(cStat)) return Format(FTemplate, {nota, protocolo});
    FSalvarComo = ArquivoErro(aChave);
    return Format("O xml não está autorizado, cstat de retorno: %s ", {cStat});
}

void SalvarXmlDestinatarioEmArquivo(const std::string& aDocumento, const std::string& aArquivo) {
    try {
        TStringList linhas;
        linhas.SetText(aDocumento);
        linhas.SaveToFile(aArquivo);  // UTF-8 without BOM, CR LF, through a renamed temporary file
    } catch (const Exception& primeira) {
        try {
            nfeutils::ComGovUtils([&](TzebGovUtils& u) { u.SaveToFileUtf8(aDocumento, aArquivo); });
        } catch (const std::exception&) {
            throw Exception(primeira.Message());
        }
    }
}

void TzebNFeXmlDestinatario::SalvarEmArquivo(const std::string& aDocumento) {
    if (FSalvarComo.empty()) return;
    SalvarXmlDestinatarioEmArquivo(aDocumento, FSalvarComo);
    if (OnXmlDestinatario) OnXmlDestinatario(FSalvarComo);
}

std::string TzebNFeXmlDestinatario::GerarXmlDestinatario() {
    const TLogsDaGeracao logs(FLogs);
    return GerarUma("");
}

std::string TzebNFeXmlDestinatario::GerarUma(const std::string& aPathLog) {
    const std::string documento = Trim(MontarXmlDestinatario(FChaveNFe, aPathLog));
    if (!documento.empty() && FSalvarLogsEmDisco) {
        SalvarEmArquivo(documento);
        ExcluirIndice(FChaveNFe);
    }
    return documento;
}

std::string TzebNFeXmlDestinatario::LogEnvioDoIndice(const std::string& aNumero,
                                                     const std::string& aPathLog) const {
    const std::vector<std::string> logs = LogsEnvioDoIndice(aNumero, aPathLog);
    return logs.empty() ? "" : logs.front();
}

std::vector<std::string> TzebNFeXmlDestinatario::LogsEnvioDoIndice(const std::string& aNumero,
                                                                   const std::string& aPathLog) const {
    const std::string indice = Pasta(FDiretorioXmlDestinatario) + aNumero;
    if (!FileExists(indice)) return {};
    TStringList linhas;
    linhas.LoadFromFile(indice);
    std::vector<std::string> logs;
    for (int i = 0; i < linhas.Count(); ++i) {
        if (!SameText(Trim(linhas.Names(i)), "env-lot")) continue;
        const std::string log = Trim(linhas.ValueFromIndex(i));
        if (!NomeSimples(log))
            throw EzebNFeXmlDestinatario("O arquivo de índice %s não aponta para um log da pasta de logs: %s",
                                         {indice, log}, aPathLog);
        logs.push_back(Pasta(FDiretorioLog) + log);
    }
    if (logs.empty())
        throw EzebNFeXmlDestinatario("O arquivo de índice %s não aponta para um log da pasta de logs: %s",
                                     {indice, ""}, aPathLog);
    return logs;
}

void TzebNFeXmlDestinatario::ExcluirIndice(const std::string& aNumero) const {
    if (!FSalvarLogsEmDisco) return;
    const std::string indice = Pasta(FDiretorioXmlDestinatario) + aNumero;
    if (FileExists(indice)) DeleteFile(indice);
}

void TzebNFeXmlDestinatario::GerarDoRecibo(const std::string& aRecibo, const std::string& aPathLog) {
    if (FLogConsRec.empty())
        throw EzebNFeCheckParams("Log de consulta de Recibo não informado", aPathLog);
    const std::string logEnvio = LogEnvioDoIndice(aRecibo, aPathLog);
    if (logEnvio.empty()) return;
    FLogEnvio = logEnvio;
    struct TGrupo {
        std::vector<int> CStat;
        const char* Sufixo;
        TStringList Chaves;
    } grupos[] = {{{100, 150}, "-nfe.xml", {}}, {{110, 301, 302}, "-den.xml", {}}};
    // Every key of the answer is checked before the first file is written.
    for (TGrupo& g : grupos)
        FLogs.ChavesDoRecibo(FLogConsRec, g.CStat, &g.Chaves, FDiretorioLog, aPathLog);
    for (const TGrupo& g : grupos)
        for (const std::string& chave : g.Chaves.Items())
            if (!Digitos(chave, 44))
                throw EzebNFeXmlDestinatario("Chave de acesso inválida no log de consulta do recibo: %s",
                                             {chave}, aPathLog);
    // A note whose document fails does not keep the others from theirs; the receipt's index
    // stays until every note has its document, so that the same query builds what is left.
    std::exception_ptr falha;
    const std::string pasta = Pasta(FDiretorioXmlDestinatario);
    for (const TGrupo& g : grupos) {
        for (const std::string& chave : g.Chaves.Items()) {
            FChaveNFe = chave;
            FSalvarComo = pasta + chave + g.Sufixo;
            if (std::exception_ptr f = GerarComFalha(aPathLog); f && !falha) falha = f;
        }
        if (g.Chaves.Count() > 0 && !falha) ExcluirIndice(aRecibo);
    }
    if (falha) std::rethrow_exception(falha);
}

std::exception_ptr TzebNFeXmlDestinatario::GerarComFalha(const std::string& aPathLog) {
    try {
        GerarUma(aPathLog);
        return nullptr;
    } catch (const EzebNFeXmlDestinatario&) {
        return std::current_exception();  // it names what it could not find
    } catch (const std::exception& e) {
        const auto* z = dynamic_cast<const Exception*>(&e);
        return std::make_exception_ptr(EzebNFeXmlDestinatario(
            "O XML do destinatário da NF-e %s não foi gerado: %s",
            {FChaveNFe, z ? z->Message() : std::string(e.what())}, aPathLog));
    }
}

void TzebNFeXmlDestinatario::GerarDaChave(const std::string& aChave, const std::string& aPathLog) {
    std::vector<std::string> logs = LogsEnvioDoIndice(aChave, aPathLog);
    if (logs.empty()) return;
    FLogEnvio = logs.front();
    FLogsAnteriores.assign(logs.begin() + 1, logs.end());
    FChaveNFe = aChave;
    const std::string inf = FLogs.InfProtDaConsulta(aChave, FLogConsChave, FDiretorioLog);
    FSalvarComo = Pasta(FDiretorioXmlDestinatario) + aChave +
                  (Contem(kCStatAutorizada, GetValueTag("cStat", inf)) ? "-nfe.xml" : "-den.xml");
    if (std::exception_ptr falha = GerarComFalha(aPathLog)) std::rethrow_exception(falha);
}

std::string TzebNFeXmlDestinatario::GerarXmlDestinatario(const std::string& aNumDoc,
                                                         const std::string& aPathLog) {
    const TLogsDaGeracao logs(FLogs);
    if (Digitos(aNumDoc, 15))
        GerarDoRecibo(aNumDoc, aPathLog);
    else if (Digitos(aNumDoc, 44))
        GerarDaChave(aNumDoc, aPathLog);
    else
        throw EzebNFeXmlDestinatario(
            "O Número informado: %s não se refere nem a um Recibo e nem a uma Chave de NFe", {aNumDoc},
            aPathLog);
    return "";
}

}  // namespace zeb
