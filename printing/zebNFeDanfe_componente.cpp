// The print component: parameters, document kind, data sources and the engine's actions.

#include <memory>
#include <vector>

#include "binding/zebServidorImpressao.h"
#include "core/zebNFe.h"
#include "core/zebNFeUtils.h"
#include "platform/nucleo/zebSerializer2.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"
#include "printing/zebNFeDanfe.h"

namespace zeb {

namespace {

using EReport = zebNFeDanfe::EzebNFeReportException;

// SetVersao installs these two phrases as defaults; LoadParams then replaces both with the
// parameter values, without keeping the default when a parameter is empty.
constexpr char kFraseContingencia[] =
    "DANFE em Contingência - impresso em decorrência de problemas técnicos";
constexpr char kFraseHomologacao[] = "SEM VALOR FISCAL";
// ReportFormat values of the export parameter.
constexpr int kFormatoPdf = 1;
constexpr int kFormatoHtml = 2;

// A version without a case of its own gets the 60 object, so a new version that needs different
// data must be added here.
std::unique_ptr<TzebNFeDanfeDados> DadosDaVersao(TVersaoManual aVersao) {
    switch (aVersao) {
        case vm202a: return std::make_unique<TzebNFeDanfeDados202>();
        case vm30: return std::make_unique<TzebNFeDanfeDados30>();
        case vm40: return std::make_unique<TzebNFeDanfeDados40>();
        case vm50: return std::make_unique<TzebNFeDanfeDados50>();
        case vm50a: return std::make_unique<TzebNFeDanfeDados50a>();
        default: return std::make_unique<TzebNFeDanfeDados60>();
    }
}

// A boolean parameter: applied when given, the value kept when empty or missing.
void Booleano(const std::string& aValor, const std::function<void(bool)>& aAplica) {
    if (!aValor.empty()) aAplica(StrToBool(aValor));
}
// The same rule for whole numbers; the guard keeps an empty text from reaching the conversion.
void Inteiro(const std::string& aValor, const std::function<void(int)>& aAplica) {
    if (!aValor.empty()) aAplica(StrToInt(aValor));
}

}  // namespace

// Ties CoInitialize and CoUninitialize to the life of the object. COM counts these calls by
// thread, so it must be created and destroyed on the same thread, and COM objects used under it
// must be released first.
TzebNFeDanfe::TApartment::TApartment() { CoInitialize(); }
TzebNFeDanfe::TApartment::~TApartment() { CoUninitialize(); }

TzebNFeDanfe::TzebNFeDanfe() = default;

TzebNFeDanfe::~TzebNFeDanfe() {
    fDados.reset();
    fDadosCCe.reset();
    fDadosCanc.reset();
    FGov.reset();
    FUtils.reset();
    fDadosResumo.reset();
}

// Builds a new data object, so options set on the previous one are lost and references taken from
// DadosDanfe become invalid. Choose the version before setting options.
void TzebNFeDanfe::SetVersao(TVersaoManual aVersao) {
    fVersaoManual = aVersao;
    // The old object goes before the new one is built; if building fails, fDados stays null and
    // DadosDanfe reports the version as undefined.
    fDados.reset();
    fDados = DadosDaVersao(aVersao);
    fVersaoDefinida = true;
    fDados->SetFraseContingencia(kFraseContingencia);
    fDados->SetFraseHomologacao(kFraseHomologacao);
}

// The print server is created at first use and kept, so constructing the component does not start
// it. Printing settings live in this one server, shared by all the calls here.
TzebVelkor& TzebNFeDanfe::GetGov() {
    if (!FGov) FGov = CriarServidorImpressao();
    return *FGov;
}

// Creates the helper and, with it, the three event and summary data objects, which receive its raw
// pointer. Those objects are null until this has run once.
TzebGovUtils& TzebNFeDanfe::GetGovUTils() {
    if (!FUtils) {
        FUtils = std::make_unique<TzebGovUtils>();
        fDadosCCe = std::make_unique<TzebCCeDadosImpressao>(FUtils.get());
        fDadosCanc = std::make_unique<TzebCancDadosImpressao>(FUtils.get());
        fDadosResumo = std::make_unique<TzebResumoDadosImpressao>(FUtils.get());
    }
    return *FUtils;
}

// The XML is held by the print settings and not by the component, so even reading it creates the
// server when there is none yet.
std::string TzebNFeDanfe::GetXML() { return GetGov().PrintSettings()->XML(); }
void TzebNFeDanfe::SetXML(const std::string& aXml) { GetGov().PrintSettings()->SetXML(aXml); }

// GetGov runs inside the try block, so a failure to create the server is reported as a parameter
// error too, in place of its original message.
std::string TzebNFeDanfe::GetParams() {
    try {
        return GetGov().PrintSettings()->Params();
    } catch (const std::exception&) {
        throw EzebNFeCheckParams("Erro ao ler parâmetros de impressão", fDiretorioLogErro);
    }
}
void TzebNFeDanfe::SetParams(const std::string& aParams) { GetGov().PrintSettings()->SetParams(aParams); }

// Fetches the parameter text from the server at each call. The first call also brings the helper
// and the event data objects into being, which LoadParams relies on.
std::string TzebNFeDanfe::Param(const char* aChave) { return GetGovUTils().GetValueParam(GetParams(), aChave); }

// Stops with a clear error instead of dereferencing a null object when neither SetVersao nor the
// VersaoManual parameter has chosen a version.
TzebNFeDanfeDados& TzebNFeDanfe::DadosDanfe() {
    if (!fDados)
        throw EReport("Versão do manual não definida para a impressão.", fDiretorioLogErro);
    return *fDados;
}

// Runs before each action. Some options keep their earlier value when the parameter is empty and
// others are reset, so a reused component can carry settings over from one action to the next.
void TzebNFeDanfe::LoadParams() {
    // The parameters are read first, so that a server that cannot be reached fails as a
    // parameter read.
    if (std::string v = Param("VersaoManual"); !v.empty()) SetVersao(StrToVersaoManual(v, ""));  // 1
    // Taken after the version is settled: SetVersao may replace the data object, and a reference
    // obtained earlier would dangle.
    auto print = GetGov().PrintSettings();
    TzebNFeDanfeDados& d = DadosDanfe();
    fModeloRetrato = Param("ModeloRetrato");                                               // 2
    fModeloPaisagem = Param("ModeloPaisagem");                                             // 3
    std::string logo = Param("LogotipoEmitente");                                          // 4
    print->SetLogo(logo.empty() ? "" : GetGovUTils().ExpandPath(logo));
    d.SetFraseContingencia(Param("FraseContingencia"));                                    // 5
    d.SetFraseHomologacao(Param("FraseHomologacao"));                                      // 6
    d.SetProtocoloDPEC(Param("ProtocoloDPEC"));                                            // 7
    d.SetDataHoraDPEC(Param("DataHoraDPEC"));                                              // 8
    d.SetProtocoloEPEC(Param("ProtocoloEPEC"));                                            // 9
    d.SetDataHoraEPEC(Param("DataHoraEPEC"));                                              // 10
    std::string delimitador = Param("LineDelimiter");                                      // 11
    d.SetLineDelimiter(delimitador);
    // These pointers need no null test here because the Param calls above have already created the
    // objects.
    fDadosCCe->SetLineDelimiter(delimitador);
    fDadosCanc->SetLineDelimiter(delimitador);
    fDadosCanc->SetDiretorioLogErro(fDiretorioLogErro);
    fDadosResumo->SetLineDelimiter(delimitador);
    // Compared with "1" instead of being read as an optional boolean, so a missing parameter
    // switches the banner off. IsCanc depends on this option when the document kind is chosen.
    d.SetImprimirTarjaCancelada(Param("ImprimirTarjaCancelada") == "1");                  // 12
    Booleano(Param("ImprimirVolume"), [&](bool b) { d.SetImprimirVolume(b); });           // 13
    Booleano(Param("ImprimirDuplicata"), [&](bool b) { d.SetImprimirDuplicata(b); });     // 14
    Booleano(Param("ImprimirUnidadeTributada"), [&](bool b) { d.SetImprimirUnidadeTributada(b); });
    Booleano(Param("MensagemPartilhaAutomatica"), [&](bool b) { d.SetMensagemPartilhaAutomatica(b); });
    Booleano(Param("MensagemFCP"), [&](bool b) { d.SetMensagemFCP(b); });                 // 17
    Inteiro(Param("QtdeCopias"), [&](int n) { print->SetCopies(n); });                    // 18
    Inteiro(Param("InfCplMaxCol"), [&](int n) { d.SetInfCplMaxCol(n); });
    Inteiro(Param("InfCplMaxRow"), [&](int n) { d.SetInfCplMaxRow(n); });                 // 20
    Booleano(Param("ValidarRegrasNegocio"), [&](bool b) { d.SetValidarRegrasNegocio(b); });
    // "1" returns to PDF as well: with only "2" read, one HTML export on a shared component
    // would make every later PDF export write HTML.
    std::string formato = Param("FormatoExportacao");                                      // 22
    if (formato == "1") print->SetReportFormat(kFormatoPdf);
    if (formato == "2") print->SetReportFormat(kFormatoHtml);
    std::string duplex = UpperCase(Param("ImprimirFrenteVerso"));                          // 23
    // The engine takes a number: 1 for vertical, 2 for horizontal and 0 for anything else. The
    // text is upper-cased first, so "vertical" also gives 1.
    print->SetReportDuplex(duplex == "VERTICAL" ? 1 : duplex == "HORIZONTAL" ? 2 : 0);
    d.SetImprimirFrenteVerso(duplex.empty() ? fvDesabilitado : StrToImprimirFrenteVerso(duplex));
    // Depends on the two model parameters read above, since GetFileModelo picks between them by
    // the orientation of the note.
    print->SetRTMFile(GetFileModelo());                                                    // 24
    print->SetPrinterName(Param("Impressora"));                                            // 25
    // An empty parameter leaves the target set earlier on the print settings in place.
    if (std::string alvo = Param("SalvarComo"); !alvo.empty()) print->SetSaveAs(alvo);    // 26
    // The path was expanded when it was set, so the test uses the final path. A logo that does not
    // exist is dropped and the printing goes on without it, unlike a missing model.
    if (logo.empty() || !FileExists(print->Logo())) print->SetLogo("");                   // 27
    Booleano(Param("ImprimirObsCont"), [&](bool b) { d.SetImprimirObsCont(b); });         // 28
    Booleano(Param("ImprimirLocalRetiradaEntrega"), [&](bool b) { d.SetImprimirLocalRetiradaEntrega(b); });
    Booleano(Param("InfCplQuebrarLinhaAut"), [&](bool b) { d.SetInfCplQuebrarLinhaAut(b); });
    if (std::string t = Param("ConfigTextoRodapeEsq"); !t.empty()) d.SetConfigTextoRodapeEsq(t);
    if (std::string t = Param("ConfigTextoRodapeDir"); !t.empty()) d.SetConfigTextoRodapeDir(t);
    d.SetImprimirTarjaDenegada(Param("ImprimirTarjaDenegada") == "1");                    // 33
    Booleano(Param("MensagemIcmsDesonerado"), [&](bool b) { d.SetMensagemIcmsDesonerado(b); });
    // Checks the model that was stored above, so that a bad one stops the action before any data
    // set is filled.
    VerificaModelo();                                                                       // 35
    if (std::string t = Param("EmailEmitente"); !t.empty()) d.SetEmailEmitente(t);        // 36
    Booleano(Param("ImprimirVlrTotalDanfeSimplificado"),
             [&](bool b) { d.SetImprimirVlrTotalDanfeSimplificado(b); });                  // 37
}

// Reads the model back from the print settings and gives separate errors for a blank name and for
// a file that does not exist.
void TzebNFeDanfe::VerificaModelo() {
    std::string modelo = GetGov().PrintSettings()->RTMFile();
    if (Trim(modelo).empty()) throw EReport("Arquivo RTM não definido.", fDiretorioLogErro);
    if (!FileExists(modelo))
        throw EReport("Arquivo RTM \"%s\" não encontrado.", {modelo}, fDiretorioLogErro);
}

// A correction letter takes its model from ArquivoRtm; the other kinds take the portrait or
// landscape model. fModeloRetrato and fModeloPaisagem must be loaded before the call.
std::string TzebNFeDanfe::GetFileModelo() {
    std::string modelo;
    if (IsCCe()) {
        modelo = Param("ArquivoRtm");
    } else {
        std::string xml = GetXML();
        // Plain text, never parsed: the property may hold the name of a file.
        bool paisagem = GetValueTag("tpImp", xml) == "2";
        // Just "2" selects landscape. Any other value, or a missing tag, gives portrait, and so
        // does a property that holds a file name, as no tag is found in it.
        modelo = paisagem ? fModeloPaisagem : fModeloRetrato;
    }
    // A model of blanks stays as it is, so that the check finds no model rather than a folder.
    if (Trim(modelo).empty()) return modelo;
    modelo = GetGovUTils().ExpandPath(modelo);
    // The shipped models are found whatever letter case a caller spells them in.
    if (!FileExists(modelo))
        if (std::string achado = FindPathNoCase(modelo); !achado.empty()) modelo = achado;
    return modelo;
}

// Loads the file when the property is not itself a document and names an existing file. Otherwise
// the property comes back unchanged, so a path that does not exist is returned as plain text.
std::string TzebNFeDanfe::TextoDoXml() {
    std::string xml = GetXML();
    if (!TextoEhDocumento(xml) && FileExists(xml)) return GetGovUTils().LoadFromFile(xml);
    return xml;
}

// Gives the event code used to tell correction letters from cancellations. An empty text gives an
// empty code, which matches neither, so the emptiness is reported later by PopulaDataSet.
std::string TzebNFeDanfe::TipoEvento() {
    std::string texto = TextoDoXml();
    // Inside one root, so that a batch of documents one after the other (notes, a note and
    // its event) is read as the one document it stands for.
    return texto.empty() ? ""
                         : GetGovUTils().GetValueTag("tpEvento", "<root>" + SemInstrucoesXml(texto) + "</root>",
                                                     "evento", 0);
}

// Also decides which model file is used, so it runs once while the parameters load and again when
// the data is filled. Reading failures are replaced by one general message.
bool TzebNFeDanfe::IsCCe() {
    try {
        return TipoEvento() == "110110";
    } catch (const std::exception&) {
        throw EReport("Foi encontrado um erro ao verificar se o XML é uma CCe", fDiretorioLogErro);
    }
}

// With the cancelled banner switched on, a cancellation event is not treated as a document of its
// own, so the note prints as a DANFE that can carry the banner.
bool TzebNFeDanfe::IsCanc() {
    if (DadosDanfe().ImprimirTarjaCancelada()) return false;
    try {
        return TipoEvento() == "110111";
    } catch (const std::exception&) {
        throw EReport("Foi encontrado um erro ao verificar se o XML é um Cancelamento",
                                     fDiretorioLogErro);
    }
}

bool TzebNFeDanfe::IsResumo() {
    try {
        // Searched as plain text, without parsing. The closing bracket is left out so that a tag
        // with attributes, such as a namespace, is found as well.
        return ContainsText(TextoDoXml(), "<resNFe");
    } catch (const std::exception&) {
        throw EReport("Foi encontrado um erro ao verificar se o XML é Resumo", fDiretorioLogErro);
    }
}

// Picks the kind in a fixed order: correction letter, cancellation, summary, and a DANFE for
// whatever remains. The chosen data object is filled and its sources are handed to the engine.
void TzebNFeDanfe::PopulaDataSet() {
    std::string xml = GetXML();
    std::vector<TDataSource*> fontes;
    // The event and summary kinds share these steps, and each supplies a single data source.
    auto documento = [&](TzebDadosImpressaoDocumento& aDados) {
        aDados.SetXml(xml);
        aDados.PopulaDataSet();
        fontes.push_back(aDados.DataSource());
    };
    if (IsCCe()) {
        if (xml.empty()) throw EzebCCeReportException("XML para impressão da CCe está vazio.", fDiretorioLogErro);
        documento(*fDadosCCe);
    } else if (IsCanc()) {
        if (xml.empty())
            throw EzebNFeReportNotFoundException("XML para impressão da Canc está vazio.", fDiretorioLogErro);
        documento(*fDadosCanc);
    } else if (IsResumo()) {
        if (xml.empty())
            throw EzebNFeReportNotFoundException("XML para impressão do Resumo está vazio.", fDiretorioLogErro);
        documento(*fDadosResumo);
    } else {
        if (xml.empty())
            throw EReport("XML para impressão da Danfe está vazio.", fDiretorioLogErro);
        TzebNFeDanfeDados& d = DadosDanfe();
        d.SetXml(xml);
        d.PopulaDataSet();
        // From version 60 on, the batch tracking source takes the place of the medicines source in
        // the list, and payments and import declarations are added. ClearDataSet makes the same
        // distinction.
        bool v60 = fVersaoManual >= vm60;
        fontes = {d.DataSource(), d.DataSourceItens(), d.DataSourceCobranca(), d.DataSourceFatura(),
                  v60 ? d.DataSourceRastro() : d.DataSourceMed(), d.DataSourceVeic(), d.DataSourceRefNFe(),
                  d.DataSourceRefNF1A(), d.DataSourceRefProdutor(), d.DataSourceRefCupomFiscal(),
                  d.DataSourceRefCTe()};
        if (v60) {
            fontes.push_back(d.DataSourcePagamento());
            fontes.push_back(d.DataSourceDeclaracoesImportacao());
        }
        fontes.push_back(d.DataSourceLocalRetirada());
        fontes.push_back(d.DataSourceLocalEntrega());
        fontes.push_back(d.DataSourceObsCont());
    }
    // The list is serialised after filling, so the engine receives the rows of this document. The
    // order of the list is the order in which the sources are handed over.
    GetGov().PrintSettings()->SetDataSources(SerializeTDataSourceList(fontes));
}

// Empties the data sets once an action is done, so that rows of one document do not show up in the
// next one printed by the same component.
void TzebNFeDanfe::ClearDataSet() {
    auto limpa = [](TDataSource* aFonte) {
        // A source that is null, or whose data set is not a client data set, is left alone.
        auto* ds = aFonte ? dynamic_cast<TClientDataSet*>(aFonte->DataSet()) : nullptr;
        if (!ds) return;
        ds->EmptyDataSet();
        // Closing and reopening leaves the set open and empty, ready for the next filling.
        ds->Close();
        ds->Open();
    };
    TzebNFeDanfeDados& d = DadosDanfe();
    bool v60 = fVersaoManual >= vm60;
    for (TDataSource* f : {d.DataSource(), d.DataSourceItens(), d.DataSourceCobranca(),
                           v60 ? d.DataSourceRastro() : d.DataSourceMed(), d.DataSourceVeic(), d.DataSourceVolume(),
                           d.DataSourceRefNFe(), d.DataSourceRefNF1A(), d.DataSourceRefProdutor(),
                           d.DataSourceRefCupomFiscal(), d.DataSourceRefCTe()})
        limpa(f);
    // The three kinds are all cleared, whichever one was printed. The pointers may still be null,
    // hence the test.
    for (TzebDadosImpressaoDocumento* o :
         std::initializer_list<TzebDadosImpressaoDocumento*>{fDadosCanc.get(), fDadosCCe.get(), fDadosResumo.get()})
        if (o) limpa(o->DataSource());
    if (v60) {
        limpa(d.DataSourcePagamento());
        limpa(d.DataSourceDeclaracoesImportacao());
    }
    limpa(d.DataSourceLocalRetirada());
    limpa(d.DataSourceLocalEntrega());
    limpa(d.DataSourceObsCont());
}

// Holds the sequence common to the four actions: parameters first, because they choose the version
// and the options, then the data, then the engine call, then the clearing.
void TzebNFeDanfe::Acao(const std::function<void(TzebVelkor&)>& aAcao) {
    try {
        LoadParams();
        PopulaDataSet();
        aAcao(GetGov());
        ClearDataSet();
    } catch (const std::exception& e) {
        // Callers see EzebException with the message of the original error, whatever its type, so
        // the more specific exceptions raised above cannot be caught by type outside.
        throw EzebException(e.what(), fDiretorioLogErro);
    }
}

// The four actions differ just in the engine call; each one reloads the parameters and the data,
// so changes made between two calls take effect.
void TzebNFeDanfe::Imprimir() { Acao([](TzebVelkor& g) { g.PrintReport(); }); }
void TzebNFeDanfe::Visualizar() { Acao([](TzebVelkor& g) { g.PreviewReport(); }); }
void TzebNFeDanfe::Editar() { Acao([](TzebVelkor& g) { g.EditReport(); }); }
void TzebNFeDanfe::Exportar() { Acao([](TzebVelkor& g) { g.ExportReport(); }); }

namespace {

// The initialiser runs when the program loads and registers the hooks through which the core
// creates and configures this component. The constant exists to make it run; its value carries no
// information.
const bool kRegistrado = [] {
    TzebNFeAnexos& anexos = NFeAnexos();
    anexos.CriarDanfe = [](TzebCustomNFe&) {
        // The slot carries its own deleter, so the holder can destroy the component without
        // knowing its full type.
        return TSlot<TzebNFeDanfe>(new TzebNFeDanfe(), [](TzebNFeDanfe* d) { delete d; });
    };
    // Passes through SetVersao, so using this hook on an existing component replaces its data
    // object.
    anexos.DanfeSetVersao = [](TzebNFeDanfe& d, TVersaoManual v) { d.SetVersao(v); };
    anexos.DanfeSetDiretorioLogErro = [](TzebNFeDanfe& d, const std::string& dir) { d.SetDiretorioLogErro(dir); };
    return true;
}();

}  // namespace

}  // namespace zeb
