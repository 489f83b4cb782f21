/*
 * Takes one note from the command-line options to authorised files on disk, in the fixed order set
 * by Executar. The datasets component builds the unsigned XML; the main component signs it, sends
 * it, prints it and registers its events. XML passes between steps as arguments, while the key,
 * the protocol, the file paths and the note's number are kept in fResultado and fOpcoes, so a
 * later step relies on earlier ones having filled them. Service calls run inside Guardar, which
 * turns exceptions into EFalhaEmissao, and the reply's cStat then decides whether the issue goes
 * on.
 */
#include "Emissao.h"

#include <chrono>
#include <ctime>
#include <random>
#include <thread>

#include "NotaDemonstracao.h"
#include "core/zebNFe.h"
#include "datasets/zebNFeDataSets.h"
#include "platform/runtime/zebDateUtils.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace emitir {

namespace {

// Where the data lies (templates, schemas, server lists), for the defaults: the installed
// library's, else the repository's.
const std::string kDados = zeb::InstalledDataDir().empty() ? ZEB_DADOS_DIR : zeb::InstalledDataDir();

// The receipt query is repeated while the batch is still being processed.
const int kTentativasRecibo = 10;
// The wait falls between queries and not after the last one: ten queries make nine waits, about 18
// seconds plus the time of the calls.
const auto kEsperaRecibo = std::chrono::seconds(2);

// One line, whatever line breaks the message carries.
std::string UmaLinha(std::string texto) {
    // Works on the by-value copy and keeps the length, so a CR LF pair becomes two spaces.
    for (char& c : texto)
        if (c == '\r' || c == '\n') c = ' ';
    return texto;
}

// Runs one step; any failure becomes EFalhaEmissao with the step's status and context. A
// service call fails as EzebNFeException with the operation's prefix: only that is a
// failure to reach the service, the operation's own checks fail with their own classes.
template <class F>
auto Guardar(TStatusSaida status, const std::string& contexto, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const EFalhaEmissao&) {
        // A failure that already has its status passes unchanged. EFalhaEmissao is itself a
        // std::exception, so this handler must stay before the general one or the status and
        // context would be applied twice.
        throw;
    } catch (const std::exception& e) {
        const auto* nosso = dynamic_cast<const zeb::Exception*>(&e);
        // Only ssComunicacao is ever lowered to ssFalha; a step guarded with ssCertificado keeps
        // that status whatever the exception's class. The cast gives null for exceptions from
        // outside the library, which count as not being a service failure.
        if (status == ssComunicacao && (!nosso || nosso->ClassName() != "EzebNFeException")) status = ssFalha;
        throw EFalhaEmissao(status, (contexto.empty() ? "" : contexto + ": ") + UmaLinha(e.what()));
    }
}

std::string OuPadrao(const std::string& valor, const std::string& padrao) {
    return valor.empty() ? padrao : valor;
}

// Accepts the base with or without its final delimiter: "out" and "out/" with "Log" both give
// "out/Log/". The closing slash matters because file names are appended directly to some of these
// folders.
std::string Pasta(const std::string& base, const char* nome) {
    return zeb::IncludeTrailingPathDelimiter(base) + nome + "/";
}

// Issue time in Brasília (UTC-3), as the layout writes it.
std::string DataHoraEmissao() {
    // The clock is moved back three hours and then formatted as if it were UTC, so the machine's
    // time zone plays no part: 15:00:00 UTC becomes 12:00:00-03:00. In the pattern, nn stands for
    // minutes, since mm is the month.
    const zeb::TDateTime agora = zeb::UnixToDateTime(std::time(nullptr) - 3 * 3600);
    return zeb::FormatDateTime("yyyy-mm-dd'T'hh:nn:ss", agora) + "-03:00";
}

// Default number when none is given, kept within 1 to 999999999, the nine digits nNF allows. A
// clock of 1700000000 leaves remainder 700000001 and gives 700000002. Calls within the same second
// give the same number.
std::string NumeroPeloRelogio() {
    return std::to_string(std::time(nullptr) % 999999999 + 1);
}

// The key's random code; it must differ from the note's number.
std::string CodigoNumerico(const std::string& numero) {
    // The lower bound makes every draw exactly eight digits with no padding. The comparison is
    // numeric, so leading zeros in the note's number do not hide a match; a number that does not
    // begin with digits makes stoul throw, which MontarNota's Guardar reports as ssFalha.
    std::random_device rd;
    std::uniform_int_distribution<int> d(10000000, 99999999);
    std::string codigo;
    do codigo = std::to_string(d(rd));
    while (std::stoul(codigo) == std::stoul(numero));
    return codigo;
}

