// The refresh of the server lists from the download store, the request to the local updater
// and the file copy they use.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <mutex>
#include <set>
#include <vector>

#include "core/zebNFe.h"
#include "platform/runtime/zebDateUtils.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

constexpr int kHorasValidadeServidores = 4;

// One server list: its file, its path in the store and the marker its content must hold.
struct TListaServidores {
    std::string Arquivo;
    std::string Caminho;
    std::string Marcador;
    std::string Backup() const {
        const std::string nome = ExtractFileName(Arquivo);
        return ExtractFilePath(Arquivo) + "bkp_" + nome;
    }
};

// The file's modification time set to a local date-time.
void DefinirDataArquivo(const std::string& aArquivo, TDateTime aLocal) {
    const int64_t segundos = DateTimeToUnix(aLocal) - LocalUtcOffsetMinutes(aLocal) * 60;
    const struct timespec tempos[2] = {{static_cast<time_t>(segundos), 0},
                                       {static_cast<time_t>(segundos), 0}};
    if (::utimensat(AT_FDCWD, aArquivo.c_str(), tempos, 0) != 0)
        throw EInOutError("Não foi possível definir a data do arquivo " + aArquivo);
}

// The destination's modification time made that of the source, to the nanosecond.
void CopiarData(const std::string& aOrigem, const std::string& aDestino) {
    struct stat st;
    if (::stat(aOrigem.c_str(), &st) != 0) return;
    const struct timespec tempos[2] = {st.st_atim, st.st_mtim};
    if (::utimensat(AT_FDCWD, aDestino.c_str(), tempos, 0) != 0)
        throw EInOutError("Não foi possível definir a data do arquivo " + aDestino);
}

// The file's date, 30/12/1899 when it does not exist (always due).
TDateTime DataArquivo(const std::string& aArquivo) {
    return TDateTime(FileExists(aArquivo) ? FileAgeDays(aArquivo) : 0.0);
}

// A downloaded list is accepted when it holds its environment's marker and every endpoint
// it names is an https address.
bool ListaValida(const std::string& aConteudo, const std::string& aMarcador) {
    if (!ContainsText(aConteudo, "endereco=" + aMarcador)) return false;
    TStringList linhas;
    linhas.SetText(aConteudo);
    for (int i = 0; i < linhas.Count(); ++i) {
        const std::string valor = Trim(linhas.ValueFromIndex(i));
        if (ContainsText(valor, "://") && !StartsText("https://", valor)) return false;
    }
    return true;
}

// Whether this process has not yet said, in this exception log, why the refresh is skipped.
bool PrimeiroAvisoSemEndereco(const std::string& aLogErro) {
    static std::mutex mutex;
    static std::set<std::string> avisados;
    const std::lock_guard<std::mutex> lock(mutex);
    return avisados.insert(aLogErro).second;
}

}  // namespace

void TzebNFe::CopiaArquivo(const std::string& aOrigem, const std::string& aDestino) {
    CopyFile(aOrigem, aDestino, /*failIfExists=*/true);
}

bool TzebNFe::ServidoresAtualizados() {
    const TDateTime agora = Now();
    for (const std::string& arquivo : {ArquivoServidoresProd(), ArquivoServidoresHom()})
        if (HoursBetween(agora, DataArquivo(arquivo)) >= kHorasValidadeServidores) return false;
    return true;
}

void TzebNFe::UpdateIniServidores() {
    if (!FAtualizarArquivoServidores) return;
    SendTelemetryPing("UpdateIniServidores");
    try {
        if (Trim(FEnderecoServidoresDownload).empty()) {
            if (PrimeiroAvisoSemEndereco(ExpandFileName(DiretorioLogErro())))
                AnotarLogErro(
                    "A atualização das listas de servidores não foi feita: o endereço de download "
                    "(EnderecoServidoresDownload) não está configurado; as listas são usadas como estão.");
            return;
        }
        if (ServidoresAtualizados()) return;
        BaixarServidores();
    } catch (const std::exception& e) {
        ReportarFalha("UpdateIniServidores", e);
    }
}

