// The SCAN contingency component: its version refusal, the national section and folder, its
// configuration section and the rewrite of each note before it is signed.
#include "core/zebNFeSCAN.h"

#include <utility>
#include <vector>

#include "core/zebNFeUtils_internal.h"
#include "events/zebNFeEventos.h"
#include "platform/runtime/zebStrUtils.h"

namespace zeb {

namespace {

const char* const kSecao = "SCAN";
const char* const kNacional = "AN";

// The stretches of aIde that belong to referenced documents (NFref groups).
std::vector<std::pair<size_t, size_t>> Referencias(const std::string& aIde) {
    std::vector<std::pair<size_t, size_t>> trechos;
    // The search resumes one character on, so each opening tag yields its own stretch. A group
    // that is never closed reaches to the end of the text, which keeps whatever follows it from
    // being taken for the note's own data.
    for (size_t p = aIde.find("<NFref>"); p != std::string::npos; p = aIde.find("<NFref>", p + 1)) {
        const size_t fim = aIde.find("</NFref>", p);
        trechos.emplace_back(p, fim == std::string::npos ? aIde.size() : fim);
        if (fim == std::string::npos) break;
    }
    return trechos;
}

// The position of the content of the note's own element aTag in aIde (outside the referenced
// documents) and its length; npos when the note has none.
std::pair<size_t, size_t> ElementoProprio(const std::string& aIde, const std::string& aTag) {
    const std::string abre = "<" + aTag + ">", fecha = "</" + aTag + ">";
    const auto referencias = Referencias(aIde);
    for (size_t p = aIde.find(abre); p != std::string::npos; p = aIde.find(abre, p + 1)) {
        bool referenciado = false;
        // In "<ide><NFref><serie>1</serie></NFref><serie>5</serie>" the group spans 5 to 28. The
        // tag at 12 lies inside and is skipped; the one at 36 is the note's own, giving position
        // 43 and length 1.
        for (const auto& [inicio, fim] : referencias) referenciado |= p > inicio && p < fim;
        if (referenciado) continue;
        const size_t conteudo = p + abre.size();
        const size_t fim = aIde.find(fecha, conteudo);
        if (fim == std::string::npos) break;
        return {conteudo, fim - conteudo};
    }
    return {std::string::npos, 0};
}

// An absent element and an empty one both give an empty string.
std::string ValorProprio(const std::string& aIde, const std::string& aTag) {
    const auto [p, n] = ElementoProprio(aIde, aTag);
    return p == std::string::npos ? std::string() : aIde.substr(p, n);
}

// Changes an element that is already there and never inserts one. Positions are looked up on each
// call because a value of another length shifts the text after it.
void DefinirProprio(std::string& aIde, const std::string& aTag, const std::string& aValor) {
    const auto [p, n] = ElementoProprio(aIde, aTag);
    if (p != std::string::npos) aIde.replace(p, n, aValor);
}

}  // namespace

TzebNFeSCAN::TzebNFeSCAN(void* aOwner) : TzebNFe(aOwner) {
    SetDiagnosticMode(false);
    SetVersaoManual(vm50);
    SetSerie("900");
    SetTpEmis("3");
}

// ---- version, snapshot, folders ---------------------------------------------------------------

void TzebNFeSCAN::ChecarVersaoManual(TVersaoManual Value) {
    if (Value == vm50a || Value == vm60)
        throw EzebNFeVersaoManualException(
            "O Modo SCAN não suporta a versão 3.10 ou 4.00 da NF-e (vm50a ou vm60). Deve-se "
            "utilizar a vm50 ou utilizar o modo SVC.",
            DiretorioLogErro());
}

void TzebNFeSCAN::SetVersaoManual(TVersaoManual Value) {
    ChecarVersaoManual(Value);
    TzebNFe::SetVersaoManual(Value);
}

void TzebNFeSCAN::UpdateNFeData() {
    TzebNFe::UpdateNFeData();
    // Set after the base's update, so that "AN" is the value that remains.
    NFeData().UF = kNacional;
}

void TzebNFeSCAN::AtualizaDadosNFeEventos() {
    TzebNFe::AtualizaDadosNFeEventos();
    GetNFeEventos().SetUFWS(kNacional);
}

std::string TzebNFeSCAN::GetTemplateFolder() {
    return DiretorioTemplates() + kNacional + "/";
}

// ---- configuration ----------------------------------------------------------------------------

void TzebNFeSCAN::LoadConfig(const std::string& aConfigFile) {
    // The section is chosen on each load and save, before the base starts, because the reading and
    // writing below go by SectionINI(). A section set earlier by the caller is replaced.
    SetSectionINI(kSecao);
    TzebNFe::LoadConfig(aConfigFile);
}

void TzebNFeSCAN::LoadConfig(TCustomIniFile* aIniContent) {
    SetSectionINI(kSecao);
    TzebNFe::LoadConfig(aIniContent);
}

void TzebNFeSCAN::SaveConfig(const std::string& aConfigFile) {
    SetSectionINI(kSecao);
    TzebNFe::SaveConfig(aConfigFile);
}

void TzebNFeSCAN::SaveConfig(TCustomIniFile* aIniContent) {
    SetSectionINI(kSecao);
    TzebNFe::SaveConfig(aIniContent);
}

void TzebNFeSCAN::CarregarConfiguracoes() {
    TzebNFe::CarregarConfiguracoes();
    TCustomIniFile& ini = ConfigINI();
    const std::string s = SectionINI();
    // The series is taken as it stands; its range is checked only when a note is prepared.
    SetSerie(ini.ReadString(s, "Serie", "900"));
    SetTpEmis(ini.ReadString(s, "TpEmis", "3"));
    LerServidoresDaSecao("nfeServidoresHomSCAN.ini", "nfeServidoresProdSCAN.ini");
}

void TzebNFeSCAN::SalvarConfiguracoes() {
    TzebNFe::SalvarConfiguracoes();
    TCustomIniFile& ini = ConfigINI();
    const std::string s = SectionINI();
    ini.WriteString(s, "Serie", FSerie);
    ini.WriteString(s, "TpEmis", FTpEmis);
    GravarServidoresNaSecao();
}

// ---- the note before its signature ------------------------------------------------------------

void TzebNFeSCAN::PrepararXMLAssinar(std::string& aNota) {
    const std::string dir = DiretorioLogErro();
    if (FTpEmis.empty()) FTpEmis = "3";
    if (aNota.empty()) throw EzebNFeCheckParams("Obrigatório informar o XML que será tratado", dir);
    if (FSerie.empty())
        throw EzebNFeCheckParams(
            "Obrigatório informar a Série para emissão em contingência SCAN (900 a 999)", dir);
    const int serie = StrToInt(FSerie);
    if (serie < 900 || serie > 999)
        throw EzebNFeCheckParams("A Faixa de Séries a ser utilizada pelo SCAN é 900 até 999", dir);
    // The old key is the note's own Id, wherever the attribute stands.
    const std::string id = nfeutils::IdInfNFe(aNota);
    if (!StartsStr("NFe", id))
        throw EzebNFeCheckParams("O XML informado não possui o atributo Id da NF-e (infNFe).", dir);
    // Copy counts from 1, so starting at 4 drops the "NFe" prefix and keeps the 44 characters of
    // the key.
    const std::string chaveAntiga = Copy(id, 4, 44);

    // Only the note's own identification changes, never that of a referenced document.
    const size_t inicio = aNota.find("<ide>");
    const size_t fim = inicio == std::string::npos ? inicio : aNota.find("</ide>", inicio);
    // The piece stops just before "</ide>", so putting it back leaves the closing tag in place.
    std::string ide = fim == std::string::npos ? std::string() : aNota.substr(inicio, fim - inicio);
    DefinirProprio(ide, "serie", FSerie);
    DefinirProprio(ide, "tpEmis", FTpEmis);
    // For these two versions the key is calculated without the emission type.
    const bool antigo = fVersaoManual == vm202a || fVersaoManual == vm30;
    const std::string chave = CalculaChaveNFe(
        ValorProprio(ide, fVersaoManual == vm50a ? "dhEmi" : "dEmi"), ValorProprio(ide, "cUF"), CNPJ(),
        ValorProprio(ide, "mod"), FSerie, ValorProprio(ide, "nNF"), ValorProprio(ide, "cNF"),
        antigo ? std::string() : FTpEmis);
    // Index 43 is the 44th and last character of the key, its check digit. It has to be written
    // after the calculation, which depends on the new series and emission type.
    DefinirProprio(ide, "cDV", chave.substr(43, 1));
    // Goes back first, while inicio and fim are still valid offsets into aNota.
    if (!ide.empty()) aNota.replace(inicio, fim - inicio, ide);
    // Replaces the old key wherever it occurs in the note, so the Id attribute and other mentions
    // stay in agreement. The base's preparation comes last and works on the finished contingency
    // data.
    aNota = StringReplace(aNota, chaveAntiga, chave, rfReplaceAll);
    TzebNFe::PrepararXMLAssinar(aNota);
}

}  // namespace zeb