std::string Situacao(const std::string& cStat, const std::string& xMotivo) { return cStat + " - " + xMotivo; }

}  // namespace

// Needed because replies repeat tag names at several levels: with cStat 104 for the batch and 100
// inside infProt, starting at infProt yields 100. The marker is passed without its closing bracket
// so that it also matches an element with attributes, whereas the tag itself must have none.
std::string ValorApos(const std::string& xml, const std::string& marcador, const std::string& tag) {
    const size_t inicio = xml.find(marcador);
    if (inicio == std::string::npos) return "";
    const std::string abre = "<" + tag + ">", fecha = "</" + tag + ">";
    const size_t a = xml.find(abre, inicio);
    if (a == std::string::npos) return "";
    const size_t b = xml.find(fecha, a);
    // The value starts after the opening tag and ends where the closing one begins. For cStat the
    // opening tag has 7 characters, so with a = 20 and b = 30 the text is the 3 characters from
    // position 27.
    return b == std::string::npos ? "" : xml.substr(a + abre.size(), b - a - abre.size());
}

// The options are copied, which lets MontarNota write the chosen number back into them; the stream
// is held by reference and must outlive this object.
TEmissao::TEmissao(const TOpcoes& opcoes, std::ostream& saida)
    : fOpcoes(opcoes), fSaida(saida), fNFe(std::make_unique<zeb::TzebNFe>()),
      fDataSets(std::make_unique<zeb::TzebNFeDataSets>()) {}

// Defined here, where both component classes are complete: the header only declares them, and
// unique_ptr needs the full type to delete its object.
TEmissao::~TEmissao() = default;

// Called once a step has succeeded, so a failed step prints no line and uses up no number. The
// flush shows progress before the next call, which may be slow.
void TEmissao::Etapa(const std::string& texto) { fSaida << "[" << ++fEtapa << "] " << texto << std::endl; }

TResultado TEmissao::Executar() {
    Configurar();
    ConferirCertificado();
    const std::string infNFe = MontarNota();
    const std::string assinada = Assinar(infNFe);
    // Asked before anything is sent, so a stopped service ends the run with no batch delivered.
    ConsultarStatus();
    fResultado.Protocolo = fOpcoes.Sincrono ? EnviarSincrono(assinada) : EnviarAssincrono(assinada);
    LocalizarNFeProc();
    ExportarDanfe();
    if (fOpcoes.Eventos) EnviarEventos();
    return fResultado;
}

// The password is read outside Guardar, so an exception from LerSenha reaches the caller with its
// own type. The state is checked here because the free MontarNota later uses Capital's result
// without testing it.
void TEmissao::Configurar() {
    const std::string senha = LerSenha(fOpcoes);
    if (!Capital(fOpcoes.UF)) throw EFalhaEmissao(ssUso, "UF desconhecida: " + fOpcoes.UF);
    Guardar(ssFalha, "configuração", [&] {
        const std::string saida = zeb::IncludeTrailingPathDelimiter(fOpcoes.Saida);
        if (!zeb::ForceDirectories(saida, 0700))
            throw std::runtime_error("a pasta de saída não pode ser criada: " + saida);
        fResultado.DiretorioLog = Pasta(saida, "Log");
        fResultado.DiretorioLogErro = Pasta(saida, "LogErro");
        zeb::TzebNFe& nfe = *fNFe;
        // Must agree with the note's tpAmb, which NotaDemonstracao.cpp fixes at 2, homologation.
        nfe.SetAmbiente(zeb::akHomologacao);
        nfe.SetVersaoManual(zeb::vm60);
        nfe.SetUF(fOpcoes.UF);
        nfe.SetCNPJ(fOpcoes.CNPJ);
        nfe.SetTipoCertificado(zeb::ckFile);
        nfe.SetCaminhoCertificado(fOpcoes.Certificado);
        nfe.SetSenhaCertificado(senha);
        // kDados is joined directly to the relative path, so it has to end in a separator.
        const std::string servidores = OuPadrao(fOpcoes.Servidores, kDados + "servers/nfeServidoresHom.ini");
        nfe.SetArquivoServidoresHom(servidores);
        nfe.SetArquivoServidoresProd(servidores);
        nfe.SetAtualizarArquivoServidores(false);
        nfe.SetDiagnosticMode(false);
        nfe.SetValidarEsquemaAntesEnvio(true);
        nfe.SetDiretorioTemplates(OuPadrao(fOpcoes.Templates, kDados + "templates/"));
        nfe.SetDiretorioEsquemas(OuPadrao(fOpcoes.Esquemas, kDados + "schemas/"));
        nfe.SetDiretorioLog(fResultado.DiretorioLog);
        nfe.SetDiretorioLogErro(fResultado.DiretorioLogErro);
        nfe.SetDiretorioXmlDestinatario(Pasta(saida, "XmlDestinatario"));
        nfe.SetDiretorioDownloads(Pasta(saida, "Downloads"));
        // Runs after the setters above, so that it checks the values just given.
        nfe.CheckConfig();
        if (!fOpcoes.CA.empty()) {
            if (!zeb::FileExists(fOpcoes.CA)) throw std::runtime_error("arquivo da AC não encontrado: " + fOpcoes.CA);
            nfe.GetGov().Configure("CAFile", fOpcoes.CA);
        }
        Etapa("Configuração: homologação, UF " + fOpcoes.UF + " (código " +
              std::to_string(nfe.ObterCodigoUF(fOpcoes.UF)) + "), CNPJ " + fOpcoes.CNPJ + ", servidores " +
              servidores + ", logs em " + fResultado.DiretorioLog);
    });
}

