// Printing a sent CL-e: the print parameters, the joined and checked XML, and the four
// report operations through the print driver.
#include "binding/NFeVelkor_TLB.h"
#include "cle/zebCLe.h"
#include "cle/zebCLeException.h"
#include "cle/zebCLeImpressao.h"
#include "cle/zebCleUtils.h"
#include "core/zebNFeUtils.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebFormat.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

// The message wrapper belongs to the service's namespace, not to that of the CL-e, so its query
// needs a declaration of its own.
const std::string kNfxWsdl = std::string("xmlns:nfx=\"") + kNFeNamespace + "/wsdl/CleCadastro\"";

// A value inside one parameter line: each run of CR and LF becomes one blank, so no value
// can add a line (and so a key) of its own.
std::string UmaLinha(const std::string& aValor) {
    // "A\r\n\r\nB" becomes "A B": emQuebra remembers that the previous character was a break, so
    // the rest of the run adds nothing. A trailing break leaves one blank at the end.
    std::string out;
    bool emQuebra = false;
    for (char c : aValor) {
        const bool quebra = c == '\r' || c == '\n';
        if (!quebra) out += c;
        else if (!emQuebra) out += ' ';
        emQuebra = quebra;
    }
    return out;
}

}  // namespace

std::string TCLeSettings::GetParams() const {
    // The model's key here is ModeloRTM, whereas the lines sent to the print driver call it
    // ArquivoRtm, so the two texts are not interchangeable.
    return "ModeloRTM=" + ModeloRTM() + "\r\nLogotipoEmitente=" + LogotipoEmitente() +
           "\r\nQtdeCopias=" + IntToStr(QtdeCopias()) + "\r\n";
}

TzebCLeImpressao& TzebCle::GetImpressao() {
    // One driver serves all operations, so print settings made by one call are still there at the
    // next.
    if (!FCLeRB) FCLeRB = std::make_unique<TzebCLeImpressao>();
    return *FCLeRB;
}

void TzebCle::AdicionarParametro(const std::string& aChave, const std::string& aValor) {
    // Appends without looking for an earlier line of the same key; uniqueness rests on the list
    // being cleared at the start of each operation.
    FParametrosImpressao.Add(aChave + "=" + UmaLinha(aValor));
}

void TzebCle::LoadImpressaoSettings() {
    const TCLeSettings& s = *FImpressaoSettings;
    // Drops the lines of the previous operation, or its Impressora or SalvarComo would reach this
    // one. Lines specific to an operation are therefore added after this method.
    FParametrosImpressao.Clear();
    AdicionarParametro("QtdeCopias", IntToStr(s.QtdeCopias()));
    // A blank model selects the default one: the template folder "/app/Templates/Cle/" gives
    // "/app/Templates/Cle/Impressao/ModeloCLe.rtm".
    if (!Trim(s.ModeloRTM()).empty())
        AdicionarParametro("ArquivoRtm", s.ModeloRTM());
    else
        AdicionarParametro("ArquivoRtm", ExcludeTrailingPathDelimiter(GetGovUtils().ExpandPath(DiretorioTemplates())) +
                                             "/Impressao/ModeloCLe.rtm");
    AdicionarParametro("LogotipoEmitente", s.LogotipoEmitente());
}