void TzebNFe::BaixarServidores() {
    const TDateTime agora = Now();
    const std::string loja = ExcludeTrailingPathDelimiter(Trim(FEnderecoServidoresDownload));
    const std::vector<TListaServidores> listas = {
        {ArquivoServidoresProd(), "/ini-servidores/nfe/nfeServidoresProd.zip",
         kMarcadorServidoresProd},
        {ArquivoServidoresHom(), "/ini-servidores/nfe/nfeServidoresHom.zip",
         kMarcadorServidoresHom}};
    // The backup is a fresh copy of the list as it stands (with its date), so a failed
    // refresh puts back exactly the previous file; a list that did not exist is removed.
    std::vector<bool> existia;
    for (const TListaServidores& l : listas) {
        existia.push_back(FileExists(l.Arquivo));
        DeleteFile(l.Backup());
        if (existia.back()) {
            CopiaArquivo(l.Arquivo, l.Backup());
            // Without its backup a failed refresh could not put the list back.
            if (!FileExists(l.Backup())) {
                for (const TListaServidores& b : listas) DeleteFile(b.Backup());
                throw EzebNFeException("Não foi possível copiar a lista de servidores %s para %s",
                                       {l.Arquivo, l.Backup()}, DiretorioLogErro());
            }
            CopiarData(l.Arquivo, l.Backup());
        }
    }
    bool atualizadas = false;
    try {
        for (const TListaServidores& l : listas) {
            GetGov().UpdateResource(loja + l.Caminho, l.Arquivo);
            if (!ListaValida(GetGovUtils().LoadFromFile(l.Arquivo), l.Marcador)) break;
            atualizadas = &l == &listas.back();
        }
        if (atualizadas)
            for (const TListaServidores& l : listas) DefinirDataArquivo(l.Arquivo, agora);
    } catch (const std::exception&) {
        atualizadas = false;  // the download step fails silently; the old lists come back
    }
    for (size_t i = 0; i < listas.size(); ++i) {
        const TListaServidores& l = listas[i];
        if (!atualizadas) {
            if (existia[i])
                std::rename(l.Backup().c_str(), l.Arquivo.c_str());
            else
                DeleteFile(l.Arquivo);
        }
        DeleteFile(l.Backup());
    }
}

std::string TzebNFe::RequestAutoUpdaterLocal(const std::string& aVersao,
                                             const std::string& aDocumento,
                                             const std::string& aContent,
                                             const std::string& aMethod, const std::string& aURL,
                                             int aTimeout, int aPid) {
    return GetGov().RequestAutoUpdaterLocal(aVersao, aDocumento, aContent, aMethod, aURL,
                                            aTimeout, aPid);
}

bool TzebNFe::AtualizarVersao(const std::string& aVersao, const TAutoUpdaterNFeOptions& aOpcoes) {
    return Operacao("AtualizarVersao", [&] {
        const std::string dir = DiretorioLogErro();
        if (Trim(aVersao).empty())
            throw EzebNFeAutoUpdaterException("Favor preencher o parâmetro aVersao", dir);
        if (!ValidarVersao(aVersao))
            throw EzebNFeAutoUpdaterException("Parâmetro aVersao com valor inválido.", dir);
        const bool producao = FAmbiente == akProducao;
        if (producao && !FileExists(ArquivoServidoresProd()))
            throw EzebNFeAutoUpdaterException(
                "Caminho do arquivo de servidor de Produção inválido. %s",
                {ArquivoServidoresProd()}, dir);
        if (!producao && !FileExists(ArquivoServidoresHom()))
            throw EzebNFeAutoUpdaterException(
                "Caminho do arquivo de servidor de Homologação inválido. %s",
                {ArquivoServidoresHom()}, dir);
        const std::string esquemas = DiretorioEsquemas();
        if (!DirectoryExists(esquemas))
            throw EzebNFeAutoUpdaterException("Caminho da pasta Esquemas inválido. %s",
                                              {esquemas}, dir);
        const std::string templates = DiretorioTemplates();
        if (!DirectoryExists(templates))
            throw EzebNFeAutoUpdaterException("Caminho da pasta Templates inválido. %s",
                                              {templates}, dir);
        TStringList ordem;
        ordem.Add("pastaEsquemas=" + FDiretorioEsquemas);
        ordem.Add("pastaTemplates=" + FDiretorioTemplates);
        ordem.Add("pastaInis=" + ExtractFilePath(producao ? ArquivoServidoresProd()
                                                           : ArquivoServidoresHom()));
        const std::pair<const char*, TAutoUpdaterNFeOption> opcoes[] = {
            {"reiniciarAplicacao", auNFeReiniciarAplicacao},
            {"naoAtualizarRTMs", auNFeNaoAtualizarRTMs},
            {"naoMostrarProgresso", auNFeNaoMostrarProgresso}};
        for (const auto& [nome, opcao] : opcoes)
            ordem.Add(std::string(nome) + "=" + (aOpcoes.Contains(opcao) ? "1" : "0"));
        const std::string resposta =
            RequestAutoUpdaterLocal(aVersao, "NFE", ordem.Text(), "GET", FEnderecoAtualizador,
                                    kTimeoutAtualizadorLocal,
                                    static_cast<int>(GetCurrentProcessId()));
        return !resposta.empty();
    });
}

}  // namespace zeb