// Guardar leaves ssCertificado as it is, so any exception in here, even from formatting the expiry
// date, ends with that status.
void TEmissao::ConferirCertificado() {
    Guardar(ssCertificado, "certificado", [&] {
        fNFe->CheckCertificate();
        const std::string nome = zeb::Trim(fNFe->NomeCertificado().Text());
        const std::string validade = zeb::FormatDateTime("dd/mm/yyyy", fNFe->GetVencimentoCertificado());
        Etapa("Certificado: " + nome + " (válido até " + validade + ")");
    });
}

std::string TEmissao::MontarNota() {
    return Guardar(ssFalha, "montagem da nota", [&] {
        zeb::TzebNFeDataSets& ds = *fDataSets;
        ds.SetVersaoEsquema(zeb::pl_009k);
        ds.SetXMLDicionario(OuPadrao(fOpcoes.Dicionario, kDados + "templates/Conversor/NFeDataSets.xml"));
        ds.SetDiretorioLogErro(fResultado.DiretorioLogErro);
        TDadosNota dados;
        dados.UF = fOpcoes.UF;
        dados.cUF = std::to_string(fNFe->ObterCodigoUF(fOpcoes.UF));
        dados.CNPJ = fOpcoes.CNPJ;
        dados.IE = fOpcoes.IE;
        dados.Nome = fOpcoes.Nome;
        // The number is settled before the random code, which has to be compared with it.
        dados.Numero = OuPadrao(fOpcoes.Numero, NumeroPeloRelogio());
        dados.Serie = fOpcoes.Serie;
        dados.cNF = CodigoNumerico(dados.Numero);
        dados.dhEmi = DataHoraEmissao();
        // The qualifier is required: inside the class, the member MontarNota hides the free
        // function of the same name.
        fResultado.Chave = emitir::MontarNota(ds, dados);
        // Keeps a number taken from the clock, because the sending and event steps read
        // fOpcoes.Numero as their batch number.
        fOpcoes.Numero = dados.Numero;
        Etapa("Nota montada e salva (layout 4.00, pl_009k): número " + dados.Numero + ", série " + dados.Serie +
              ", chave " + fResultado.Chave);
        return ds.LoteNFe()[ds.LoteNFe().Count() - 1];
    });
}

// Needs fResultado.Chave for the file name. The returned text is what gets sent; the saved file is
// not read back.
std::string TEmissao::Assinar(const std::string& infNFe) {
    return Guardar(ssFalha, "assinatura", [&] {
        const std::string assinada = fNFe->AssinarNota(infNFe);
        fResultado.NotaAssinada = zeb::IncludeTrailingPathDelimiter(fOpcoes.Saida) + fResultado.Chave + "-assinada.xml";
        zeb::SaveStringToFile(fResultado.NotaAssinada, assinada);
        Etapa("Nota assinada: " + fResultado.NotaAssinada);
        return assinada;
    });
}

void TEmissao::ConsultarStatus() {
    const std::string retorno = Guardar(ssComunicacao, "", [&] { return fNFe->StatusDoServico(); });
    const std::string cStat = zeb::GetValueTag("cStat", retorno), xMotivo = zeb::GetValueTag("xMotivo", retorno);
    // 107 means the service is in operation. Any other code, or a reply without cStat, stops the
    // run as a communication failure.
    if (cStat != "107")
        throw EFalhaEmissao(ssComunicacao, "serviço fora de operação: " + Situacao(cStat, xMotivo));
    Etapa("Status do serviço: " + Situacao(cStat, xMotivo));
}