std::string TzebCle::PrepararXML(const std::string& aXmlEnv, const std::string& aXmlRet) {
    TzebGovUtils& utils = GetGovUtils();
    // Markup is never taken for a file name.
    auto conteudo = [&](const std::string& aTexto) {
        if (aTexto.find('<') != std::string::npos) return aTexto;
        const std::string nome = FixPathDelimiters(aTexto);
        // Text that is neither markup nor an existing file is passed on unchanged and left to the
        // validity check below.
        return FileExists(nome) ? utils.LoadFromFile(nome) : aTexto;
    };
    std::string env = conteudo(aXmlEnv), ret = conteudo(aXmlRet);
    // Captures env and ret by reference, so the second call checks the texts as they are after
    // extraction.
    auto verificar = [&] {
        if (!utils.IsValidXml(env)) throw EzebCLeException("XML de envio inválido");
        if (!utils.IsValidXml(ret)) throw EzebCLeException("XML de retorno inválido");
    };
    verificar();
    // A sent text that still has its service envelope is reduced to the message inside it. If the
    // query finds none, env becomes empty and goes on to the second check in that state.
    if (env.find("<cleCadastroLote") != std::string::npos) {
        std::string dados;
        env = utils.XPathSelectSingleNode(env, ".//nfx:cleDadosMsg", dados, kNfxWsdl, false) ? dados : "";
    }
    // The headers must go because both texts are nested in one document below, and an XML
    // declaration is allowed only at the very start.
    env = TzebCLeXMLUtils::RemoveHeaderXml(TzebCLeXMLUtils::ExtractEscapedContent(env));
    ret = TzebCLeXMLUtils::RemoveHeaderXml(TzebCLeXMLUtils::ExtractEscapedContent(ret));
    verificar();
    // The one status accepted for printing; any other, or none, stops the operation before the
    // driver is touched.
    if (TzebCLeXMLUtils::GetValueTag("cStat", ret) != "129") throw EzebCLeException("A CLe não está Autorizada.");
    return Format("<xmlPrint><xml1>%s</xml1><xml2>%s</xml2></xmlPrint>", {env, ret});
}

void TzebCle::ExecutarImpressao(const std::string& aXmlEnv, const std::string& aXmlRet,
                       void (TzebCLeImpressao::*aOperacao)()) {
    // Done first, so a rejected XML leaves the driver's parameters and XML as they were.
    const std::string xml = PrepararXML(aXmlEnv, aXmlRet);
    TzebCLeImpressao& driver = GetImpressao();
    driver.SetParams(FParametrosImpressao.Text());
    // Takes index 0 of each kind out of the joined text, so one enviCLe is printed with one
    // answer.
    driver.SetXML(TzebCLeXMLUtils::getNotaXPath(0, "enviCLe", xml));
    driver.SetXMLRet(TzebCLeXMLUtils::getNotaXPath(0, "retCadCLe", xml));
    (driver.*aOperacao)();
}

void TzebCle::ImprimirCLe(const std::string& aXmlCLeEnv, const std::string& aXmlCLeRet,
                          const std::string& aImpressora) {
    LoadImpressaoSettings();
    // An empty printer name still adds the line, but the driver's LoadParams ignores an empty
    // value and keeps the printer already set.
    AdicionarParametro("Impressora", aImpressora);
    ExecutarImpressao(aXmlCLeEnv, aXmlCLeRet, &TzebCLeImpressao::Imprimir);
}

void TzebCle::VisualizarCLe(const std::string& aXmlCLeEnv, const std::string& aXmlCLeRet) {
    LoadImpressaoSettings();
    ExecutarImpressao(aXmlCLeEnv, aXmlCLeRet, &TzebCLeImpressao::Visualizar);
}

void TzebCle::EditarModeloCLe(const std::string& aXmlCLeEnv, const std::string& aXmlCLeRet) {
    LoadImpressaoSettings();
    ExecutarImpressao(aXmlCLeEnv, aXmlCLeRet, &TzebCLeImpressao::Editar);
}

void TzebCle::ExportarCLe(const std::string& aXmlCLeEnv, const std::string& aXmlCLeRet,
                          const std::string& aSalvarComo) {
    LoadImpressaoSettings();
    // Stores the caller's argument, even when empty; a name chosen through the callback below goes
    // only into the parameter line.
    FImpressaoSettings->SetSalvarComo(aSalvarComo);
    std::string destino = aSalvarComo;
    if (destino.empty() && OnEscolherArquivoExportacao)
        destino = OnEscolherArquivoExportacao("pdf", "Arquivo PDF (*.pdf)|*.pdf");
    // No destination, whether the callback is absent or returned nothing, ends the export
    // silently, before either XML is examined.
    if (destino.empty()) return;
    AdicionarParametro("SalvarComo", destino);
    ExecutarImpressao(aXmlCLeEnv, aXmlCLeRet, &TzebCLeImpressao::Exportar);
}

}  // namespace zeb
