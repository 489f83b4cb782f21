// The correction letter printed, previewed, exported and mailed through the main
// component's print object, with the parameters of ImpressaoCCeSettings. Every value put
// into the parameter text stays on its own line (ValorDeParametro).
#include <vector>

#include "binding/NFeVelkor_TLB.h"
#include "core/zebNFe.h"
#include "core/zebNFeException.h"
#include "core/zebNFeUtils.h"
#include "core/zebNFeUtils_internal.h"
#include "events/zebNFeEventos.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"
#include "printing/zebNFeDanfe.h"

namespace zeb {

namespace {

constexpr char kModeloCCe[] = "cce/Impressao/ModeloCCe.rtm";

// A line-break marker cannot travel in a line: one made of line breaks only is dropped,
// so that the blank it would turn into does not break the text at every word.
std::string Delimitador(const std::string& aDelimitador) {
    const std::string valor = ValorDeParametro(aDelimitador);
    return valor != aDelimitador && Trim(valor).empty() ? "" : valor;
}

// HTML only for a name ending in exactly ".htm" or ".html".
bool ExportaHtml(const std::string& aSalvarComo) {
    const std::string ext = ExtractFileExt(aSalvarComo);
    return ext == ".htm" || ext == ".html";
}

// The file's name with every occurrence of its extension removed.
std::string NomeSemExtensao(const std::string& aArquivo) {
    const std::string nome = ExtractFileName(aArquivo), ext = ExtractFileExt(aArquivo);
    return ext.empty() ? nome : ReplaceAll(nome, ext, "");
}

}  // namespace

TzebNFeDanfe& TzebNFeEventos::Danfe() {
    if (!FDanfeNFe) throw EzebEventosException("O componente de impressão não está disponível.", DiretorioLogErro());
    return *FDanfeNFe;
}

void TzebNFeEventos::LoadImpressaoCCeSettings() {
    const TzebImpressaoCCeSettings& s = *FImpressaoCCeSettings;
    FPrintSettings.Clear();
    FPrintSettings.Add("QtdeCopias=" + IntToStr(s.QtdeCopias()));
    std::string modelo = s.ModeloRTM();
    if (Trim(modelo).empty()) {
        std::string pasta = DiretorioTemplates();
        RemoveVersaoManualDoPath(pasta);
        modelo = (pasta.empty() ? "" : IncludeTrailingPathDelimiter(pasta)) + kModeloCCe;
    }
    FPrintSettings.Add("ArquivoRtm=" + ValorDeParametro(modelo));
    FPrintSettings.Add("LogotipoEmitente=" + ValorDeParametro(s.LogotipoEmitente()));
    FPrintSettings.Add("LineDelimiter=" + Delimitador(s.LineDelimiter()));
}

void TzebNFeEventos::AcaoCCe(const std::string& aXmlCCe, const std::vector<std::string>& aMais,
                             void (TzebNFeDanfe::*aAcao)()) {
    CheckXmlImpressao(aXmlCCe);
    LoadImpressaoCCeSettings();
    for (const std::string& linha : aMais) FPrintSettings.Add(linha);
    TzebNFeDanfe& danfe = Danfe();
    danfe.SetXML(aXmlCCe);
    danfe.SetParams(FPrintSettings.Text());
    (danfe.*aAcao)();
}

void TzebNFeEventos::ImprimirCCe(const std::string& aXmlCCe, const std::string& aImpressora) {
    AcaoCCe(aXmlCCe, {"Impressora=" + ValorDeParametro(aImpressora)}, &TzebNFeDanfe::Imprimir);
}

void TzebNFeEventos::VisualizarCCe(const std::string& aXmlCCe) { AcaoCCe(aXmlCCe, {}, &TzebNFeDanfe::Visualizar); }

void TzebNFeEventos::EditarModeloCCe(const std::string& aXmlCCe) { AcaoCCe(aXmlCCe, {}, &TzebNFeDanfe::Editar); }

void TzebNFeEventos::ExportarCCe(const std::string& aXmlCCe, const std::string& aSalvarComo) {
    CheckXmlImpressao(aXmlCCe);
    LoadImpressaoCCeSettings();
    FImpressaoCCeSettings->SetSalvarComo(aSalvarComo);
    const std::string alvo = aSalvarComo.empty() ? EscolherArquivoExportacao(OnEscolherArquivoExportacao) : aSalvarComo;
    if (alvo.empty()) return;
    // The format is always given: the print object keeps the last one it was told.
    AcaoCCe(aXmlCCe,
            {std::string("FormatoExportacao=") + (ExportaHtml(aSalvarComo) ? "2" : "1"),
             "SalvarComo=" + ValorDeParametro(alvo)},
            &TzebNFeDanfe::Exportar);
}

void TzebNFeEventos::AtualizaEmailSettings() { CopiarEmailSettings(*EmailSettings(), *Gov().EmailSettings()); }

void TzebNFeEventos::EnviarEmailCCe(const std::string& aFileName) {
    const std::string dir = DiretorioLogErro();
    if (aFileName.empty())
        throw EzebEventoCheckParams("É necessário informar o arquivo XML para Anexar no Email.", dir);
    if (!FileExists(aFileName))
        throw EzebEventoFileNotFoundException("Arquivo: [%s] XML da CCe não foi encontrado", {aFileName}, dir);
    TStringList anexos;
    anexos.Add(aFileName);
    // The PDF lives in a folder of this call's own, removed after the send.
    std::unique_ptr<TPastaAnexos> pasta;
    if (AnexarDanfePDF()) {
        pasta = std::make_unique<TPastaAnexos>(DiretorioTemporario(), dir);
        const std::string pdf = *pasta / (NomeSemExtensao(aFileName) + ".pdf");
        ExportarCCe(Utils().LoadFromFile(aFileName), pdf);
        if (!FileExists(pdf)) throw EzebFileNotFoundException("Arquivo não Encontrado: %s ", {pdf}, dir);
        anexos.Add(pdf);
    }
    AtualizaEmailSettings();
    Gov().SendEmail(EmailSettings()->GetEmailDestinatario(), anexos.Text());
}

void TzebNFeEventos::EnviarCCeDestinatario(const std::string& aFileName) {
    nfeutils::Rewrap<EzebNFeException>("Erro ao enviar CCe ao destinatario: ", DiretorioLogErro(),
                                       [&] { EnviarEmailCCe(aFileName); });
}

}  // namespace zeb
