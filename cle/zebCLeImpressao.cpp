/*
 * Runs a CL-e print job on the report engine. Each of the four operations passes a member pointer
 * to Executar, which loads the parameters, fills the datasets, calls the engine and empties the
 * datasets again. The parameter lines and the sent XML live in the engine's print settings, while
 * the answer stays in this object, so all three are set before an operation. The engine and the
 * utilities are created at first use and kept for later calls.
 */
#include "cle/zebCLeImpressao.h"

#include "binding/NFeVelkor_TLB.h"
#include "binding/zebServidorImpressao.h"
#include "platform/nucleo/zebSerializer2.h"
#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

TzebCLeImpressao::TzebCLeImpressao() : FDados(std::make_unique<TzebCLeDadosImpressao>()) {}

TzebCLeImpressao::~TzebCLeImpressao() {
    FDados.reset();
    FUtils.reset();
    FGov.reset();
}

TzebVelkor& TzebCLeImpressao::GetGov() {
    if (!FGov) FGov = CriarServidorImpressao();
    return *FGov;
}

TzebGovUtils& TzebCLeImpressao::GetGovUtils() {
    if (!FUtils) FUtils = std::make_unique<TzebGovUtils>();
    return *FUtils;
}

std::string TzebCLeImpressao::Params() {
    try {
        return GetGov().PrintSettings()->Params();
    } catch (const std::exception&) {
        throw EzebCleCheckParams("Erro ao setar parâmetros de impressão CLe");
    }
}

void TzebCLeImpressao::SetParams(const std::string& value) { GetGov().PrintSettings()->SetParams(value); }
std::string TzebCLeImpressao::XML() { return GetGov().PrintSettings()->XML(); }
void TzebCLeImpressao::SetXML(const std::string& value) { GetGov().PrintSettings()->SetXML(value); }

void TzebCLeImpressao::Imprimir() { Executar(&TzebVelkor::PrintReport); }
void TzebCLeImpressao::Visualizar() { Executar(&TzebVelkor::PreviewReport); }
void TzebCLeImpressao::Editar() { Executar(&TzebVelkor::EditReport); }
void TzebCLeImpressao::Exportar() { Executar(&TzebVelkor::ExportReport); }

// The steps depend on their order: LoadParams settles the model file and PopulaDataSet hands over
// the sources before the engine runs. A failure keeps only its message, so callers can't tell
// causes apart by exception type.
void TzebCLeImpressao::Executar(void (TzebVelkor::*aOperacao)()) {
    try {
        LoadParams();
        PopulaDataSet();
        (GetGov().*aOperacao)();
        ClearDataSet();
    } catch (const std::exception& e) {
        throw zebCLeException::EzebException(e.what());
    }
}

// Absent parameters leave the print settings as the last call set them.
void TzebCLeImpressao::LoadParams() {
    const std::string params = Params();
    TzebGovUtils& utils = GetGovUtils();
    auto valor = [&](const char* aNome) { return utils.GetValueParam(params, aNome); };
    std::shared_ptr<IPrintSettings> print = GetGov().PrintSettings();
    // Logo and model are set even when empty; copies, printer and destination only when they hold
    // text.
    print->SetLogo(valor("LogotipoEmitente"));
    if (const std::string copias = valor("QtdeCopias"); !copias.empty()) print->SetCopies(StrToInt(copias));
    if (valor("FormatoExportacao") == "2") print->SetReportFormat(2);
    print->SetRTMFile(valor("ArquivoRtm"));
    if (const std::string impressora = valor("Impressora"); !impressora.empty()) print->SetPrinterName(impressora);
    if (const std::string destino = valor("SalvarComo"); !destino.empty()) print->SetSaveAs(destino);
    // The model's folders are found whatever their letter case on disk.
    const std::string modelo = print->RTMFile();
    // An empty model skips the search and ends in the same error as a missing file.
    const std::string existente = modelo.empty() ? "" : FindPathNoCase(utils.ExpandPath(modelo));
    if (existente.empty() || !FileExists(existente))
        throw EzebCleReportException("Arquivo %s não encontrado.", {modelo});
    print->SetRTMFile(existente);
}

void TzebCLeImpressao::PopulaDataSet() {
    // Checked before the datasets are touched, so an empty XML leaves their records alone.
    const std::string xml = XML();
    if (xml.empty()) throw EzebCleReportException("XML para impressão da CLe está vazio.");
    FDados->SetxmlEnv(xml);
    FDados->SetxmlRet(FXMLRet);
    FDados->PopulaDataSet();
    GetGov().PrintSettings()->SetDataSources(
        SerializeTDataSourceList({FDados->DataSource(), FDados->DataSourceChave()}));
}

void TzebCLeImpressao::ClearDataSet() {
    for (TDataSource* ds : {FDados->DataSource(), FDados->DataSourceChave()}) {
        // The cast holds because both sources are bound to TzebDataSet members of
        // TzebCLeDadosImpressao.
        auto& dataset = static_cast<TzebDataSet&>(*ds->DataSet());
        dataset.EmptyDataSet();
        dataset.Close();
        dataset.Open();
    }
}

}  // namespace zeb