std::string TEmissao::EnviarAssincrono(const std::string& assinada) {
    const std::string lote = fOpcoes.Numero;
    const std::string retorno =
        Guardar(ssComunicacao, "", [&] { return fNFe->EnviarNF(lote, assinada, false); });
    const std::string cStat = zeb::GetValueTag("cStat", retorno), xMotivo = zeb::GetValueTag("xMotivo", retorno);
    const std::string recibo = zeb::ObterNumRecibo(retorno);
    // 103 means the batch was received, not that the note was authorised. The receipt number is
    // also required, since the queries below depend on it.
    if (cStat != "103" || recibo.empty())
        throw EFalhaEmissao(ssRejeitada, "lote " + lote + " recusado: " + Situacao(cStat, xMotivo));
    Etapa("Lote " + lote + " enviado: " + Situacao(cStat, xMotivo) + ", recibo " + recibo);
    std::string resposta;
    for (int tentativa = 1;; ++tentativa) {
        resposta = Guardar(ssComunicacao, "", [&] { return fNFe->ConsultarRecibo(recibo); });
        // 105 means the batch is still being processed. Any other answer ends the loop, as does
        // the tenth query; if that one still says 105, ConferirProtocolo raises because it expects
        // 104.
        if (zeb::GetValueTag("cStat", resposta) != "105" || tentativa == kTentativasRecibo) break;
        std::this_thread::sleep_for(kEsperaRecibo);
    }
    return ConferirProtocolo(resposta, "Recibo consultado");
}

std::string TEmissao::EnviarSincrono(const std::string& assinada) {
    const std::string lote = fOpcoes.Numero;
    const std::string retorno =
        Guardar(ssComunicacao, "", [&] { return fNFe->EnviarNFSincrono(lote, assinada, false); });
    // The synchronous reply carries the protocol itself, so no receipt is followed. The temporary
    // string behind c_str() lives until the call returns.
    return ConferirProtocolo(retorno, ("Lote " + lote + " enviado (síncrono)").c_str());
}

std::string TEmissao::ConferirProtocolo(const std::string& retorno, const char* etapa) {
    const std::string cStat = zeb::GetValueTag("cStat", retorno), xMotivo = zeb::GetValueTag("xMotivo", retorno);
    // There are two levels to pass: 104 only says the batch was processed, and the note inside it
    // can still be refused.
    if (cStat != "104")
        throw EFalhaEmissao(ssRejeitada, "lote recusado: " + Situacao(cStat, xMotivo));
    const std::string cStatNota = ValorApos(retorno, "<infProt", "cStat");
    const std::string xMotivoNota = ValorApos(retorno, "<infProt", "xMotivo");
    const std::string protocolo = ValorApos(retorno, "<infProt", "nProt");
    // 100 is a normal authorisation and 150 one granted after the deadline. Batch 104 with note
    // 204, for example, is raised as a rejected note, as is a reply without infProt, whose values
    // come back empty.
    if (cStatNota != "100" && cStatNota != "150")
        throw EFalhaEmissao(ssRejeitada, "nota rejeitada: " + Situacao(cStatNota, xMotivoNota));
    Etapa(std::string(etapa) + ": " + Situacao(cStat, xMotivo) + "; nota " + Situacao(cStatNota, xMotivoNota) +
          ", protocolo " + protocolo);
    return protocolo;
}

// Sending is expected to have left this file; nothing here writes it. The path kept in fResultado
// is the input of ExportarDanfe, so this step must come first.
void TEmissao::LocalizarNFeProc() {
    fResultado.NFeProc = fNFe->DiretorioXmlDestinatario() + fResultado.Chave + "-nfe.xml";
    if (!zeb::FileExists(fResultado.NFeProc))
        throw EFalhaEmissao(ssFalha, "o arquivo do destinatário não foi gravado: " + fResultado.NFeProc);
    Etapa("Arquivo do destinatário (nfeProc): " + fResultado.NFeProc);
}

void TEmissao::ExportarDanfe() {
    Guardar(ssFalha, "DANFE", [&] {
        const std::string pdf = zeb::IncludeTrailingPathDelimiter(fOpcoes.Saida) + fResultado.Chave + "-danfe.pdf";
        fNFe->ExportarDanfe("0000", fResultado.NFeProc, "", 1, pdf, false);
        // Recorded only after the export returns, so the result never names a PDF whose export
        // threw.
        fResultado.Danfe = pdf;
        Etapa("DANFE (PDF): " + pdf);
    });
}

