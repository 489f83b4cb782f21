#pragma once
// The steps of one issue, each told on the terminal: configure the component, check the
// certificate, build and save the note, sign it, check the service, send it, follow the
// receipt (or send it synchronously), find the recipient's nfeProc and export its DANFE.
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "Opcoes.h"

namespace zeb {
class TzebNFe;
class TzebNFeDataSets;
}  // namespace zeb

namespace emitir {

// Exit status of the program, by what went wrong.
enum TStatusSaida {
    ssAutorizada = 0,
    ssFalha = 1,        // configuration, files, anything else
    ssUso = 2,          // the command line
    ssCertificado = 3,  // the certificate could not be opened or is not valid
    ssComunicacao = 4,  // the service could not be reached or is not in operation
    ssRejeitada = 5,    // the tax authority refused the batch or the note
};

// A step that failed: its one-line message and the exit status it calls for.
class EFalhaEmissao : public std::runtime_error {
public:
    EFalhaEmissao(TStatusSaida status, const std::string& mensagem)
        : std::runtime_error(mensagem), fStatus(status) {}
    TStatusSaida Status() const { return fStatus; }

private:
    TStatusSaida fStatus;
};

// What an authorised issue leaves behind.
struct TResultado {
    std::string Chave;
    std::string Protocolo;
    std::string NotaAssinada;  // the signed note
    std::string NFeProc;       // the recipient's file
    std::string Danfe;         // the authorised note's DANFE (PDF)
    std::string CCe;           // with --eventos: the correction letter's recipient file
    std::string CCePdf;        // with --eventos: its print-out
    std::string Cancelamento;  // with --eventos: the cancellation's recipient file
    std::string Distribuido;   // with --eventos: the note as the DF-e distribution sent it, when it did
    std::string DiretorioLog;
    std::string DiretorioLogErro;
};

class TEmissao {
public:
    TEmissao(const TOpcoes& opcoes, std::ostream& saida);
    ~TEmissao();

    // Runs every step; raises EFalhaEmissao at the first that fails.
    TResultado Executar();

private:
    void Configurar();
    void ConferirCertificado();
    std::string MontarNota();
    std::string Assinar(const std::string& infNFe);
    void ConsultarStatus();
    std::string EnviarAssincrono(const std::string& assinada);
    std::string EnviarSincrono(const std::string& assinada);
    std::string ConferirProtocolo(const std::string& retorno, const char* etapa);
    void LocalizarNFeProc();
    // The DANFE of the authorised note, exported to PDF beside the signed note.
    void ExportarDanfe();
    // The correction letter and the cancellation of the authorised note.
    void EnviarEventos();
    // The event's answer must register it (135); its recipient file must exist.
    void ConsultarDistribuicao(const std::string& cUF);
    std::string ConferirEvento(const std::string& resposta, const std::string& sufixo, const char* evento);
    void Etapa(const std::string& texto);

    TOpcoes fOpcoes;
    std::ostream& fSaida;
    std::unique_ptr<zeb::TzebNFe> fNFe;
    std::unique_ptr<zeb::TzebNFeDataSets> fDataSets;
    TResultado fResultado;
    int fEtapa = 0;
};

// The first value of the tag after the first occurrence of marker ("" when absent).
std::string ValorApos(const std::string& xml, const std::string& marcador, const std::string& tag);

}  // namespace emitir
