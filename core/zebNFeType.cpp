/*
 * Implements the parts of the settings classes that do more than store a value. The print settings
 * enter COM on construction, look up missing model paths on first read and render themselves as
 * key=value text; rendering goes through the same getters, so it fills in empty paths too. The
 * certificate list stores its text and then notifies the handler. A small helper asks the host for
 * an export file name.
 */
#include "core/zebNFeType.h"

#include "binding/NFeVelkor_TLB.h"
#include "platform/objects/zebComObj.h"
#include "platform/runtime/zebFileUtils.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

// --- TDanfeSettings ---------------------------------------------------------------------

TDanfeSettings::TDanfeSettings() { CoInitialize(); }

// Members are destroyed after this body has run, which would release fUtils only once COM is
// closed; the explicit reset moves that ahead.
TDanfeSettings::~TDanfeSettings() {
    fUtils.reset();  // before the apartment is left
    CoUninitialize();
}

TzebGovUtils& TDanfeSettings::GetGovUtils() {
    if (!fUtils) fUtils = std::make_unique<TzebGovUtils>();
    return *fUtils;
}

// The default model below the base directory; an existing file is found whatever the
// letter case of its folders ("Danfe" or "DANFE").
const std::string& TDanfeSettings::DefaultModel(std::string& field, const char* relativePath) {
    if (field.empty()) {
        // Runs only while the field is empty. If no file matches, the expanded path is kept
        // anyway, so a file that appears later under another letter case is not picked up.
        const std::string path = ExpandFileName(relativePath);
        const std::string existing = FindPathNoCase(path);
        field = existing.empty() ? path : existing;
    }
    return field;
}

const std::string& TDanfeSettings::GetModeloRetrato() {
    return DefaultModel(fModeloRetrato, "Templates\\Vm50a\\Danfe\\retrato.rtm");
}

const std::string& TDanfeSettings::GetModeloPaisagem() {
    return DefaultModel(fModeloPaisagem, "Templates\\Vm50a\\Danfe\\paisagem.rtm");
}

const std::string& TDanfeSettings::GetModeloRetratoCancelamento() {
    return DefaultModel(fModeloRetratoCancelamento, "Templates\\Vm50a\\Danfe\\RetratoCanc.rtm");
}

const std::string& TDanfeSettings::GetModeloDanfeXmlResumo() {
    return DefaultModel(fModeloDanfeXmlResumo, "Templates\\Vm50a\\Danfe\\Resumo.rtm");
}

std::string TDanfeSettings::GetImprimirFrenteVersoToStr() const {
    switch (ImprimirFrenteVerso()) {
        case fvVertical: return "VERTICAL";
        case fvHorizontal: return "HORIZONTAL";
        default: return "DESABILITADO";
    }
}

std::string TDanfeSettings::GetParams() {
    const std::pair<const char*, std::string> lines[] = {
        {"ModeloRetrato=", GetModeloRetrato()},
        {"ModeloPaisagem=", GetModeloPaisagem()},
        {"LogotipoEmitente=", LogotipoEmitente()},
        {"FraseContingencia=", FraseContingencia()},
        {"FraseHomologacao=", FraseHomologacao()},
        {"QtdeCopias=", IntToStr(QtdeCopias())},
        {"ImprimirVolume=", BoolToStr(ImprimirVolume())},
        {"ImprimirDuplicata=", BoolToStr(ImprimirDuplicata())},
        {"ImprimirUnidadeTributada=", BoolToStr(ImprimirUnidadeTributada())},
        {"ModeloRetratoCancelamento=", GetModeloRetratoCancelamento()},
        {"MensagemPartilhaAutomatica=", BoolToStr(MensagemPartilhaAutomatica())},
        {"MensagemFCP=", BoolToStr(MensagemFCP())},
        {"ImprimirFrenteVerso=", GetImprimirFrenteVersoToStr()},
        {"ImprimirLocalRetiradaEntrega=", BoolToStr(ImprimirLocalRetiradaEntrega())},
        {"InfCplQuebrarLinhaAut=", BoolToStr(InfCplQuebrarLinhaAut())},
        {"MensagemIcmsDesonerado=", BoolToStr(MensagemIcmsDesonerado())},
        {"ModeloDanfeXmlResumo=", GetModeloDanfeXmlResumo()},
        {"EmailEmitente=", EmailEmitente()},
    };
    TStringList params;
    // The key literals already end in "=", so a QtdeCopias of 1 gives "QtdeCopias=1". The order of
    // the array is the order of the output lines.
    for (const auto& [key, value] : lines) params.Add(key + value);
    return params.Text();
}

// --- TzebCertStringNFe ------------------------------------------------------------------

void TzebCertStringNFe::SetText(const std::string& text) {
    // The text is stored first, so a handler that reads the list back already sees the new value.
    TStringList::SetText(text);
    DoOnSetText(text);
}

void TzebCertStringNFe::DoOnSetText(const std::string& aText) {
    if (OnSetText) OnSetText(aText);
}

std::string EscolherArquivoExportacao(const TOnEscolherArquivoExportacao& aDialogo) {
    return aDialogo ? aDialogo(kExtensaoExportacao, kFiltroExportacao) : std::string();
}

}  // namespace zeb