// The letter goes before the cancellation because a cancelled note no longer accepts corrections.
// The cancellation also needs the protocol stored by Executar, and afterwards the demonstration
// note is no longer valid.
void TEmissao::EnviarEventos() {
    const std::string cUF = std::to_string(fNFe->ObterCodigoUF(fOpcoes.UF));
    const std::string lote = fOpcoes.Numero;
    const std::string cce = Guardar(ssComunicacao, "carta de correção", [&] {
        return fNFe->EnviarCCe(fResultado.Chave, "Endereco do destinatario corrigido: Rua das Flores, 100", "", cUF,
                               lote, 1, "");
    });
    fResultado.CCe = ConferirEvento(cce, "-cce.xml", "Carta de correção");
    // The letter's print-out, beside its recipient file.
    fResultado.CCePdf = fNFe->DiretorioXmlDestinatario() + fResultado.Chave + "-cce.pdf";
    // Reads the letter's recipient file, whose existence ConferirEvento has just confirmed.
    Guardar(ssFalha, "impressão da carta de correção", [&] { fNFe->ExportarCCe(fResultado.CCe, fResultado.CCePdf); });
    if (!zeb::FileExists(fResultado.CCePdf))
        throw EFalhaEmissao(ssFalha, "o PDF da carta de correção não foi gravado: " + fResultado.CCePdf);
    Etapa("Carta de correção em PDF: " + fResultado.CCePdf);
    const std::string cancelamento = Guardar(ssComunicacao, "cancelamento", [&] {
        return fNFe->CancelarNFeEvento(fResultado.Chave, fResultado.Protocolo,
                                       "Cancelamento da nota de demonstracao do sistema", "", 1, "", lote);
    });
    fResultado.Cancelamento = ConferirEvento(cancelamento, "-caneve.xml", "Cancelamento");
    ConsultarDistribuicao(cUF);
}

void TEmissao::ConsultarDistribuicao(const std::string& cUF) {
    // The national environment's copy of the note, by its key: written to the downloads
    // folder when the answer carries it.
    const std::string resposta = Guardar(ssComunicacao, "distribuição DF-e", [&] {
        return fNFe->ConsultarDistribuicaoDFeChave(cUF, fOpcoes.CNPJ, fResultado.Chave);
    });
    // The status is only reported, not tested: a refusal by the distribution service does not undo
    // an issue that has already succeeded.
    const std::string situacao =
        Situacao(ValorApos(resposta, "<retDistDFeInt", "cStat"), ValorApos(resposta, "<retDistDFeInt", "xMotivo"));
    const std::string arquivo = zeb::IncludeTrailingPathDelimiter(fNFe->DiretorioDownloads()) + fResultado.Chave + "-nfe.xml";
    // A missing document is not a failure. Distribuido stays empty and the final summary leaves
    // its line out.
    if (!zeb::FileExists(arquivo)) {
        Etapa("Distribuição DF-e por chave: " + situacao + "; nenhum documento recebido");
        return;
    }
    fResultado.Distribuido = arquivo;
    Etapa("Distribuição DF-e por chave: " + situacao + "; documento " + arquivo);
}

std::string TEmissao::ConferirEvento(const std::string& resposta, const std::string& sufixo, const char* evento) {
    const std::string cStat = ValorApos(resposta, "<retEvento", "cStat");
    const std::string xMotivo = ValorApos(resposta, "<retEvento", "xMotivo");
    // The event's own status is read inside retEvento, apart from the batch's. 135 is an event
    // registered and linked to the note; 155 is a cancellation registered after the deadline. An
    // absent retEvento gives an empty code and is refused.
    if (cStat != "135" && cStat != "155")
        throw EFalhaEmissao(ssRejeitada, std::string(evento) + " recusado: " + Situacao(cStat, xMotivo));
    // The key plus the suffix tells the events' files apart, such as the key followed by -cce.xml
    // for the letter.
    const std::string arquivo = fNFe->DiretorioXmlDestinatario() + fResultado.Chave + sufixo;
    if (!zeb::FileExists(arquivo))
        throw EFalhaEmissao(ssFalha, "o arquivo do destinatário do evento não foi gravado: " + arquivo);
    Etapa(std::string(evento) + ": " + Situacao(cStat, xMotivo) + ", protocolo " +
          ValorApos(resposta, "<retEvento", "nProt") + "; arquivo do destinatário " + arquivo);
    return arquivo;
}

}  // namespace emitir
